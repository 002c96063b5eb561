// Sample platform content for tests: the registry of sample classes, TestShape and its class ids, and
// the database part of the samples that are their own entity. Never included by the system's own code.
//
// TestShape is a platform entity: the object manager makes its database object through the factory of
// CLSID_CKvDbEntityFactory (the gate's CKvDbEntity once the gate registers its factories; a test of
// this library registers a small database entity of its own), then its sink through the registry's
// sink factory. TestFormat, a drawing format, is its own entity and has its own factory.
// Later sample classes are added to sampleRegistry() in Samples.cpp.
#pragma once

#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <KvxCtl/Testing/GripSamples.h>
#include <IKvDisplayedObject.h>
#include <IKvDocumentParamWriter.h>
#include <IKvDocuments.h>
#include <IKvEntities.h>
#include <IKvFeatures.h>
#include <IKvGeomObject.h>
#include <IKvGeometry.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypDimension.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/KvTypIndexedTexts.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvs::testing {

// TestShape's class, and the two platform classes it also stands for.
inline constexpr CLSID CLSID_TestShape = {0x00000001, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
inline constexpr CLSID CLSID_TestShapeGroup16 = KvsPlatformGuid(0x0000001B, KVS_GUID_GROUP_0016);
inline constexpr CLSID CLSID_TestShapeGeomObject = IID_IKvGeomObject;
// The legacy sample's class (a platform entity whose sink is a TestShape answering this id) and the
// class of its database object (the gate-bound TestLegacyShape, beside the gate's tests).
inline constexpr CLSID CLSID_TestLegacyShape = {0x00000004, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
inline constexpr CLSID CLSID_TestLegacyShapeDb = {0x00000005, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
// The platform's drawing format class, which TestFormat stands for.
inline constexpr CLSID CLSID_TestFormat = KvsPlatformGuid(0xF000001C, KVS_GUID_GROUP_0004);
// TestGeometry's class: a plain geometry object (a gate-bound sample, beside the gate's tests).
inline constexpr CLSID CLSID_TestGeometry = {0x00000003, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
// The platform dimension's class: its database object is the gate's dimension adapter (made by the
// factory registered for this id), its sink a TestDimension.
inline constexpr CLSID CLSID_TestDimension = CLSID_KvDbDimensionFactory;

// The object answers of a sample without document, owner or dependents and with nothing to sync, over
// the platform object base given (the object or the entity prototype); made on KT's heap.
template <class Base>
class SampleObjectBase : public Base {
 public:
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT RemoveDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>& ids) override {
    ids.RemoveAll();
    return S_FALSE;
  }
  HRESULT syncEntity(const kvsWorkID*) override { return S_FALSE; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The database part of the samples that are their own platform entity (TestFormat, the adding
// samples): the entity base with its pure getters answered from its own state. The common properties
// answer the property cache the base's setters fill (layer empty, colour 0xFF000000 by style, linetype
// 0, linetype scale 1.0, lineweight -3 by style until set), the visibility the base's setting (1.0 until
// set), the hyperlinks the stored array; no document, owner or dependents. The appended notice
// (onHostObjectAppended) is noted in calls and answers S_OK.
class KVS_KVXCTL_API SampleDbEntity : public SampleObjectBase<CDbEntityPrototype> {
 public:
  std::vector<std::string> calls;

  KvsStringW getLayer() override;
  DWORD getColor() override;
  std::int32_t getLinetype() override;
  KvsStringW getLinetypeName() override;
  double getLinetypeScale() override;
  std::int32_t getLineWeight() override;
  HRESULT getHyperlinks(KvsArray<KvHyperlink>& hyperlinks) override {
    hyperlinks = m_hyperlinks;
    return S_OK;
  }
  double getVisibility(const kvsWorkID*, std::int32_t, void*) override {
    return m_visibility < 0 ? 1.0 : static_cast<double>(m_visibility);
  }
  HRESULT onHostObjectAppended() override {
    calls.emplace_back("onHostObjectAppended");
    return S_OK;
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The entity part of a TestShape (an IKvCdEntity, so bit 0x1 of its kind word is set). Its owner is
// IKvEntity's (held without a reference). What the database entity reads from it is settable:
// - the kind word, through entityFlags() (0x2, 0x4, 0x200, 0x400 are the bits the entity reacts to);
// - its own bounding box (slot 12): box when set (S_OK), otherwise E_NOTIMPL with the box untouched;
// - its placement matrix (slot 11): placement when set (S_OK), otherwise the identity and E_NOTIMPL;
// - its lists: the current list covering(), the second list m_coveringItems and the cached list
//   m_2dOriginalCache;
// - its style code (slot 33): styleCode when set, otherwise the shared body's (the owner's style number);
// - the mask outlines: m_coveringItems with KVS_CD_MASK_OUTLINES in m_cdFlags;
// - the second list (slot 44): secondList appended, secondAnswer answered;
// - the answer to an extra geometry object (slot 59): extraAnswer;
// - the viewport geometry (slot 3): viewportTransform and viewportGeometry given when viewportAnswer is
//   0, viewportAnswer answered;
// - explode into platform objects (slot 13): explodeObjects appended (one reference each for the
//   caller) when explodeAnswer is 0, explodeAnswer answered;
// - match (slot 9): answers S_OK.
// - its curve (slots 61, 62): getCurveItem answers curveAnswer, and when that is not negative fills
//   the item with curveItem and the properties asked for with curveProperties; setCurveItem is
//   journaled "TestShape.setCurveItem <item kind>" and counted in curveSets, answers the status of the
//   fault point "kvxctl.setCurveItem" when it fires, else setCurveAnswer, and keeps the item and the
//   properties (emptied when none are given) when it answers 0. The curve is not written to the stream.
// - its class id (getTypeID): classId, CLSID_TestShape unless a test sets another (a shape made under
//   CLSID_TestShapeGroup16 or CLSID_TestShapeGeomObject still answers CLSID_TestShape);
// - its features (IKvFeatures): the array features, featuresAnswer answered (S_OK);
// - its display (IKvDisplayedObject): the entries displayList (S_OK), and per entry id the list of
//   entryGeometry appended (S_OK; an id without one S_FALSE), journaled "TestShape.GetEntryGeometry <id>";
// - its bounding box, which the gate's entity answers from: box above;
// - its properties "Width" (real, 1.0), "Tag" (string, empty) and "Origin" (point, the origin): listed,
//   read and set with the persistent property flag KVS_SAMPLE_PROPERTY_FLAGS (0x2000) only; the
//   database entity's property source answers them (CDbEntityPrototype asks its entity part first);
// - its data in the stream (slots 4, 5): a version block 1.0 with Width, Tag, Origin, the current list,
//   whether a placement follows and the placement; read takes the block over whole or not at all.
// Journaled to "kvxctl.samples": "TestShape.getSecondGeometry", "TestShape.takeExtraGeometry",
// "TestShape.getViewportGeometry <viewport id> <x,y,z view direction> <number> <has viewport> <scale>",
// "TestShape.explodeToObjects", "TestShape.matchProperties <flags 0x%X>".
// - its grips (KvGripSource, the entity base's slots 35 and 36): each request makes a new TestGrip per
//   recipe of gripRecipes (the caller owns them) and answers gripsAnswer; a move keeps its grips' recipe names,
//   offset and flags in gripMoves, journals "TestShape.moveGripData <names> <offset> <flags>" and
//   answers moveGripsAnswer.
// - its texts by index (IKvIndexedTexts): the text of the last text item of its current list whose
//   property 256 is the index; E_INVALIDARG, the text untouched, for an index no text item carries.
// Every other slot keeps the shared bodies of IKvEntity and IKvCdEntity.
class KVS_KVXCTL_API TestShape : public IKvCdEntity,
                                 public IKvFeatures,
                                 public IKvDisplayedObject,
                                 public IKvIndexedTexts,
                                 public KvGripSource {
 public:
  std::vector<TestGripRecipe> gripRecipes;
  HRESULT gripsAnswer = S_OK;
  HRESULT moveGripsAnswer = S_OK;
  struct GripMove {
    std::vector<std::string> names;
    KvGeVector3d offset;
    std::int32_t flags = 0;
  };
  std::vector<GripMove> gripMoves;
  HRESULT getGripData(KvsArray<KvGripData*>& grips, double viewUnitSize, std::int32_t gripSize,
                      const KvGeVector3d& viewDirection, std::int32_t flags) override;
  HRESULT moveGripData(const KvsArray<KvGripData*>& grips, const KvGeVector3d& offset,
                       std::int32_t flags) override;

  CLSID classId = CLSID_TestShape;
  KvsArray<KvsFeature> features;
  HRESULT featuresAnswer = S_OK;
  KvsArray<KvsDisplayEntry> displayList;
  std::map<std::int32_t, kvsGeomEntArray> entryGeometry;
  double width = 1.0;
  KvsStringW tag;
  KvGePoint3d origin;
  std::optional<kvsBoundBlock> box;
  std::optional<KvGeMatrix3d> placement;
  // The answer of getMatrix in place of S_OK (with placement) or E_NOTIMPL (without).
  std::optional<HRESULT> placementAnswer;
  std::optional<std::int32_t> styleCode;
  kvsGeomEntArray secondList;
  HRESULT secondAnswer = S_OK;
  HRESULT extraAnswer = E_NOTIMPL;
  KvGeMatrix3d viewportTransform;
  kvsGeomEntArray viewportGeometry;
  HRESULT viewportAnswer = 0;
  std::vector<MObjPtr<IKvDbObject>> explodeObjects;
  HRESULT explodeAnswer = E_NOTIMPL;
  KvsEntityGeometry curveItem;
  KvGeomExtendedPropArray curveProperties;
  HRESULT curveAnswer = S_OK;
  HRESULT setCurveAnswer = S_OK;
  int curveSets = 0;

  std::int32_t styleNumber() override { return styleCode ? *styleCode : IKvCdEntity::styleNumber(); }

  HRESULT getBoundingBox(kvsBoundBlock& answer) override;
  HRESULT getMatrix(KvGeMatrix3d& matrix) override;
  HRESULT getViewportGeometry(KvViewportDrawRecord& record) override;
  HRESULT matchProperties(IKvEntity* source, DWORD flags) override;
  HRESULT getCurveItem(KvsEntityGeometry& item, KvGeomExtendedPropArray* properties) override;
  HRESULT setCurveItem(const KvsEntityGeometry& item, const KvGeomExtendedPropArray* properties) override;

  // As a hovered object (IKvDisplayedObject): whether it keeps its display after an input pass, its
  // input fields (S_OK), and the key operation, which keeps each character and window it got and
  // answers keyAnswer with keyIds and keyEntities.
  bool keepsDisplay = false;
  KvsArray<KvsDisplayField> inputFields;
  std::int32_t keyAnswer = -1;
  KvsArray<kvsWorkID> keyIds;
  std::vector<EM_Entity> keyEntities;
  std::u16string keysTaken;
  HWND keyWindow = nullptr;
  bool KeepsDisplay() override { return keepsDisplay; }
  HRESULT GetInputFields(KvsArray<KvsDisplayField>& fields) override {
    fields = inputFields;
    return S_OK;
  }
  std::int32_t OnInputKey(WCHAR character, HWND mainWindow, KvsArray<kvsWorkID>& ids,
                          std::vector<EM_Entity>& entities) override {
    keysTaken += character;
    keyWindow = mainWindow;
    ids = keyIds;
    entities = keyEntities;
    return keyAnswer;
  }
  HRESULT explodeToObjects(KvsArray<IKvDbObject*>& objects) override;
  HRESULT getSecondGeometry(kvsGeomEntArray& list) override;
  HRESULT takeExtraGeometry(IKvObject* extra) override;
  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;
  // Without KVS_SAMPLE_PROPERTY_FLAGS: E_NOTIMPL (names emptied). A name the shape lacks: E_INVALIDARG.
  // setProperty converts the value to the property's type (a point needs a point: E_INVALIDARG).
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  // The entity part answers the shape's class id.
  const IID* getTypeID() override { return &classId; }

  HRESULT GetTextByIndex(std::int32_t index, KvsStringW& text) override;

  HRESULT GetFeatures(KvsArray<KvsFeature>& answer) override;
  HRESULT GetDisplayList(KvsArray<KvsDisplayEntry>& entries) override;
  HRESULT GetEntryGeometry(std::int32_t entryId, kvsGeomEntArray& list) override;
  // The features', the display's, the indexed texts' and the curve's ids answer those parts; any other
  // id goes to the entity's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The property family the persistent records list, read and set.
inline constexpr DWORD KVS_SAMPLE_PROPERTY_FLAGS = 0x2000;

// The TestShape a platform object carries (its database part's m_pSink); null for any other object.
KVS_KVXCTL_API TestShape* testShapeOf(IKvObject* object);

// Makes a TestShape for the owner and links both ways (the owner's m_pSink holds it).
KVS_KVXCTL_API HRESULT createTestShapeSink(IKvDbObject* owner, IKvObject** sink);

// TestMeshBody's class: a mesh-based 3D platform entity (class flag KVS_CLASS_FLAG_MESH_BASED).
inline constexpr CLSID CLSID_TestMeshBody = {0x00000006, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

// A mesh-based 3D body: a TestShape (classId CLSID_TestMeshBody) that also answers IKv3dMeshBased with
// its mesh (S_OK; E_FAIL while the mesh has no vertices) and, per graphics marker, the geometry set in
// subentGeometry (S_OK; E_FAIL and the null item for a marker without one). Its geometry lists stay
// TestShape's (empty until set).
class KVS_KVXCTL_API TestMeshBody : public TestShape, public IKv3dMeshBased {
 public:
  TestMeshBody() { classId = CLSID_TestMeshBody; }
  kvsMesh mesh;
  std::map<std::int64_t, KvsEntityGeometry> subentGeometry;

  HRESULT Get3dMesh(kvsMesh& answer) override;
  HRESULT GetSubentGeometry(std::int64_t marker, KvsEntityGeometry& geometry) override;
  // IID_IKv3dMeshBased answers the mesh part, any other id TestShape's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The TestMeshBody a platform object carries; null for any other object.
KVS_KVXCTL_API TestMeshBody* testMeshBodyOf(IKvObject* object);
// Makes a TestMeshBody for the owner and links both ways.
KVS_KVXCTL_API HRESULT createTestMeshBodySink(IKvDbObject* owner, IKvObject** sink);

// TestExtraGeometry's class is the platform's extra geometry class. The object fills one item: a line
// (0,0,0)-(1,0,0) whose property 256 (its element key) is 1. It is also the platform's geometry object
// (IKvGeomObject): flag word flags (0), no clone-along ids, and the builder: a segment becomes a line
// item, a polyline (at least two points, else E_INVALIDARG) a polyline item, a circle (radius above 0
// and a non-zero normal, else E_INVALIDARG) a full circular arc item; each item takes the colour word
// given, and the built list is kept in add order until cleared.
class KVS_KVXCTL_API TestExtraGeometry : public IKvExtraGeometry, public IKvGeomObject {
 public:
  DWORD flags = 0;

  HRESULT fillGeometry(kvsGeomEntArray& list) override;
  const IID* getTypeID() override { return &CLSID_KvExtraGeometry; }

  DWORD GetFlags() override { return flags; }
  HRESULT GetCloneAlongIds(KvsArray<kvsWorkID>& /*ids*/) override { return S_OK; }
  HRESULT AddSegment(const KvGePoint3d& start, const KvGePoint3d& end, DWORD color) override;
  HRESULT AddPolyline(const KvsArray<KvGePoint3d>& points, bool closed, DWORD color) override;
  HRESULT AddCircle(const KvGePoint3d& center, const KvGeVector3d& normal, double radius,
                    DWORD color) override;
  HRESULT GetGeometry(kvsGeomEntArray& list) override;
  HRESULT ClearGeometry() override;
  // The geometry object's id answers that part, any other the extra geometry's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const kvsGeomEntArray& built() const { return m_built; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  kvsGeomEntArray m_built;
};

// TestExtraGeometry's factory: a new object, its reference count 0.
KVS_KVXCTL_API HRESULT createTestExtraGeometry(IKvObject** object);

// A drawing format: a platform object that is its own entity (IKvEntity) on a sample database entity
// (its secondary interface, IKvDbObject). setBox (106) keeps the box; getBasePoint (104) answers the box's
// lower corner on the drawing plane (z 0; the origin before any box); update (6) and erase (1) answer S_OK. Each is journaled to
// "kvxctl.samples": "TestFormat.setBox x,y,z x,y,z" (lower and upper corner), "TestFormat.getBasePoint",
// "TestFormat.update", "TestFormat.erase".
class KVS_KVXCTL_API TestFormat : public IKvEntity, public SampleDbEntity {
 public:
  HRESULT setBox(const kvsBoundBlock& box) override;
  HRESULT getBasePoint(KvGePoint3d& point) override;
  HRESULT update() override;
  HRESULT erase() override;
  // IKvEntity's id, then the database object's chain.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The database object's work id and kinds, with IKvEntity's.
  const kvsWorkID& getWorkID() override { return SampleDbEntity::getWorkID(); }
  bool isKindOf(REFIID id) override { return id == IID_IKvEntity || SampleDbEntity::isKindOf(id); }
  HRESULT _onResetGrpPtrs() override { return SampleDbEntity::_onResetGrpPtrs(); }
  HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag) override {
    return SampleDbEntity::_onAppendGrpObjPtrs(objPtrMap, flag);
  }

  // The box of the last setBox (invalid before any).
  const kvsBoundBlock& box() const { return m_box; }
  // A frame's bounds are its box: S_OK, or E_FAIL (box untouched) before any setBox.
  HRESULT getBoundingBox(kvsBoundBlock& box) override;
  // The document the format lies in: the object manager's object of the work id setDocument gave
  // (none before).
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override;
  void setDocument(const kvsWorkID& documentId) { m_documentWorkId = documentId; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  kvsBoundBlock m_box;
  kvsWorkID m_documentWorkId;
};

// TestFormat's factory: a new format, its reference count 0.
KVS_KVXCTL_API HRESULT createTestFormat(IKvObject** object);

// A document's parameter object: values by parameter id, settable by tests (setParam); GetParam
// answers them whatever the flags (S_FALSE and an empty value for an id without one). SetDocument
// keeps the document; ApplyTo gives the values to the parameter object of the other document when
// that is a TestDocumentParams (S_OK), else E_FAIL.
class KVS_KVXCTL_API TestDocumentParams : public IKvDocumentParams, public IKvDocumentParamWriter {
 public:
  TestDocumentParams() { AddInterface(IID_IKvDocumentParams, static_cast<IKvDocumentParams*>(this)); }

  HRESULT SetDocument(IKvDocument* document) override;
  HRESULT GetParam(std::int32_t id, DWORD flags, KVSVariant& value) override;
  // The writer part (IKvDocumentParamWriter.h): stores the value (GetParam answers it) and keeps the
  // mask: S_OK.
  HRESULT SetParam(std::int32_t id, const KVSVariant& value, DWORD mask) override;
  HRESULT ApplyTo(IKvDocument* document) override;
  // The definition set for the name (setLayerDefinition, names compared without case), 0; S_FALSE with
  // definition unchanged for a name without one. Each call runs onLayerDefinition first (when set).
  HRESULT GetLayerDefinition(const WCHAR* name, KvsLayerDefinition& definition) override;

  void setLayerDefinition(const std::u16string& name, const KvsLayerDefinition& definition);

  // The options window: a child of parent that journals what it is sent to "kvxctl.options"
  // ("WM_SIZE <width> <height>", "WM_COMMAND <id>", "WM_HELP <record size>", "Apply" for 0x808) and
  // "Show <0|1>" when shown or hidden. S_OK with the window; E_FAIL and no window while refused, for a
  // null parent or while one is open.
  HRESULT CreateOptionsWindow(HWND parent, HWND* window) override;
  // Destroys the window (journaled "Close"): S_OK; S_FALSE when none is open.
  HRESULT CloseOptionsWindow() override;
  HWND optionsWindow() const { return m_optionsWindow; }
  void setOptionsWindowRefused(bool refused) { m_optionsRefused = refused; }
  // The window tells its parent of a change (message 0x809); the parent's answer, 0 without a window.
  LRESULT notifyOptionsChanged();
  ~TestDocumentParams() override;

  // Runs inside GetLayerDefinition with the name asked for, so a test sees the caller's state then.
  std::function<void(const std::u16string&)> onLayerDefinition;

  void setParam(std::int32_t id, const KVSVariant& value) { m_values[id] = value; }
  // Parameter 1034, the hidden layers: a string list (code 7) of layer names.
  void setHiddenLayers(const std::vector<std::u16string>& names);
  void removeParam(std::int32_t id) { m_values.erase(id); }
  // The document of the last SetDocument (null before any).
  IKvDocument* document() const { return m_document; }
  // The flags of the last GetParam (0 before any).
  DWORD lastFlags() const { return m_lastFlags; }
  // The mask of the last SetParam (0 before any).
  DWORD lastSetMask() const { return m_lastSetMask; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  std::map<std::int32_t, KVSVariant> m_values;
  std::map<std::u16string, KvsLayerDefinition> m_layers;  // keys in lower case
  IKvDocument* m_document = nullptr;
  DWORD m_lastFlags = 0;
  DWORD m_lastSetMask = 0;
  HWND m_optionsWindow = nullptr;
  bool m_optionsRefused = false;
};

// TestDocumentParams' factory: a new object, its reference count 0.
KVS_KVXCTL_API HRESULT createTestDocumentParams(IKvObject** object);
// The TestDocumentParams a document's parameter object is (its params()); null when the document is
// null or has another kind of parameter object.
KVS_KVXCTL_API TestDocumentParams* testDocumentParams(IKvDocument* document);

// One class of the sample registry, under each of its class ids: a platform entity whose sink the sink
// factory makes (its database object from the factory of dbFactory, the entity factory when null), or
// (with a factory) an object the object manager makes with that factory.
struct SampleClass {
  const char* name;
  std::vector<CLSID> classIds;
  kvs::testing::kvtyp::KvSinkFactory sink;
  KvObjectFactory factory = nullptr;
  const CLSID* dbFactory = nullptr;
  DWORD classFlags = 0;  // the object manager's class flag word for each of the class ids
};

// The sample classes, TestShape first.
KVS_KVXCTL_API const std::vector<SampleClass>& sampleRegistry();

// Marks every sample class with a sink factory as a platform entity of KvTyp's object manager, and
// registers the factory of every other one, for the current test; sets the class flag words.
KVS_KVXCTL_API void registerSamples();

}  // namespace kvs::testing
