// The platform's main host interface IKvNativeGate, with a default body for each of its 98 operations,
// and IKvTheme, the host user-interface theme the native gate hands out.
//
// Implementation notes: both are plain tables of operations without a base, an id or a reference count.
// The order of the virtual methods below is the order of the slots the platform's libraries are
// compiled against; overloads (getPlatformVersion, createEmf, AddToSelectionSet, QueryObjectClassID)
// keep a slot each. Slots that this system never implements keep numbered names, and their arguments
// are declared only as far as their default bodies touch them. An implementation is a module global
// (installed in gpKvNativeGate) and is never deleted through the interface, so the destructors are
// protected and not virtual: a delete through an interface pointer does not compile.
//
// Defaults: a logged body sends "Method IKvNativeGate::<name> is not implemented" to the debug monitor
// and answers E_NOTIMPL (or the slot's neutral value); a silent body answers E_NOTIMPL alone. Where a
// default writes an out value, it does so before any monitor line. No default counts an error or
// throws, except that slot 20's selection array may fail to grow (E_OUTOFMEMORY thrown as
// KvsThrowCode, its local array freed on the way out).
#pragma once

#include <KT/KtObject.h>
#include <KVSGeometry.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsDefaults.h>
#include <KvsMapEx.h>
#include <KvsPlatform.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <cstdint>

// Host types, named by reference only (the configuration tool compiles this header without the host).
class AcDbObjectId;

// Platform types named by reference or pointer only.
class IKvDocument;
class IKvPropertySource;
class IKvsProgress;
struct IEntityMonitor;            // the interactive input service (entity monitor)
struct IKvsGraphics;              // the transient-graphics client
struct IKvTabManager;             // the tab manager of the tool windows
struct IKvs2dConstraintsManager;  // the 2D constraints manager
struct IKv3dConstraintsManager;   // the 3D constraints manager of the platform's 3D site
struct kvsCmd;                    // a command record (KVSTypes)
struct KvsEmfParams;              // the options of an enhanced-metafile export
struct KvsExportParams;           // the options of an export of objects to a drawing file
struct KvsJointPlacement;         // one joint placement record
struct kvsMTextFragment;          // one fragment of a multiline text
class kvsPline3d;                 // a platform 3D polyline (viewport contours)
class kvsHatch;                   // a platform hatch
struct MSG;                       // a window message

// The platform's window-message filter (slot 66): called with each message and the context it was set
// with; a non-zero answer means that the message was handled.
using KvsMessageFilterProc = BOOL (*)(MSG* message, void* context);

// ---- IKvTheme --------------------------------------------------------------------------------------
// The host's user-interface theme as the platform's controls use it (the native gate's second base).
struct IKvTheme {
  // Fills the rectangle with the theme's background.
  virtual void FillBackground(HDC dc, const RECT& rect) = 0;
  // Draws the background of a menu button over the rectangle.
  virtual void DrawMenuButtonBackground(HDC dc, const RECT& rect) = 0;
  // The theme colour of a colour code; 0 for a code the theme does not know.
  virtual COLORREF GetColor(std::int32_t code) = 0;
  // True when the theme exists and is dark.
  virtual bool IsDark() = 0;

 protected:
  ~IKvTheme() = default;
};

