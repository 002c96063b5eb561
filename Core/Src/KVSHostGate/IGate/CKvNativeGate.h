// The module's native gate: the platform's main host interface IKvNativeGate and the host theme
// IKvTheme, with the module-wide state its slots keep.
//
// Implementation notes: one instance lives from module load to unload; tests make their own. The
// constructor installs the object in gpKvNativeGate and the destructor puts the previous value back,
// so instances nest. Slots that other components specify keep the interface's default bodies until
// those components override them. No slot throws: host calls that may throw are not made, and
// allocation failures answer the slot's failure value.
#pragma once

#include "IGate/GateIdHash.h"

#include <IKvNativeGate.h>
#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsMap.h>
#include <KvsMapEx.h>

#include <Host/AcDb.h>

class AcDbObject;
class AcDbHatch;

// The ids of one database's long-transaction work set.
using KvsWorkSetIds = KvsHashset<AcDbObjectId, const AcDbObjectId&>;

class CKvNativeGate final : public IKvNativeGate, public IKvTheme {
 public:
  // Installs this object in gpKvNativeGate, keeping the previous value.
  CKvNativeGate();
  // Removes a message filter still registered, puts the previous gate back and frees the work sets.
  ~CKvNativeGate();
  CKvNativeGate(const CKvNativeGate&) = delete;
  CKvNativeGate& operator=(const CKvNativeGate&) = delete;

  // ---- IKvNativeGate: host identity, windows and factories ----
  HRESULT GetUnitFactor(double& factor, std::int32_t formatCode) override;  // 0
  DWORD getPlatformVersion() override;                                     // 7
  HWND GetMainWnd() override;                                              // 10
  IEntityMonitor* GetEntityMonitor() override;                             // 11
  IKv3dConstraintsManager* Get3dConstraintsManager(const kvsWorkID& scopeId) override;  // 12
  IKvsProgress* GetProgress() override;                                    // 13
  IKvsGraphics* GetGraphics() override;                                    // 14
  IKvTabManager* GetTabManager() override;                                 // 15
  IKvs2dConstraintsManager* Get2dConstraintsManager(const kvsWorkID& scopeId, const KvGePlane* plane) override;  // 79
  IKvTheme* GetTheme() override;                                           // 85

  // ---- Commands, input and messages ----
  HRESULT Measure(double& value, const WCHAR* prompt, std::int32_t mode) override;  // 16
  HRESULT RegisterCommand(kvsCmd* command) override;                                  // 17
  HRESULT ExecuteCommand(const WCHAR* commandLine, bool addPrefix, void* argument, bool noUnderscore) override;
  HRESULT CancelCurCommand() override;  // 19
  HRESULT SelectObjects(KvsArray<kvsWorkID>& ids, bool single, const WCHAR* prompt, KvGePoint3d* pickPoint,
                        KvsEntityGeometry* geometry) override;                           // 21
  HRESULT DoDirectDelete(const kvsWorkID& id, const KvsArray<kvsWorkID>* ids) override;  // 32
  // 49: the property palette's row (FillRunningCommandProperties), whose body is FillOwnCommandProperties
  // of the installed gate.
  HRESULT FillCommandProperties(IKvPropertySource* source) override;                    // 49
  HRESULT UpdateCommandProperties(const WCHAR* propertyName) override;                  // 50
  // Slot 49's body (IGate/CKvNativeGateCommandProperties.cpp): the running command's property manager
  // emptied, then filled with the source's properties offered to the native gate and the palette
  // refreshed. S_OK without a source; E_FAIL without a manager or without the palette set, a current
  // palette or its inspector; the properties' listing failure. Single properties that cannot be added
  // are logged and skipped.
  HRESULT FillOwnCommandProperties(IKvPropertySource* pPS);
  HRESULT SetToolbarVisible(const WCHAR* toolbarName, bool visible, bool flag2, bool flag3) override;  // 52
  HRESULT SetMessageFilter(BOOL* installed, KvsMessageFilterProc filter, void* context) override;      // 66
  HRESULT RemoveMessageFilter() override;                                                               // 67
  HRESULT Message(const WCHAR* text) override;                                                          // 77
  // 57: runs the host command that adds a button for the command to a custom toolbar (null: the
  // gate's default one). E_INVALIDARG, nothing run, for a null name or command, a line end in any
  // piece, or a double quote in the command.
  HRESULT AddToolbarButton(const WCHAR* stButtonName, const WCHAR* _stCommand, bool addPrefix,
                           const WCHAR* stToolbarName) override;  // 57

