// The gate's entity monitor: the platform's interactive input service run inside the host editor.
// It keeps the platform's keyword tables and builds the prompts, filters the cursor point for the
// direction modes, tells the host which entities object snaps ignore and reports to the platform's sink.
//
// Implementation notes: a monitor runs only on the host's user-interface thread, inside a platform call.
// Monitors may nest (a sink may start another input); the running ones are on gActiveMonitors. The
// module-wide state below (nesting counter, hook handles, captured texts) is one set for all monitors.
#pragma once

#include <EntityMonitor/CUniInputPointFilter.h>
#include <Host/AcEdInputPointManager.h>
#include <Host/AcEdJig.h>
#include <Host/AcGeArrays.h>
#include <IKvDisplayedObject.h>
#include <IKvEntityMonitor.h>
#include <KvsMem.h>
#include <KvsPtr.h>
#include <KvxCtl/KvEntityMonitorPrototype.h>
#include <Windows/Types.h>

#include <cstdint>
#include <vector>

class AcApDocument;
class AcDbDatabase;
class AcGiViewportDraw;
class kvHitBase;  // KvTyp: one hit of the sub-entity search

class CUniEntityMonitor : public AcEdInputPointMonitor, public KvEntityMonitorPrototype, public IUniEntMonitorSink {
 public:
  // The name of the platform's direction toolbar, shown while direction keywords are on.
  static constexpr const WCHAR* kDirectionToolbar = u"KVS_DIRECTION";
  // inputFlags bits read by the keyword operations.
  static constexpr DWORD kAcceptAnyWord = 0x80;
  static constexpr DWORD kKeepKeywordSetup = 0x400;

  CUniEntityMonitor();
  // Ends a pass still open (the monitor leaves the active stack and the input point manager), removes
  // the hovered object's transient item and hides the direction toolbar this monitor showed.
  ~CUniEntityMonitor() override;
  CUniEntityMonitor(const CUniEntityMonitor&) = delete;
  CUniEntityMonitor& operator=(const CUniEntityMonitor&) = delete;