// ---- IKvNativeGate ---------------------------------------------------------------------------------
struct IKvNativeGate {
  // 0: the unit factor of the platform's format manager for a format code; the default writes 1.0.
  virtual HRESULT GetUnitFactor(double& factor, std::int32_t /*formatCode*/) {
    factor = 1.0;
    return S_OK;
  }
  // 1: exports objects (none: the user selects them) to a new drawing file.
  virtual HRESULT KVSExportToFile(const KvsArray<kvsWorkID>& /*ids*/, const KvsExportParams& /*options*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "KVSExportToFile");
  }
  // 2: inserts a drawing file as a block of the given name.
  virtual HRESULT InsertFile(const WCHAR* /*stFileName*/, const WCHAR* /*stBlockName*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "InsertFile");
  }
  // 3: the placement of joints along a path the user picks.
  virtual HRESULT GetJointPlacement(KvsArray<KvsJointPlacement>& /*placements*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetJointPlacement");
  }
  // 4
  virtual HRESULT SelectInPartPosition(const kvsWorkID& /*partId*/, KvGePoint3d& /*position*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "SelectInPartPosition");
  }
  // 5
  virtual HRESULT UpdateData4Holes(const kvsWorkID& /*id*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "UpdateData4Holes");
  }
  // 6: edits an object in place (a text in the host's editor, anything else by the platform's "Edit").
  virtual HRESULT DirectEdit(const kvsWorkID& /*id*/, const KvGePoint3d& /*point*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "DirectEdit");
  }
  // 7: the host release as a number (major << 24 | minor << 16); the default answers 0.
  virtual DWORD getPlatformVersion() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "getPlatformVersion");
    return 0;
  }
  // 8: the host's language; the default writes 1033 (when language is not null) and answers S_FALSE.
  virtual HRESULT getPlatformVersion(LANGID* language) {
    if (language) *language = 1033;
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "getPlatformVersion");
    return S_FALSE;
  }
  // 9
  virtual HRESULT SetVisibilityProcessState(bool /*state*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "SetVisibilityProcessState");
  }
  // 10: the host's main window; null by default.
  virtual HWND GetMainWnd() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetMainWnd");
    return nullptr;
  }
  // 11: a new entity monitor (one reference for the caller); null by default.
  virtual IEntityMonitor* GetEntityMonitor() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetEntityMonitor");
    return nullptr;
  }
  // 12: the 3D constraints manager of a scope; null by default.
  virtual IKv3dConstraintsManager* Get3dConstraintsManager(const kvsWorkID& /*scopeId*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "Get3dConstraintsManager");
    return nullptr;
  }
  // 13: a new progress indicator; null by default.
  virtual IKvsProgress* GetProgress() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetProgress");
    return nullptr;
  }
  // 14: a new transient-graphics client; null by default.
  virtual IKvsGraphics* GetGraphics() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetGraphics");
    return nullptr;
  }
  // 15: the tab manager; null by default.
  virtual IKvTabManager* GetTabManager() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetTabManager");
    return nullptr;
  }
  // 16: asks the user for a distance (mode 1) or an angle in degrees (mode 4), value in and out; the
  // default writes -0.123456789.
  virtual HRESULT Measure(double& value, const WCHAR* /*prompt*/, std::int32_t /*mode*/) {
    value = -0.123456789;
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "Measure");
  }
  // 17: registers a platform command.
  virtual HRESULT RegisterCommand(kvsCmd* /*command*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "RegisterCommand");
  }
  // 18: runs (or queues) a command line; argument goes to a platform command's handler.
  virtual HRESULT ExecuteCommand(const WCHAR* /*commandLine*/, bool /*addPrefix*/, void* /*argument*/,
                                 bool /*noUnderscore*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "ExecuteCommand");
  }
  // 19: cancels the host's current command.
  virtual HRESULT CancelCurCommand() { return KVS_LOGGED_NOTIMPL("IKvNativeGate", "CancelCurCommand"); }
  // 20: an interactive selection (slot 21, several objects) kept to the ids of allowed, in selection
  // order (an id selected twice is kept twice). result is emptied first. A failure of the selection is
  // answered as it is, with result empty; otherwise S_OK when some id was kept, S_FALSE when none.
  virtual HRESULT SelectObjectsInSet(KvsArray<kvsWorkID>& result, const WCHAR* prompt,
                                     const KvsHashsetEx<kvsWorkID>& allowed) {
    result.RemoveAll();
    KvsArray<kvsWorkID> selected;
    const HRESULT hr = SelectObjects(selected, false, prompt, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < selected.GetSize(); ++i) {
      const kvsWorkID& id = selected.GetData()[i];
      if (allowed.Contains(id)) result.Add(id);
    }
    return result.GetSize() > 0 ? S_OK : S_FALSE;
  }
  // 21: an interactive selection into ids (emptied first): one pick (single; the pick point and the
  // picked geometry are written when asked for) or a selection set.
  virtual HRESULT SelectObjects(KvsArray<kvsWorkID>& /*ids*/, bool /*single*/, const WCHAR* /*prompt*/,
                                KvGePoint3d* /*pickPoint*/, KvsEntityGeometry* /*geometry*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "SelectObjects");
  }
  // 22: the platform object of a work id (subId must be null); empty by default.
  virtual MComQIPtr<IKvObject, &IID_IKvObject> QueryObject(const kvsWorkID& /*id*/, const kvsWorkID& /*subId*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "QueryObject");
    return {};
  }
  // 23: the current user coordinate system; the identity by default.
  virtual HRESULT GetCurrentUCS(KvGeMatrix3d& matrix) {
    matrix.setToIdentity();
    return S_OK;
  }
  // 24: an enhanced metafile of the current space (a window of it, or the user's selection).
  virtual HRESULT createEmf(HENHMETAFILE* /*metafile*/, const KvsEmfParams* /*options*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "createEmf");
  }
  // 25: an enhanced metafile of objects (none: the user selects them).
  virtual HRESULT createEmf(HENHMETAFILE* /*metafile*/, const KvsArray<kvsWorkID>& /*ids*/,
                            const KvsEmfParams* /*options*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "createEmf");
  }
  // 26: an enhanced metafile of every entity of a space.
  virtual HRESULT createEmf(HENHMETAFILE* /*metafile*/, const kvsWorkID& /*spaceId*/,
                            const KvsEmfParams* /*options*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "createEmf");
  }
  // 27: notes an object the platform took over from a plain host curve.
  virtual HRESULT crossedObject(const kvsWorkID& /*id*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "crossedObject");
  }
  // 28
  virtual HRESULT create3dNode4Painter(const kvsWorkID& /*id*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "create3dNode4Painter");
  }
  // 29
  virtual HRESULT bind3dNode4Painter(const kvsWorkID& /*id*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "bind3dNode4Painter");
  }
  // 30: puts objects into the host's pick-first selection (replace: instead of adding to it).
  virtual HRESULT AddToSelectionSet(const KvsArray<kvsComplexWorkID>& /*complexIds*/, bool /*replace*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "AddToSelectionSet(complexIds)");
  }
  // 31: the same for plain work ids.
  virtual HRESULT AddToSelectionSet(const KvsArray<kvsWorkID>& /*ids*/, bool /*replace*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "AddToSelectionSet(ids)");
  }
  // 32: erases an object, or the objects of ids when given.
  virtual HRESULT DoDirectDelete(const kvsWorkID& /*id*/, const KvsArray<kvsWorkID>* /*ids*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "DoDirectDelete");
  }
  // 33
  virtual HRESULT _slot33() { return E_NOTIMPL; }
  // 34: a viewport through a contour in the current layout.
  virtual HRESULT CreateViewport(kvsWorkID& /*id*/, const kvsPline3d& /*contour*/, double /*scale*/,
                                 bool /*newOutline*/, const WCHAR* /*layerName*/) {
    return E_NOTIMPL;
  }
  // 35: a viewport through a contour in a sheet document (id and document optional).
  virtual HRESULT CreateViewportContour(const kvsPline3d& /*contour*/, const KvGePoint2d& /*modelPoint*/,
                                        double /*scale*/, kvsWorkID* /*id*/, IKvDocument* /*document*/) {
    return E_NOTIMPL;
  }
  // 36: refits a viewport to its contour or a new scale (contour optional).
  virtual HRESULT RefreshViewport(const kvsWorkID& /*id*/, double /*scale*/, const kvsPline3d* /*contour*/) {
    return E_NOTIMPL;
  }
  // 37: the distance from a point to a hatch; 1.7e307 by default (and when there is none).
  virtual double DistanceToHatch(const kvsHatch& /*hatch*/, const KvGePoint3d& /*point*/) { return 1.7e307; }
  // 38: redraws an object.
  virtual HRESULT RedrawObject(const kvsWorkID& /*id*/) { return E_NOTIMPL; }
  // 39: the work id of a host object id (create: make one when missing).
  virtual HRESULT GetWorkIdByHostId(kvsWorkID& /*id*/, const AcDbObjectId& /*hostId*/, bool /*create*/) {
    return E_NOTIMPL;
  }
  // 40: the host object id of a work id.
  virtual HRESULT GetHostIdByWorkId(AcDbObjectId& /*hostId*/, const kvsWorkID& /*id*/) { return E_NOTIMPL; }
  // 41: the host colour index of a platform colour word; true when that index's colour is the word
  // exactly. False by default, index untouched.
  virtual bool IndexFromColor(DWORD /*color*/, std::uint16_t& /*index*/) { return false; }
  // 42: the work id of an object given by its persistent GUID in a document; the default sets id null.
  virtual HRESULT GuidToWorkId(IKvDocument* /*document*/, const GUID& /*guid*/, kvsWorkID& id) {
    id.setNull();
    return E_NOTIMPL;
  }
  // 43: the document and persistent GUID of a work id; the default zero-fills guid.
  virtual HRESULT WorkIdToGuid(const kvsWorkID& /*id*/, IKvDocument** /*document*/, GUID& guid) {
    guid = GUID_NULL;
    return E_NOTIMPL;
  }
  // 44: the default empties ids.
  virtual HRESULT _slot44(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }
  // 45, 46
  virtual HRESULT _slot45() { return E_NOTIMPL; }
  virtual HRESULT _slot46() { return E_NOTIMPL; }
  // 47: the numbered text entries of the working drawing (ids, their texts joined, their corners).
  virtual HRESULT GetNumberedTexts(KvsArray<kvsWorkID>& /*ids*/, KvsStringW& /*text*/,
                                   KvsArray<KvGePoint3d>& /*corners*/) {
    return E_NOTIMPL;
  }
  // 48: the platform colour word of a 16-bit host colour index; 0 by default.
  virtual DWORD ColorFromWord(std::int16_t /*value*/) { return 0; }
  // 49: fills the running command's property palette from a property source (null: empties it).
  virtual HRESULT FillCommandProperties(IKvPropertySource* /*source*/) { return E_NOTIMPL; }
  // 50: hands the running command's platform properties (all, or the one named) to their sources.
  virtual HRESULT UpdateCommandProperties(const WCHAR* /*propertyName*/) { return E_NOTIMPL; }
  // 51: slot 50 for every property (the name passed on as null).
  virtual HRESULT _slot51(const WCHAR* /*propertyName*/) { return UpdateCommandProperties(nullptr); }
  // 52: shows or hides a toolbar.
  virtual HRESULT SetToolbarVisible(const WCHAR* /*toolbarName*/, bool /*visible*/, bool /*flag2*/,
                                    bool /*flag3*/) {
    return E_NOTIMPL;
  }
  // 53: moves objects to the top or bottom of the draw order (or next to reference).
  virtual HRESULT SetDrawOrder(const KvsArray<kvsWorkID>& /*ids*/, bool /*toTop*/, const kvsWorkID& /*reference*/) {
    return E_NOTIMPL;
  }
  // 54: sorts ids by draw order, in place.
  virtual HRESULT SortByDrawOrder(KvsArray<kvsWorkID>& /*ids*/) { return E_NOTIMPL; }
  // 55: copies an object's wizard data from its extended data to its platform properties.
  virtual HRESULT WizardDataToProperties(const kvsWorkID& /*id*/) { return E_NOTIMPL; }
  // 56: the default writes 0x966334 and 0xC0C0C0.
  virtual HRESULT _slot56(COLORREF& first, COLORREF& second) {
    first = 0x966334;
    second = 0xC0C0C0;
    return S_OK;
  }
  // 57: adds a button for a command to a custom toolbar (null toolbar: the default one).
  virtual HRESULT AddToolbarButton(const WCHAR* /*stButtonName*/, const WCHAR* /*stCommand*/, bool /*addPrefix*/,
                                   const WCHAR* /*stToolbarName*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "AddToolbarButton");
  }
  // 58: reads a host setting by code (document optional).
  virtual HRESULT GetSetting(std::int32_t /*code*/, KVSVariant& /*value*/, IKvDocument* /*document*/) {
    return E_NOTIMPL;
  }
  // 59: writes a host setting by code (document optional).
  virtual HRESULT SetSetting(std::int32_t /*code*/, const KVSVariant& /*value*/, IKvDocument* /*document*/) {
    return E_NOTIMPL;
  }
  // 60: the text of a text object.
  virtual HRESULT GetText(const kvsWorkID& /*id*/, KvsStringW& /*text*/) { return E_NOTIMPL; }
  // 61: sets the text of a text object.
  virtual HRESULT SetText(const kvsWorkID& /*id*/, const WCHAR* /*text*/) { return E_NOTIMPL; }
  // 62: hands the entities of the working drawing's current space to two receivers (shapes, texts).
  virtual HRESULT ScanCurrentSpace(IUnknown* /*shapeReceiver*/, IUnknown* /*textReceiver*/) { return E_NOTIMPL; }
  // 63: hatch pattern names (mode 1: of the standard pattern file; else the pattern files found).
  virtual HRESULT GetHatchPatternNames(std::int32_t /*mode*/, KvsArray<KvsStringW>& /*names*/) {
    return E_NOTIMPL;
  }
  // 64: writes objects as a drawing file into a new stream.
  virtual HRESULT WriteObjectsToStream(IKvsStream** /*stream*/, const KvsArray<kvsWorkID>& /*ids*/) {
    return E_NOTIMPL;
  }
  // 65: inserts the drawing a stream holds; the slot takes over the caller's reference to stream and
  // releases it (the default does only that).
  virtual HRESULT ReadObjectsFromStream(KvsArray<kvsWorkID>& /*ids*/, IKvsStream* stream) {
    ReleasePtr(stream);
    return E_NOTIMPL;
  }
  // 66: sets the platform's window-message filter (installed: 1 when it was set).
  virtual HRESULT SetMessageFilter(BOOL* /*installed*/, KvsMessageFilterProc /*filter*/, void* /*context*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "SetMessageFilter");
  }
  // 67: removes the window-message filter.
  virtual HRESULT RemoveMessageFilter() { return KVS_LOGGED_NOTIMPL("IKvNativeGate", "RemoveMessageFilter"); }
  // 68: S_OK when the host object is a proxy, S_FALSE when not.
  virtual HRESULT IsProxy(const kvsWorkID& /*id*/) { return E_NOTIMPL; }
  // 69-71
  virtual HRESULT _slot69() { return E_NOTIMPL; }
  virtual HRESULT _slot70() { return E_NOTIMPL; }
  virtual HRESULT _slot71() { return E_NOTIMPL; }
  // 72: binds a platform class id to a new host class (name prefix optional).
  virtual HRESULT registerDatabaseClass(REFIID /*iid*/, const WCHAR* /*stDatabaseClassName*/,
                                        const WCHAR* /*stPrefix*/) {
    return E_NOTIMPL;
  }
  // 73: rebuilds the host's class hierarchy.
  virtual HRESULT RebuildClassHierarchy() { return E_NOTIMPL; }
  // 74: the default makes geometry null.
  virtual HRESULT _slot74(const kvsWorkID& /*id*/, KvsEntityGeometry& geometry) {
    geometry.setNull();
    return E_NOTIMPL;
  }
  // 75: the default invalidates block.
  virtual HRESULT _slot75(const kvsWorkID& /*id*/, kvsBoundBlock& block) {
    block.invalidate();
    return E_NOTIMPL;
  }
  // 76: a new multiline text in a document's space (document optional: the current one). Alignments:
  // horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom.
  virtual HRESULT CreateMText(kvsWorkID& /*id*/, const WCHAR* /*text*/, const KvGePoint3d& /*location*/,
                              const KvGeVector3d& /*direction*/, double /*height*/, std::int32_t /*horizontal*/,
                              std::int32_t /*vertical*/, double /*width*/, IKvDocument* /*document*/) {
    return E_NOTIMPL;
  }
  // 77: prints a message on the host's command line.
  virtual HRESULT Message(const WCHAR* /*text*/) { return KVS_LOGGED_NOTIMPL("IKvNativeGate", "Message"); }
  // 78: S_OK when the object is of one of the platform classes (owner optional).
  virtual HRESULT QuikKindOf(const kvsWorkID& /*id*/, const KvsArray<GUID>& /*classIds*/,
                             const kvsWorkID* /*ownerId*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "QuikKindOf");
  }
  // 79: a new 2D constraints manager of a scope (plane optional); null by default.
  virtual IKvs2dConstraintsManager* Get2dConstraintsManager(const kvsWorkID& /*scopeId*/, const KvGePlane* /*plane*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "Get2dConstraintsManager");
    return nullptr;
  }
  // 80: the entity monitor now running; null by default.
  virtual IEntityMonitor* getActiveEntityMonitor() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "getActiveEntityMonitor");
    return nullptr;
  }
  // 81: the fragments of a multiline text (and its field code, when fieldCode is given).
  virtual HRESULT GetMTextFragments(const kvsWorkID& /*id*/, KvsArray<kvsMTextFragment>& /*fragments*/,
                                    KvsStringW* /*fieldCode*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetMTextFragments");
  }
  // 82: the length of a text written with a fragment's style; -1.0 by default.
  virtual double GetMTextFragmentTextLength(const kvsMTextFragment& /*fragment*/, const WCHAR* /*text*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetMTextFragmentTextLength");
    return -1.0;
  }
  // 83, 84
  virtual HRESULT _slot83() { return E_NOTIMPL; }
  virtual HRESULT _slot84() { return E_NOTIMPL; }
  // 85: the host's theme, or null when it has none (the default).
  virtual IKvTheme* GetTheme() { return nullptr; }
  // 86
  virtual bool _slot86() { return false; }
  // 87: the platform class id of an object's host class (owner optional); the zero id by default.
  virtual GUID QueryObjectClassID(const kvsWorkID& /*id*/, const kvsWorkID* /*ownerId*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "QueryObjectClassID");
    return GUID_NULL;
  }
  // 88
  virtual HRESULT Get3dPartList(const kvsWorkID& /*id*/, KvsArray<kvsWorkID>& /*parts*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "Get3dPartList");
  }
  // 89: the second form; the null id by default.
  virtual kvsWorkID QueryObjectClassID(const kvsWorkID& /*id*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "QueryObjectClassID");
    return kvsWorkID();
  }
  // 90
  virtual HRESULT SubHandOverTo(const kvsWorkID& /*from*/, const kvsWorkID& /*to*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "SubHandOverTo");
  }
  // 91: 0 by default.
  virtual BOOL isExternalEditorEctive() {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "isExternalEditorEctive");
    return 0;
  }
  // 92: whether an object may be edited in the current long transaction; true by default.
  virtual bool isInWorkingSet(const kvsWorkID& /*id*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "isInWorkingSet");
    return true;
  }
  // 93, 94
  virtual HRESULT SetVisiblilityByIsolation(const kvsWorkID& /*id*/, bool /*visible*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "SetVisiblilityByIsolation");
  }
  virtual HRESULT GetVisiblilityByIsolation(const kvsWorkID& /*id*/, bool& /*visible*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetVisiblilityByIsolation");
  }
  // 95: the work ids of the host dimensions read from files.
  virtual HRESULT GetReadDimIDs(KvsArray<kvsWorkID>& /*ids*/) {
    return KVS_LOGGED_NOTIMPL("IKvNativeGate", "GetReadDimIDs");
  }
  // 96: forgets them.
  virtual HRESULT ClearReadDimIDs() { return KVS_LOGGED_NOTIMPL("IKvNativeGate", "ClearReadDimIDs"); }
  // 97: null by default.
  virtual IKvs2dConstraintsManager* Get2dConstraintsManager3(const kvsWorkID& /*scopeId*/,
                                                             const KvGePlane* /*plane*/) {
    KVS_LOGGED_NOTIMPL("IKvNativeGate", "Get2dConstraintsManager3");
    return nullptr;
  }

 protected:
  IKvNativeGate() = default;
  IKvNativeGate(const IKvNativeGate&) = default;
  IKvNativeGate& operator=(const IKvNativeGate&) = default;
  ~IKvNativeGate() = default;
};