  // ---- Selection ----
  HRESULT AddToSelectionSet(const KvsArray<kvsComplexWorkID>& complexIds, bool replace) override;  // 30
  HRESULT AddToSelectionSet(const KvsArray<kvsWorkID>& ids, bool replace) override;               // 31

  // ---- Host objects ----
  // 22 (IGate/CKvNativeGateQueryObject.cpp): the platform object standing for the host object behind
  // the work id: a space's document, the platform object a custom object carries, a dimension adapter,
  // a property carrier (object manager mode 4096) or a new platform entity. Null for anything else, for
  // an unknown id or one that does not open, and for a second id (not supported, logged).
  MComQIPtr<IKvObject, &IID_IKvObject> QueryObject(const kvsWorkID& id, const kvsWorkID& subId) override;
  HRESULT GetCurrentUCS(KvGeMatrix3d& matrix) override;                                 // 23
  HRESULT crossedObject(const kvsWorkID& id) override;                                  // 27
  double DistanceToHatch(const kvsHatch& hatch, const KvGePoint3d& point) override;     // 37
  HRESULT RedrawObject(const kvsWorkID& id) override;                                   // 38
  HRESULT IsProxy(const kvsWorkID& id) override;                                        // 68
  HRESULT registerDatabaseClass(REFIID iid, const WCHAR* stDatabaseClassName, const WCHAR* stPrefix) override;
  HRESULT RebuildClassHierarchy() override;                                             // 73
  HRESULT QuikKindOf(const kvsWorkID& id, const KvsArray<GUID>& classIds, const kvsWorkID* ownerId) override;
  GUID QueryObjectClassID(const kvsWorkID& id, const kvsWorkID* ownerId) override;      // 87
  using IKvNativeGate::QueryObjectClassID;

  // ---- Metafile export (IGate/CKvNativeGateEmf.cpp) ----
  // 24: the entities strictly inside the options' window of the current space (select by window), the
  // current space (select by window without a window), or the user's selection. E_POINTER without
  // options.
  HRESULT createEmf(HENHMETAFILE* metafile, const KvsEmfParams* options) override;
  // 25: the objects' host entities drawn (none given: the user selects them). E_ABORT when the user
  // selects nothing, E_FAIL when some ids do not map to host objects or nothing could be drawn, S_FALSE
  // when none maps.
  HRESULT createEmf(HENHMETAFILE* metafile, const KvsArray<kvsWorkID>& ids, const KvsEmfParams* options) override;
  // 26: every entity of a space (the id of its block record), erased ones left out.
  HRESULT createEmf(HENHMETAFILE* metafile, const kvsWorkID& spaceId, const KvsEmfParams* options) override;

  // ---- Draw order, wizard data and settings ----
  // 53: sets SORTENTS 127 in the first object's drawing and moves the objects in the draw order
  // (KvSetDrawOrder); S_FALSE for no ids, E_FAIL when the first has no host object.
  HRESULT SetDrawOrder(const KvsArray<kvsWorkID>& ids, bool toTop, const kvsWorkID& reference) override;
  // 54: puts the ids into the draw order of the current space (honouring SORTENTS for selection);
  // S_FALSE for none; E_FAIL (ids unchanged) when the first has no drawing, the table cannot be had or
  // an id is not in it.
  HRESULT SortByDrawOrder(KvsArray<kvsWorkID>& ids) override;
  // 55: the object's wizard extended data set on its platform entity as named values; S_OK, also
  // when the object has no platform entity or host object.
  HRESULT WizardDataToProperties(const kvsWorkID& id) override;
  // 58, 59: a host setting by code (IGate/CKvNativeGateSettings.cpp); E_INVALIDARG for a code the
  // slot does not handle, E_FAIL without a drawing or when the host refuses the value.
  HRESULT GetSetting(std::int32_t code, KVSVariant& value, IKvDocument* document) override;
  HRESULT SetSetting(std::int32_t code, const KVSVariant& value, IKvDocument* document) override;

