// Sample platform content for tests: the registry of sample classes, TestShape and its class ids, and
// the interim database entity the entity factory makes. Never included by the system's own code.
//
// TestShape is a platform entity: the object manager makes its database object through the factory of
// CLSID_CKvDbEntityFactory (tests register createTestDbEntity there), then its sink through the
// registry's sink factory. TestFormat, a drawing format, is its own entity and has its own factory.
// Later sample classes are added to sampleRegistry() in Samples.cpp.
#pragma once

#include <KvxCtl/KvxCtl.h>
#include <IKvDocuments.h>
#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvs::testing {

// TestShape's class, and the two platform classes it also stands for.
inline constexpr CLSID CLSID_TestShape = {0x00000001, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
inline constexpr CLSID CLSID_TestShapeGroup16 = KvsPlatformGuid(0x0000001B, KVS_GUID_GROUP_0016);
inline constexpr CLSID CLSID_TestShapeGeomObject = IID_IKvGeomObject;
// The platform's drawing format class, which TestFormat stands for.
inline constexpr CLSID CLSID_TestFormat = KvsPlatformGuid(0xF000001C, KVS_GUID_GROUP_0004);
// TestGeometry's class: a plain geometry object (a gate-bound sample, beside the gate's tests).
inline constexpr CLSID CLSID_TestGeometry = {0x00000003, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
// The platform dimension's class: its database object is the gate's dimension adapter (made by the
// factory registered for this id), its sink a TestDimension.
inline constexpr CLSID CLSID_TestDimension = CLSID_KvDbDimensionFactory;
// The dimension kind interfaces a platform dimension answers: {0000000N-0006-AAAA-AAAA-050B00000000}.
constexpr IID KvsDimensionKind(std::uint32_t number) { return KvsPlatformGuid(number, KVS_GUID_GROUP_0006); }

// What the interim database entity answers. An HRESULT slot answers its entry in results (keyed by the
// slot's name, as "erase" or "setLayer"), E_NOTIMPL when it has none; the value slots answer the fields.
struct TestDbEntityAnswers {
  std::map<std::string, HRESULT> results;
  kvsWorkID owner;
  KvsStringW layer = KvsStringW(u"0");
  DWORD color = 0xFF000000;  // by style
  std::int32_t linetype = 0;
  KvsStringW linetypeName;
  double linetypeScale = 1.0;
  std::int32_t lineWeight = -3;  // by style
  double scale = 1.0;
  double dimScale = 1.0;
  double visibility = 1.0;
  // getBoundingBox (entity slot 21): with a box set it answers S_OK and the box, unless results holds
  // an answer for "getBoundingBox" (the box is given only when that answer succeeds); without a box,
  // the results entry or E_NOTIMPL.
  std::optional<kvsBoundBlock> boundingBox;
  // getGeometryEx (entity slot 41): appends this list and answers S_OK, unless results holds an answer
  // for "getGeometryEx" (the list is appended only when that answer succeeds).
  kvsGeomEntArray geometry;
};

// The database object of a TestShape until the real entity factory exists: implements the pure slots
// of IKvDbObject and IKvDbEntity (and slot 19, the appended notice) from its answers and keeps every
// other slot's default body. A new object has a fresh work id. Each such slot called is noted in calls,
// by name. Its parent id (setParentID), category bits (setCategory) and pending references
// (addPendingReference) are IKvDbObject's.
class KVS_KVXCTL_API TestDbEntity : public IKvDbEntity {
 public:
  TestDbEntity();
  ~TestDbEntity() override;

  TestDbEntityAnswers answers;
  std::vector<std::string> calls;

  // Objects of this class alive now.
  static int liveCount();

#define KVS_TEST_DB_SLOT(NAME, PARAMS) HRESULT NAME PARAMS override { return Answer(#NAME); }
  KVS_TEST_DB_SLOT(writeEnabled, (DWORD))
  KVS_TEST_DB_SLOT(erase, ())
  KVS_TEST_DB_SLOT(write, (IKvsStream*))
  KVS_TEST_DB_SLOT(read, (IKvsStream*))
  KVS_TEST_DB_SLOT(update, ())
  KVS_TEST_DB_SLOT(getCopy, (MComQIPtr<IKvDbObject, &IID_IKvDbObject>&))
  KVS_TEST_DB_SLOT(AddDependentId, (const kvsWorkID&, bool))
  KVS_TEST_DB_SLOT(RemoveDependentId, (const kvsWorkID&, bool))
  KVS_TEST_DB_SLOT(GetDependentIds, (KvsArray<kvsWorkID>&))
  KVS_TEST_DB_SLOT(removeFromDocument, ())
  KVS_TEST_DB_SLOT(syncEntity, (const kvsWorkID*))
  KVS_TEST_DB_SLOT(setGUID, (const GUID&))
  KVS_TEST_DB_SLOT(getObjectGuid, (kvsWorkID&))
  KVS_TEST_DB_SLOT(getGUID, (GUID&))
  KVS_TEST_DB_SLOT(getHandle, (KvsStringW&))
  KVS_TEST_DB_SLOT(setLayer, (const WCHAR*))
  KVS_TEST_DB_SLOT(setColor, (DWORD))
  KVS_TEST_DB_SLOT(setLinetype, (std::int32_t))
  KVS_TEST_DB_SLOT(setLinetypeName, (const WCHAR*))
  KVS_TEST_DB_SLOT(setLinetypeScale, (double))
  KVS_TEST_DB_SLOT(setLineWeight, (std::int32_t))
  KVS_TEST_DB_SLOT(getHyperlinks, (KvsArray<KvHyperlink>&))
  KVS_TEST_DB_SLOT(setHyperlinks, (const KvsArray<KvHyperlink>&))
  KVS_TEST_DB_SLOT(setScale, (double))
  KVS_TEST_DB_SLOT(setDimScale, (double))
  KVS_TEST_DB_SLOT(getMatrix, (KvGeMatrix3d&))
  KVS_TEST_DB_SLOT(transform, (const KvGeMatrix3d&))
  KVS_TEST_DB_SLOT(getOsnapPoints, (std::int32_t, const KvGePoint3d&, const KvGePoint3d&, KvsArray<KvGePoint3d>&))
  KVS_TEST_DB_SLOT(getContextMenu, (KvsArray<KvsStringW>&))
  KVS_TEST_DB_SLOT(explode, (kvsGeomEntArray&))
  KVS_TEST_DB_SLOT(setVisibility, (std::int32_t))
  KVS_TEST_DB_SLOT(highlight, (bool, DWORD))
  KVS_TEST_DB_SLOT(onHostObjectAppended, ())
#undef KVS_TEST_DB_SLOT

  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override;
  kvsWorkID getOwnerId() override;
  KvsStringW getLayer() override;
  DWORD getColor() override;
  std::int32_t getLinetype() override;
  KvsStringW getLinetypeName() override;
  double getLinetypeScale() override;
  std::int32_t getLineWeight() override;
  double getScale() override;
  double getDimScale() override;
  double getVisibility(const kvsWorkID* view, std::int32_t mode, void* context) override;
  HRESULT getBoundingBox(kvsBoundBlock& box) override;
  // Noted in calls as "getGeometryEx <flags>".
  HRESULT getGeometryEx(kvsGeomEntArray& list, DWORD flags) override;

 private:
  HRESULT Answer(const char* slot);
};

// The entity factory's function: a new TestDbEntity, its reference count 0 (the object manager takes
// the caller's reference).
KVS_KVXCTL_API HRESULT createTestDbEntity(IKvObject** object);

// The entity part of a TestShape: it keeps its owner without a reference (the owner holds it).
class KVS_KVXCTL_API TestShape : public IKvEntity {
 public:
  // The entity part answers the shape's class id.
  const IID* getTypeID() override { return &CLSID_TestShape; }
  IKvDbObject* m_owner = nullptr;
};

// Makes a TestShape for the owner and links both ways (the owner's m_pSink holds it).
KVS_KVXCTL_API HRESULT createTestShapeSink(IKvDbObject* owner, IKvObject** sink);

// A drawing format: a platform object that is its own entity (IKvEntity) on a database object (its
// secondary interface, IKvDbObject). setBox (106) keeps the box; getBasePoint (104) answers the box's
// lower corner on the drawing plane (z 0; the origin before any box); update (6) and erase (1) answer S_OK. Each is journaled to
// "kvxctl.samples": "TestFormat.setBox x,y,z x,y,z" (lower and upper corner), "TestFormat.getBasePoint",
// "TestFormat.update", "TestFormat.erase".
class KVS_KVXCTL_API TestFormat : public IKvEntity, public TestDbEntity {
 public:
  HRESULT setBox(const kvsBoundBlock& box) override;
  HRESULT getBasePoint(KvGePoint3d& point) override;
  HRESULT update() override;
  HRESULT erase() override;
  // IKvEntity's id, then the database object's chain.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The database object's work id and kinds, with IKvEntity's.
  const kvsWorkID& getWorkID() override { return TestDbEntity::getWorkID(); }
  bool isKindOf(REFIID id) override { return id == IID_IKvEntity || TestDbEntity::isKindOf(id); }

  // The box of the last setBox (invalid before any).
  const kvsBoundBlock& box() const { return m_box; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  kvsBoundBlock m_box;
};

// TestFormat's factory: a new format, its reference count 0.
KVS_KVXCTL_API HRESULT createTestFormat(IKvObject** object);

// The sink of a platform dimension: it answers its kind interface (settable; the rotated kind
// {00000001-0006-...} by default) with itself, and keeps its owner without a reference.
class KVS_KVXCTL_API TestDimension : public IKvEntity {
 public:
  IID kind = KvsDimensionKind(1);
  IKvDbObject* m_owner = nullptr;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  bool isKindOf(REFIID id) override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// Makes a TestDimension for the owner and links both ways (the owner's m_pSink holds it).
KVS_KVXCTL_API HRESULT createTestDimensionSink(IKvDbObject* owner, IKvObject** sink);

// A document's parameter object: values by parameter id, settable by tests (setParam); GetParam
// answers them whatever the flags (S_FALSE and an empty value for an id without one). SetDocument
// keeps the document; ApplyTo gives the values to the parameter object of the other document when
// that is a TestDocumentParams (S_OK), else E_FAIL.
class KVS_KVXCTL_API TestDocumentParams : public IKvDocumentParams {
 public:
  TestDocumentParams() { AddInterface(IID_IKvDocumentParams, static_cast<IKvDocumentParams*>(this)); }

  HRESULT SetDocument(IKvDocument* document) override;
  HRESULT GetParam(std::int32_t id, DWORD flags, KVSVariant& value) override;
  HRESULT ApplyTo(IKvDocument* document) override;

  void setParam(std::int32_t id, const KVSVariant& value) { m_values[id] = value; }
  // Parameter 1034, the hidden layers: a string list (code 7) of layer names.
  void setHiddenLayers(const std::vector<std::u16string>& names);
  void removeParam(std::int32_t id) { m_values.erase(id); }
  // The document of the last SetDocument (null before any).
  IKvDocument* document() const { return m_document; }
  // The flags of the last GetParam (0 before any).
  DWORD lastFlags() const { return m_lastFlags; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  std::map<std::int32_t, KVSVariant> m_values;
  IKvDocument* m_document = nullptr;
  DWORD m_lastFlags = 0;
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
};

// The sample classes, TestShape first.
KVS_KVXCTL_API const std::vector<SampleClass>& sampleRegistry();

// Marks every sample class with a sink factory as a platform entity of KvTyp's object manager, and
// registers the factory of every other one, for the current test.
KVS_KVXCTL_API void registerSamples();

}  // namespace kvs::testing