  // ---- Host side (input point monitor) ----
  // True when the entity at the end of the path is a dimension while dimensions are excluded, or when
  // an excluded object lies on the path.
  bool excludeFromOsnapCalculation(const AcDbObjectIdArray& nestedEntity, Adesk::GsMarker gsSelectionMark) override;
  // One cursor move: the advanced hover when the option mode has both 0x10 and 0x20, else the standard
  // hover. The additional tooltip is set only when a hover asks to append and gives a text.
  Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input, AcEdInputPointMonitorResult& output) override;
  // One interactive input of a point, distance or angle, with keywords (CUniEntityMonitorGetEntity.cpp).
  virtual HRESULT GetEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result);
  // The standard hover (one entity path) and the advanced hover (candidates offered in turn, sub-entities
  // of mesh-based 3D objects) over one cursor point.
  virtual void StandardHover(const AcEdInputPoint& input, AcEdInputPointMonitorResult& output);
  virtual void AdvancedHover(const AcEdInputPoint& input, AcEdInputPointMonitorResult& output);

  // ---- IEntityMonitor ----
  HRESULT SetOptions(IUniEntMonitorSink* sink, const EM_Options* options) override;                  // 3
  HRESULT SetExcludedObjects(const KvsArray<kvsWorkID>& ids) override;                               // 4
  HRESULT SetCommands(DWORD inputFlags, const WCHAR* keywordSetup) override;                        // 18
  HRESULT GetKeyword(std::int32_t& id, KvsStringW* text) override;                                   // 19
  HRESULT GetKeywordInput(const WCHAR* prompt) override;                                             // 20
  HRESULT SetHints(const KvModificatorHint* hints, std::int32_t count) override;                      // 21
  KvsStringW GetKeywordText(std::int32_t id, bool local) override;                                   // 28

  // ---- Keywords and prompts ----
  // The prompt as shown and the host keyword list ("locals CANCEL [directions] _ globals CANCEL
  // [directions]") from the raw prompt and the keyword tables.
  void BuildPrompt(KvsStringW& prompt, KvsStringW& keywordList, const WCHAR* rawPrompt, bool withDirections) const;
  // The first run of upper-case characters of the text ("sEparate" gives "E"); empty when none.
  static KvsStringW DeriveGlobalKeyword(const WCHAR* text);
  // Empties the keyword setup: inputFlags 0, no keywords, default and marked ids -1.
  void ClearKeywordSetup();

  // A key-down the keyboard hook hands to the top monitor; true when the key is taken (swallowed).
  bool OnKeyPressed(UINT key);

  // ---- Hooks (thread hooks of the user-interface thread) ----
  static LRESULT MessageFilterHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam);

  // ---- What tests and the module's other parts read ----
  bool DirectionKeywordsOn() const { return m_directionKeywordsOn; }
  const AcDbObjectIdArray& ExcludedIds() const { return m_excludedIds; }
  const EM_Options& Options() const { return m_options; }
  IUniEntMonitorSink* Sink() const { return m_pSink; }
  CUniInputPointFilter& PointFilter() { return m_pointFilter; }
  const KvsStringW& DirectionKeywordList() const { return m_directionKeywordList; }
  std::int32_t State() const { return m_state; }
  std::int32_t LastKeywordId() const { return m_lastKeywordId; }
  const EM_Entity& Current() const { return m_current; }
  const EM_Entity& Previous() const { return m_previous; }
  const AcDbObjectIdArray& ApertureIds() const { return m_apertureIds; }
  const AcDbObjectIdArray& LayoutViewports() const { return m_layoutViewports; }
  const KvModificatorHintArray& Hints() const { return m_hints; }
  bool PointSnapped() const { return m_pointSnapped; }
  bool ThreeDimensional() const { return m_threeDimensional; }
  std::uint32_t HoverItemId() const { return m_hoverItemId; }
  std::uint32_t ObjectItemId() const { return m_objectItemId; }

  // layoutViewports := the floating viewports of the current layout (none unless paper space is active).
  void CollectLayoutViewports();

  // ---- Entity pick and selection (CUniEntityMonitorPick.cpp, CUniEntityMonitorSelect.cpp) ----
  // One point or entity: the platform's own pick under option 0x100 with object snaps off and a filter
  // other than 1, else GetEntity. flags and reserved are the platform's and are not read.
  HRESULT PickEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result, DWORD flags, void* reserved) override;  // 5
  HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint, KvsEntityGeometry* geometry,
                       KvGeometryParam* reference) override;                                                        // 22
  // As slot 22 without the reference.
  HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint,
                       KvsEntityGeometry* geometry) override;                                                       // 23
  HRESULT SelectEntities(const WCHAR* prompt, KvsArray<kvsWorkID>& ids) override;                            // 24
  // One entity (single) or a set of entities picked with the keywords of the keyword setup; ids gets
  // the platform ids, several of them in drawing order. S_OK, S_FALSE (empty input without default
  // keyword), 0x0004BA01 (ended by a keyword) or E_FAIL.
  HRESULT PickAndSelect(KvsArray<kvsWorkID>& ids, bool single, const WCHAR* prompt, KvGePoint3d* pickPoint,
                        KvsEntityGeometry* geometry, KvGeometryParam* reference);
  // The module's selection keyword callback: stores the keyword in gCapturedSelectionKeyword and
  // answers the current space's block record as an entity name, which ends the host's selection.
  static resbuf* SelectionKeywordCallback(const ACHAR* keyword);
  // NotifyKeyword from inside the selection passes, with the state idle while the sink runs.
  bool NotifyFromPass(std::int32_t id);

 protected:
  // Tests set the fields only a pass sets (state, filter, commandDepthAtStart) through this accessor.
  friend struct CUniEntityMonitorTestAccess;

  // What the common start works out for the rest of one hover.
  struct HoverStart {
    bool forceThreeDimensional = false;     // in: the advanced hover's 3D site asks for 3D mode
    AcApDocument* document = nullptr;
    AcDbDatabase* database = nullptr;
    AcGePoint3d rawPoint;                   // the cursor as the host gives it
    AcGePoint3d cursor;                     // P: the raw point in the hover's plane
    AcGeVector3d view{0.0, 0.0, -1.0};      // V, normalised
    std::int32_t osnapMask = 0;             // the snap mask, Near added when Shift forced it
    bool osnapped = false;                  // the history has the object-snap bit
    bool nearForced = false;                // Shift turned the snapped point into the raw point
    AcDbObjectId viewportId;                // the floating viewport under the point, null when none
    kvsWorkID viewportWorkId;               // its platform id
    AcGeMatrix3d viewportMatrix;            // its model-to-paper matrix
  };

  // One candidate of the advanced hover.
  struct HoverCandidate {
    AcDbObjectIdArray path;        // outer to inner
    Adesk::GsMarker marker = 0;
    AcDbObjectId id;               // host ids before they become platform ids
    AcDbObjectId topId;
    kvsComplexWorkID complexId;
    AcGeMatrix3d matrix;           // the path's transform
    bool fromBlocks = false;       // some element of the path has a compound-object transform
    KvsEntityGeometry geometry;    // in drawing coordinates
    KvsEntityGeometry wholeGeometry;
    KvGeometryParam reference;
  };

  // ---- Shared by both hovers (CUniEntityMonitorHover.cpp) ----
  // Common start steps 1 to 7; false when the hover ends after step 1 (no draw context, document or
  // database). The advanced hover keeps previous and takes the current document when none is given.
  bool HoverCommonStart(const AcEdInputPoint& input, bool advanced, HoverStart& start);
  // inputFlags asks for a distance or an angle.
  bool IsDistanceOrAngleInput() const;
  // For a distance or angle input: current's value from LASTPOINT, both ids and the geometry cleared.
  void ApplyDistanceOrAngle();
  // A complex id of the path's platform ids; false (the id cleared) when some element is no user
  // entity. Its sub-entity data is cleared.
  bool BuildPathComplexId(const AcDbObjectIdArray& path, kvsComplexWorkID& complexId) const;
  // current's id (unless fromBlocks) and topId as platform ids; with the area byte set and no topId,
  // the area at current's point.
  void SetCurrentIds(const AcDbObjectId& id, const AcDbObjectId& topId, bool fromBlocks);
  // The highlight list: the painter's entities, then (when given) the hovered geometry in the highlight
  // colour (a point as a grip-sized circle; with markSolids, kinds 0x7F0000 and 0x10000000 get property
  // 259 = 30). Replaces the hover item, and the object item with hoveredObject when set.
  void DrawHoverHighlight(const KvsEntityGeometry* hovered, bool markSolids);
  // The hint for the held keys in the status line.
  void ShowHoverHint();

  // ---- Advanced hover (CUniEntityMonitorHoverAdvanced.cpp) ----
  // Step 1: the command depth, the monitor stack and the state allow it.
  bool AdvancedHoverMayRun() const;
  // Steps 3 to 5: the candidate paths, their ids, references and geometry.
  void CollectHoverCandidates(const AcEdInputPoint& input, const HoverStart& start,
                              std::vector<HoverCandidate>& candidates);
  // Step 6: offers the candidates in turn; true when one was accepted.
  bool OfferHoverCandidates(const AcEdInputPoint& input, const HoverStart& start,
                            std::vector<HoverCandidate>& candidates);
  // The sink's OnEntity(current, accept starting true); an exception is logged and rejects. Without a
  // sink, true.
  bool OfferCurrentToSink();

  // ---- Sub-entity search (CUniEntityMonitorSubents.cpp) ----
  // Hits of mesh-based 3D objects under the cursor offered in the platform's order; true when one (or
  // the point alone) was accepted.
  bool SearchSubentities(const AcEdInputPoint& input, const HoverStart& start);
  // Converts one hit into current and offers it; true when accepted.
  bool OfferSubentHit(const kvHitBase& hit, const HoverStart& start);

  // ---- Standard hover (CUniEntityMonitorHoverStandard.cpp) ----
  // Step 9: the path the standard hover looks at (empty when none).
  AcDbObjectIdArray ChooseHoverPath(const AcEdInputPoint& input, const HoverStart& start);

  // ---- Input: factory, passes, keys and the remaining slots ----
 public:
  // Accounted by KT under the class's own name; a failed allocation answers null.
  KVS_KT_CLASS_ALLOCATION("EntityMonitor", __LINE__)
  // A new monitor's IEntityMonitor part with one reference; null when allocation fails.
  static IEntityMonitor* Create();

  HRESULT SetStatusText(const WCHAR* text) override;                                                         // 11
  HRESULT _slot12() override;                                                                                // 12
  HRESULT _slot13(void** out) override;                                                                      // 13
  MObjPtr<IMObject> _slot14(IMObject* object) override;                                                      // 14
  HRESULT GetApertureObjects(KvsArray<kvsWorkID>& ids) override;                                             // 15
  bool IsKeyDown(std::int32_t key) override;                                                                 // 16
  HRESULT Stop() override;                                                                                   // 17
  HRESULT _slot25() override;                                                                                // 25
  HRESULT GetState(EM_Options** options, DWORD** inputFlags, IUniEntMonitorSink** sink) override;            // 27

  // Tells the sink about the keyword (or -1 for other input, with keywordText); true keeps the prompt
  // running. False without a sink, when the sink throws, and always once Stop was asked.
  bool NotifyKeyword(std::int32_t id);
  // hoveredObject := the sink's GetHoverObject, and its transient item replaced (removed without one).
  void RefreshHoveredObject();
  bool StopRequested() const { return m_stopRequested; }
  bool KeyAccepted() const { return m_keyAccepted; }
  DWORD InputFlags() const { return m_inputFlags; }
  DWORD Filter() const { return m_filter; }

  // inputFlags bits read by the passes.
  static constexpr DWORD kRefuseEmpty = 0x1;
  static constexpr DWORD kRefuseZero = 0x2;
  static constexpr DWORD kRefuseNegative = 0x4;
  static constexpr DWORD kRubberBand = 0x20;
  static constexpr DWORD kRealIsOther = 0x200;
  static constexpr DWORD kAcquireDistance = 0x10000000;
  static constexpr DWORD kAcquireAngle = 0x20000000;

 protected:
  // The pass's status, the jig's values: normal, keyword n >= 1, null, other, cancel.
  static constexpr int kStatusNormal = 0;
  static constexpr int kStatusNull = -1;
  static constexpr int kStatusOther = -3;
  static constexpr int kStatusCancel = -4;

  // OSMODE and AUTOSNAP as a pass found them, and how the pass changed them.
  struct PassSnaps {
    std::int32_t osmode = 0;
    std::int32_t autosnap = 0;
    bool restoreValues = false;    // an exact, added or fallback mode applied: write the values back
    std::int32_t addedOsmode = 0;  // otherwise the bits the pass added, removed again when still set
    std::int32_t addedAutosnap = 0;
  };
  // What one acquisition gave.
  struct PassInput {
    int status = kStatusCancel;
    bool hasBase = false;   // the result record held a point
    bool distance = false;  // a distance (or an angle) was acquired from the base point
    bool angle = false;
    KvGePoint3d base;
    KvGePoint3d point;
    double value = 0.0;
  };

  // Object snaps for one pass (CUniEntityMonitorSnapSetup.cpp).
  void SetUpPassSnaps(PassSnaps& snaps) const;
  static void RestorePassSnaps(const PassSnaps& snaps);
  // Pass steps a to g: the set-up, the acquisitions and the restore.
  void RunAcquisition(const EM_Entity& result, PassInput& input, ACHAR (&buffer)[2049]);
  void BeginPass();
  void EndPass();
  // Step h for a normal status: the sink hears of a point, distance or angle that moved. True when the
  // input ends with status normal.
  bool HandleNormal(const PassInput& input, const ACHAR* buffer);
  // A direction keyword (1 free, 2 along, 3 parallel, 4 perpendicular); the next pass follows.
  void HandleDirectionKeyword(int direction, bool hasBase);
  // The nested pick of a line for the along, parallel and perpendicular modes.
  void PickDirectionLine(int direction);
  // Steps 4 to 6 from the final status.
  HRESULT FinishInput(int status, EM_Entity& result);

  PassInput m_lastInput;  // what the last pass of GetEntity acquired

  // The direction keywords: the platform's command prefix followed by the direction, lower-cased.
  void MakeDirectionKeywords();

  bool m_directionKeywordsOn = false;
  AcDbObjectIdArray m_apertureIds;      // the entities under the aperture at the last hover
  AcDbObjectIdArray m_excludedIds;      // host ids of SetExcludedObjects: snaps and hover ignore them
  AcDbObjectIdArray m_layoutViewports;  // the floating viewports of the current layout
  DWORD m_inputFlags = 0;               // the flags word of the keyword setup
  DWORD m_filter = 1;                   // accepted geometry kinds; 1: a point only
  // Keyword tables: keywordIds, localKeywords and globalKeywords are parallel.
  KvsStringW m_keywordText;  // the global text of the keyword (or the typed text) of the last input
  KvsStringW m_prompt;       // the prompt as shown
  KvsStringW m_keywordList;  // the host keyword list of the next prompt
  KvsArray<KvsStringW> m_localKeywords;
  KvsArray<KvsStringW> m_globalKeywords;
  KvsArray<std::int32_t> m_keywordIds;
  std::int32_t m_defaultKeywordId = -1;  // taken on Enter
  std::int32_t m_lastKeywordId = -1;     // the keyword (or -1) that ended the last input
  std::int32_t m_markedKeywordId = -1;   // shown apart in parentheses
  EM_Options m_options;
  EM_Entity m_current;                   // the record the hover and the input build
  EM_Entity m_previous;                  // the record of the previous hover
  IUniEntMonitorSink* m_pSink = nullptr;  // not owned
  CUniInputPointFilter m_pointFilter;
  bool m_directionToolbarShown = false;  // this monitor showed the direction toolbar
  KvModificatorHintArray m_hints;
  AcGiViewportDraw* m_pDrawContext = nullptr;  // the draw context of the last hover; not owned
  KvsEntityGeometry m_subentHighlight;         // the highlight of an accepted sub-entity hit; kind 0: none
  std::uint32_t m_hoverItemId = 0;  // transient item of the highlight geometry
  std::uint32_t m_objectItemId = 0;  // transient item of the hovered object's own display
  MObjPtr<IKvDisplayedObject> m_hoveredObject;  // the displayed object under the cursor
  bool m_keyAccepted = false;  // typed digits made the hovered object accept
  AcEdJig m_jig;               // used for its acquisitions only
  bool m_pointSnapped = false;
  bool m_threeDimensional = false;
  bool m_stopRequested = false;
  bool m_passOpen = false;   // between BeginPass and EndPass
  std::int32_t m_state = 0;  // 0 idle, 1 an acquisition runs, 2 a keyword notification runs
  std::int32_t m_commandDepthAtStart = 0;
  KvsStringW m_alongKeyword;
  KvsStringW m_perpKeyword;
  KvsStringW m_paralKeyword;
  KvsStringW m_freeKeyword;
  KvsStringW m_directionKeywordList;  // free, along, paral, perp; empty for product code 8
};

// ---- Module-wide state of the monitors (user-interface thread only) ----
extern std::int32_t gEntityMonitorNesting;     // running CUniEntityMonitor::GetEntity calls
extern HHOOK gEntityMonitorMsgFilterHook;      // WH_MSGFILTER
extern HHOOK gEntityMonitorKeyboardHook;       // WH_KEYBOARD
extern HHOOK gEntityMonitorMouseHook;          // WH_MOUSE
extern KvsStringW gCapturedMenuText;           // the last context-menu item highlighted during an input
extern KvsStringW gCapturedDynamicInputText;   // the last clicked control of the dynamic-input window
extern KvsStringW gCapturedSelectionKeyword;   // the keyword of the selection-set keyword callback