  // ---- Ids, colours and documents ----
  HRESULT GetWorkIdByHostId(kvsWorkID& id, const AcDbObjectId& hostId, bool create) override;  // 39
  HRESULT GetHostIdByWorkId(AcDbObjectId& hostId, const kvsWorkID& id) override;               // 40
  bool IndexFromColor(DWORD color, std::uint16_t& index) override;                             // 41
  DWORD ColorFromWord(std::int16_t value) override;                                             // 48
  HRESULT GuidToWorkId(IKvDocument* document, const GUID& guid, kvsWorkID& id) override;        // 42
  HRESULT WorkIdToGuid(const kvsWorkID& id, IKvDocument** document, GUID& guid) override;       // 43
  bool isInWorkingSet(const kvsWorkID& id) override;                                            // 92
  HRESULT GetReadDimIDs(KvsArray<kvsWorkID>& ids) override;                                     // 95
  HRESULT ClearReadDimIDs() override;                                                           // 96

  // ---- Drawing files, joints and streams ----
  HRESULT KVSExportToFile(const KvsArray<kvsWorkID>& ids, const KvsExportParams& options) override;  // 1
  HRESULT InsertFile(const WCHAR* stFileName, const WCHAR* stBlockName) override;                    // 2
  HRESULT GetJointPlacement(KvsArray<KvsJointPlacement>& placements) override;                       // 3
  HRESULT WriteObjectsToStream(IKvsStream** stream, const KvsArray<kvsWorkID>& ids) override;        // 64
  HRESULT ReadObjectsFromStream(KvsArray<kvsWorkID>& ids, IKvsStream* stream) override;              // 65

  // ---- Texts and multiline texts ----
  // 6: a text or multiline text in the host's editor, anything else through the platform's "Edit".
  HRESULT DirectEdit(const kvsWorkID& id, const KvGePoint3d& point) override;  // 6
  HRESULT GetNumberedTexts(KvsArray<kvsWorkID>& ids, KvsStringW& text,
                           KvsArray<KvGePoint3d>& corners) override;  // 47
  HRESULT GetText(const kvsWorkID& id, KvsStringW& text) override;     // 60
  HRESULT SetText(const kvsWorkID& id, const WCHAR* stText) override;  // 61
  HRESULT CreateMText(kvsWorkID& id, const WCHAR* text, const KvGePoint3d& location,
                      const KvGeVector3d& direction, double height, std::int32_t horizontal,
                      std::int32_t vertical, double width,
                      IKvDocument* document) override;  // 76
  HRESULT GetMTextFragments(const kvsWorkID& id, KvsArray<kvsMTextFragment>& fragments,
                            KvsStringW* fieldCode) override;                                        // 81
  double GetMTextFragmentTextLength(const kvsMTextFragment& fragment, const WCHAR* text) override;  // 82

  // ---- Viewports through contours (IGate/CKvNativeGateViewport*.cpp) ----
  // 34: a viewport of the current layout clipped by a platform polyline carrying the contour; S_FALSE
  // outside paper space. Without newOutline the contour is taken through the viewport under its
  // centre and dragged into place; id receives the new viewport's work id.
  HRESULT CreateViewport(kvsWorkID& id, const kvsPline3d& contour, double scale, bool newOutline,
                         const WCHAR* layerName) override;  // 34
  // 35: a viewport of a sheet document (the given one or the current one's space) through the contour,
  // showing the model point at the scale.
  HRESULT CreateViewportContour(const kvsPline3d& contour, const KvGePoint2d& modelPoint, double scale,
                                kvsWorkID* id, IKvDocument* document) override;  // 35
  // 36: refits a viewport (or an extended viewport object) to its contour and the scale.
  HRESULT RefreshViewport(const kvsWorkID& id, double scale, const kvsPline3d* contour) override;  // 36

  // ---- Space vectors and hatch pattern names (KVSHostGate/) ----
  // 62: the current space's lines, circles, arcs, hatch edges, triangle solids and texts as vectors of
  // the outside module ZEVove, handed to the receivers (texts to the second); S_OK, also when nothing
  // could be handed.
  HRESULT ScanCurrentSpace(IUnknown* shapeReceiver, IUnknown* textReceiver) override;  // 62
  // 63: mode 1: the pattern names of the drawing's standard pattern file (by MEASUREMENT); other
  // modes: the names of the pattern files on the support path, the standard files left out.
  HRESULT GetHatchPatternNames(std::int32_t mode, KvsArray<KvsStringW>& names) override;  // 63

  // ---- IKvTheme ----
  void FillBackground(HDC dc, const RECT& rect) override;
  void DrawMenuButtonBackground(HDC dc, const RECT& rect) override;
  COLORREF GetColor(std::int32_t code) override;
  bool IsDark() override;

  // ---- The module's own operations ----
  // Notes the work id of a host dimension read from a file (slots 95 and 96 hand the set out).
  void AddReadDimID(const kvsWorkID& id);
  // A database's long transaction began: an empty work set is kept for it, filled at the first
  // isInWorkingSet question. A database that has one keeps it.
  void AddWorkSet(AcDbDatabase* database);
  // Its long transaction ended or was aborted: its work set is dropped (nothing when it has none).
  void RemoveWorkSet(AcDbDatabase* database);
  // Objects were added to a database in a long transaction: its work set is emptied, so the next
  // question reads it again from the transaction (nothing when it has none).
  void EmptyWorkSet(AcDbDatabase* database);
  // False when the host object is of a database in a long transaction and not in its work set.
  bool isInWorkingSet(const AcDbObjectId& id);

  // The window-message filter's callback and context, null when none is set.
  KvsMessageFilterProc messageFilter() const { return m_pMsgFilter; }
  void* messageFilterContext() const { return m_pMsgFilterContext; }

  // ---- Members, in the platform's order ----
  // The outermost host command now running, by its host name: the event bridge sets it when the command
  // depth goes from 0 to 1 and empties it when that command ends. Slots 49 and 50 key the property
  // manager by it.
  KvsStringW m_strCommand;
  // Set when a platform class is bound to a new host class at run time (registerDatabaseClass): slot 73
  // then rebuilds the host's class hierarchy, and the platform's readiness asks for it.
  std::uint8_t m_bRebuildHierarchy = 0;
  // While the gate collects the entities appended to a drawing (inserting a drawing read from a
  // stream), the list the event bridge adds their host ids to; null otherwise. Not owned.
  AcDbObjectIdArray* m_pAppendedEntities = nullptr;

 private:
  bool FillWorkSet(AcDbDatabase* database, KvsWorkSetIds& ids);
  // True when the host's window-message filter was registered by this gate.
  static bool OwnsHostFilter(const CKvNativeGate* gate);

  IKvNativeGate* m_pPrevGate = nullptr;
  KvsMessageFilterProc m_pMsgFilter = nullptr;
  void* m_pMsgFilterContext = nullptr;
  // Database -> its work set (owned), per database in a long transaction.
  alignas(8) KvsMap<AcDbDatabase*, AcDbDatabase*, KvsWorkSetIds*, KvsWorkSetIds*> m_workSets{10};
  // Work ids of host dimensions read from files since load.
  alignas(8) KvsHashsetEx<kvsWorkID> m_readDimIds{10};
};

// The property palette row's body for slot 49 (PropManager2/CommandProperties.h): the installed native
// gate's FillOwnCommandProperties; E_FAIL when the installed gate is not this module's.
HRESULT FillNativeGateCommandProperties(IKvPropertySource* source);

// ---- Module-wide state the gate's slots keep ----
// Objects waiting for direct deletion (slot 32), worked off by "EraseObj"; one of the module's data
// objects (ModuleObjects.h).
extern KvsArray<kvsWorkID>& gDirectDeleteIds;
