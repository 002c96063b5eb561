// The sample registry: TestShape made through KvTyp's object manager under each of its class ids, its
// properties and stream data; the platform object base's scripted write and read.
#include <CKvDbObject.h>
#include <IKvGeometry.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::SampleDbEntity;
using kvs::testing::TestShape;

// The entity factory's object in this library's tests (the gate's own class cannot be seen here): the
// samples' database entity answering slot 41 with a settable list, noting each call.
class ListEntity : public SampleDbEntity {
 public:
  ListEntity() { ++live; }
  ~ListEntity() override { --live; }
  kvsGeomEntArray geometry;
  HRESULT geometryAnswer = S_OK;
  HRESULT getGeometryEx(kvsGeomEntArray& list, DWORD flags) override {
    calls.push_back("getGeometryEx " + std::to_string(flags));
    if (SUCCEEDED(geometryAnswer))
      for (int i = 0; i < geometry.GetSize(); ++i) list.Add(geometry[i]);
    return geometryAnswer;
  }
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
  static inline int live = 0;
};

HRESULT CreateListEntity(IKvObject** object) {
  *object = static_cast<IKvDbEntity*>(new ListEntity);
  return S_OK;
}

void RegisterListEntity(const CLSID& classId = CLSID_CKvDbEntityFactory) {
  ASSERT_EQ(gpKvObjManager->RegisterFactory(classId, &CreateListEntity, nullptr, -1, 0, 0), S_OK);
}

TEST(Samples, TestShapeComesFromTheEntityFactoryWithItsSinkLinked) {
  kvs::testing::registerSamples();
  RegisterListEntity();
  const std::vector<CLSID>& ids = kvs::testing::sampleRegistry().front().classIds;
  ASSERT_EQ(ids.size(), 3u);
  for (const CLSID& classId : ids) {
    IKvObject* object = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(classId, &object), S_OK);
    void* part = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IKvDbEntity, &part), S_OK);
    auto* entity = dynamic_cast<ListEntity*>(static_cast<IKvDbEntity*>(part));
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(entity->getWorkID().isNull());
    TestShape* shape = kvs::testing::testShapeOf(object);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape, entity->m_pSink.p);
    EXPECT_EQ(shape->owner(), static_cast<IKvDbObject*>(entity));
    EXPECT_EQ(*shape->getTypeID(), kvs::testing::CLSID_TestShape);
    EXPECT_EQ(shape->entityFlags(), KVS_ENTITY_CD) << "a geometry-holding entity part, no kind bits yet";
    entity->Release();
    object->Release();
  }
  EXPECT_EQ(ListEntity::live, 0);
  EXPECT_EQ(kvs::testing::testShapeOf(nullptr), nullptr);
}

// What the database entity reads from its TestShape: the kind word, its own box (slot 12) and its
// placement (slot 11) and its style code (slot 33), each unset until a test sets it; the entity base's
// placement (slot 19) is the shape's.
TEST(Samples, TestShapeAnswersItsSettableKindBoxAndPlacement) {
  kvs::testing::registerSamples();
  RegisterListEntity();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
  MObjPtr<IKvObject> held;
  held.Attach(object);
  TestShape* shape = kvs::testing::testShapeOf(object);
  ASSERT_NE(shape, nullptr);
  auto* entity = dynamic_cast<IKvDbEntity*>(object);
  ASSERT_NE(entity, nullptr);

  const kvsBoundBlock untouched(KvGePoint3d(-1, -1, -1), KvGePoint3d(-1, -1, -1));
  kvsBoundBlock box = untouched;
  EXPECT_EQ(shape->getBoundingBox(box), E_NOTIMPL);
  KvGePoint3d low, high;
  box.getMinMaxPoints(low, high);
  EXPECT_EQ(low, KvGePoint3d(-1, -1, -1)) << "no box without an answer";
  shape->box = kvsBoundBlock(KvGePoint3d(4, 5, 0), KvGePoint3d(1, 2, 3));
  ASSERT_EQ(shape->getBoundingBox(box), S_OK);
  box.getMinMaxPoints(low, high);
  EXPECT_EQ(low, KvGePoint3d(1, 2, 0));
  EXPECT_EQ(high, KvGePoint3d(4, 5, 3));

  KvGeMatrix3d matrix = KvGeMatrix3d::translation({9, 9, 9});
  EXPECT_EQ(shape->getMatrix(matrix), E_NOTIMPL);
  EXPECT_TRUE(matrix.isEqualTo(KvGeMatrix3d())) << "the identity without a placement";
  const KvGeMatrix3d placement = KvGeMatrix3d::translation({1, 2, 3});
  shape->placement = placement;
  ASSERT_EQ(shape->getMatrix(matrix), S_OK);
  EXPECT_TRUE(matrix.isEqualTo(placement));
  matrix.setToIdentity();
  ASSERT_EQ(entity->getMatrix(matrix), S_OK);
  EXPECT_TRUE(matrix.isEqualTo(placement)) << "the database entity's placement is the shape's";

  for (const DWORD bits : {KVS_ENTITY_CURVES, KVS_ENTITY_STD_GEOMETRY, KVS_ENTITY_3D | KVS_ENTITY_3D_BOUNDS}) {
    shape->entityFlags() = KVS_ENTITY_CD | bits;
    EXPECT_EQ(shape->entityFlags() & bits, bits);
    EXPECT_EQ(shape->is3d(), (bits & KVS_ENTITY_3D) != 0);
  }

  // The style code is the shared body's (the owner's style number) until a test sets one.
  EXPECT_EQ(shape->styleNumber(), KVS_STYLE_NUMBER_DEFAULT);
  shape->styleCode = 12;
  EXPECT_EQ(shape->styleNumber(), 12);
}

// The drawing format comes from its own factory; its entity part keeps the box and answers the box's
// lower corner as its base point, its edit answers from the script, and every call is journaled.
TEST(Samples, TestFormatIsItsOwnEntity) {
  kvs::testing::registerSamples();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestFormat, &object), S_OK);
  void* part = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvEntity, &part), S_OK);
  auto* entity = static_cast<IKvEntity*>(part);
  void* secondary = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvDbObject, &secondary), S_OK);
  auto* dbObject = static_cast<IKvDbObject*>(secondary);
  EXPECT_FALSE(object->getWorkID().isNull());

  KvGePoint3d base(9, 9, 9);
  EXPECT_EQ(entity->getBasePoint(base), S_OK);
  EXPECT_EQ(base, KvGePoint3d()) << "no box yet";
  EXPECT_EQ(entity->setBox(kvsBoundBlock(KvGePoint3d(4, 5, 3), KvGePoint3d(-1, 2, -3))), S_OK);
  EXPECT_EQ(entity->getBasePoint(base), S_OK);
  EXPECT_EQ(base, KvGePoint3d(-1, 2, 0)) << "on the drawing plane";
  EXPECT_EQ(dbObject->update(), S_OK);
  EXPECT_EQ(dbObject->erase(), S_OK);

  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u""));
  kvs::testing::script().add(kvs::testing::KvxAnswer(2, u""));
  EXPECT_EQ(entity->onEdit(base, KVS_EDIT_PLACE), 0);
  EXPECT_EQ(entity->onEdit(KvGePoint3d(1, 2, 3), 4), 2);

  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestFormat.getBasePoint", "TestFormat.setBox -1,2,-3 4,5,3",
                                      "TestFormat.getBasePoint", "TestFormat.update", "TestFormat.erase"}));
  EXPECT_EQ(kvs::testing::journal("kvxctl.entity").lines(),
            (std::vector<std::string>{"onEdit -1,2,0 0x20000000", "onEdit 1,2,3 0x00000004"}));
  dbObject->Release();
  entity->Release();
  object->Release();
}

// A geometry reference shows the geometry of the object the object manager holds for its id: the
// database entity's list with the caller's flags, moved by the reference's transform. Every failure
// leaves the caller's list as it was.
TEST(Samples, GeometryReferenceFetchesTheHeldEntitysList) {
  kvs::testing::registerSamples();
  RegisterListEntity();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
  auto* entity = dynamic_cast<ListEntity*>(object);
  ASSERT_NE(entity, nullptr);
  entity->geometry.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0))));

  kvsObjGeomRef reference;
  reference.id = object->getWorkID();
  reference.transform.setToTranslation(KvGeVector3d(0, 5, 0));
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGePoint3d(7, 7, 7)));
  EXPECT_EQ(reference.getGeometryEx(list, 2), E_FAIL) << "not held yet";
  ASSERT_EQ(gpKvObjManager->RegisterObject(object), S_OK);
  ASSERT_EQ(reference.getGeometryEx(list, 2), S_OK);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_TRUE(list[1].line().startPoint().isEqualTo(KvGePoint3d(0, 5, 0)));
  EXPECT_TRUE(entity->geometry[0].line().startPoint().isEqualTo(KvGePoint3d(0, 0, 0))) << "the source stays";

  entity->geometryAnswer = E_ACCESSDENIED;
  EXPECT_EQ(reference.getGeometryEx(list, 2), E_ACCESSDENIED);
  kvsObjGeomRef nothing;
  EXPECT_EQ(nothing.getGeometryEx(list, 2), E_FAIL);
  EXPECT_EQ(list.GetSize(), 2);
  EXPECT_EQ(entity->calls, (std::vector<std::string>{"getGeometryEx 2", "getGeometryEx 2"}));
  object->Release();
}

// A geometry reference's geometry is the item of the held entity's list nearest its point, in world
// coordinates (mode 2) or as the entity holds it (mode 1); the answers without an object or a list.
TEST(Samples, GeometryParamTakesTheHeldEntitysNearestItem) {
  kvs::testing::registerSamples();
  RegisterListEntity();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
  auto* entity = dynamic_cast<ListEntity*>(object);
  ASSERT_NE(entity, nullptr);
  KvGeometryParam param;
  param.init(kvsComplexWorkID(object->getWorkID()), KvGePoint3d(), kvsWorkID(), 1);
  param.m_transform.setToTranslation(KvGeVector3d(0, 5, 0));
  KvsEntityGeometry geometry(KvGePoint3d(9, 9, 9));
  EXPECT_EQ(param.getGeometry(KVS_GEOMPARAM_WORLD_COORDINATES, geometry), E_FAIL) << "not held yet";
  EXPECT_TRUE(geometry.isNull());
  ASSERT_EQ(gpKvObjManager->RegisterObject(object), S_OK);
  EXPECT_EQ(param.getGeometry(KVS_GEOMPARAM_WORLD_COORDINATES, geometry), S_FALSE) << "an empty list";

  entity->geometry.Add(KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 0, 1), 2.0)));
  entity->geometry.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0))));
  ASSERT_EQ(param.getGeometry(KVS_GEOMPARAM_WORLD_COORDINATES, geometry), S_OK);
  EXPECT_TRUE(geometry.circarc().center().isEqualTo(KvGePoint3d(1, 5, 0)));
  EXPECT_EQ(geometry.circarc().radius(), 2.0);
  ASSERT_EQ(param.getGeometry(KVS_GEOMPARAM_OBJECT_COORDINATES, geometry), S_OK);
  EXPECT_TRUE(geometry.circarc().center().isEqualTo(KvGePoint3d(1, 0, 0)));
  EXPECT_EQ(param.getGeometry(3, geometry), E_INVALIDARG);
  EXPECT_TRUE(geometry.isNull());
  EXPECT_EQ(entity->calls, (std::vector<std::string>{"getGeometryEx 2", "getGeometryEx 2", "getGeometryEx 1"}));

  // A point 0.25 from the line and 1.44 from the circle takes the line in both modes (the point is taken
  // to object coordinates for mode 1); a second line as near leaves the first of equals.
  entity->geometry.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0.5, 0), KvGePoint3d(1, 0.5, 0))));
  param.m_point = KvGePoint3d(0.5, 5.25, 0);
  for (std::int32_t mode : {KVS_GEOMPARAM_WORLD_COORDINATES, KVS_GEOMPARAM_OBJECT_COORDINATES}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(param.getGeometry(mode, geometry), S_OK);
    ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kLine);
    EXPECT_DOUBLE_EQ(geometry.line().startPoint().y, mode == KVS_GEOMPARAM_WORLD_COORDINATES ? 5.0 : 0.0);
  }
  param.m_point = KvGePoint3d(0.5, 5.4, 0);
  ASSERT_EQ(param.getGeometry(KVS_GEOMPARAM_WORLD_COORDINATES, geometry), S_OK);
  EXPECT_DOUBLE_EQ(geometry.line().startPoint().y, 5.5) << "the nearer of the two lines";
  object->Release();
}

// The platform dimension: its database object comes from the factory registered for its class (the
// gate's dimension adapter; here the test's database entity), its sink answers the settable kind.
TEST(Samples, TestDimensionAnswersItsKind) {
  kvs::testing::registerSamples();
  IKvObject* object = nullptr;
  EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestDimension, &object), E_FAIL) << "no adapter";
  RegisterListEntity(CLSID_KvDbDimensionFactory);
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestDimension, &object), S_OK);
  auto* entity = dynamic_cast<ListEntity*>(object);
  ASSERT_NE(entity, nullptr);
  auto* dimension = dynamic_cast<kvs::testing::TestDimension*>(entity->m_pSink.p);
  ASSERT_NE(dimension, nullptr);
  EXPECT_EQ(dimension->m_owner, static_cast<IKvDbObject*>(entity));
  const IID rotated = kvs::testing::KvsDimensionKind(1);
  const IID ordinate = kvs::testing::KvsDimensionKind(7);
  void* part = nullptr;
  ASSERT_EQ(dimension->QueryInterface(rotated, &part), S_OK);
  static_cast<IKvLinearDimension*>(part)->Release();  // the rotated kind is the linear interface
  dimension->kind = ordinate;
  EXPECT_EQ(dimension->QueryInterface(rotated, &part), E_NOINTERFACE);
  ASSERT_EQ(dimension->QueryInterface(ordinate, &part), S_OK);
  static_cast<IKvObject*>(part)->Release();
  EXPECT_TRUE(dimension->isKindOf(ordinate));
  object->Release();
  EXPECT_EQ(ListEntity::live, 0);
}

// The document parameters: values by id whatever the flags, S_FALSE and empty for an unknown id.
TEST(Samples, TestDocumentParamsAnswerTheirValues) {
  kvs::testing::registerSamples();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvDocumentParams, &object), S_OK);
  void* part = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvDocumentParams, &part), S_OK);
  auto* params = static_cast<IKvDocumentParams*>(part);
  auto* sample = dynamic_cast<kvs::testing::TestDocumentParams*>(params);
  ASSERT_NE(sample, nullptr);
  sample->setParam(3041, KVSVariant(true));
  sample->setParam(2009, KVSVariant(0.75));
  KVSVariant value;
  ASSERT_EQ(params->GetParam(3041, 0x8000, value), S_OK);
  EXPECT_EQ(value.GetType(), KVSVariant::kKvsBool);
  EXPECT_EQ(sample->lastFlags(), 0x8000u);
  ASSERT_EQ(params->GetParam(2009, 0x8000, value), S_OK);
  EXPECT_EQ(value.GetType(), KVSVariant::kKvsReal);
  EXPECT_EQ(params->GetParam(1, 0x8000, value), S_FALSE);
  EXPECT_EQ(value.GetType(), KVSVariant::kKvsEmpty);
  sample->removeParam(3041);
  EXPECT_EQ(params->GetParam(3041, 0x8000, value), S_FALSE);

  // The hidden layers (1034): a string list of names.
  sample->setHiddenLayers({u"Hidden", u"Notes"});
  ASSERT_EQ(params->GetParam(KVS_PARAM_HIDDEN_LAYERS, 0x8000, value), S_OK);
  ASSERT_EQ(value.GetType(), KVSVariant::kKvsStringArray);
  ASSERT_EQ(value.StringArray().GetSize(), 2);
  EXPECT_EQ(value.StringArray()[1], KvsStringW(u"Notes"));

  // Layer definitions by name, without case; an unknown name leaves the record as it was.
  KvsLayerDefinition walls;
  walls.color = 0x0000FF;
  walls.plottable = false;
  sample->setLayerDefinition(u"Walls", walls);
  std::vector<std::u16string> asked;
  sample->onLayerDefinition = [&asked](const std::u16string& name) { asked.push_back(name); };
  KvsLayerDefinition definition;
  EXPECT_EQ(params->GetLayerDefinition(u"WALLS", definition), S_OK);
  EXPECT_EQ(definition.color, 0x0000FFu);
  EXPECT_FALSE(definition.plottable);
  KvsLayerDefinition untouched;
  EXPECT_EQ(params->GetLayerDefinition(u"Doors", untouched), S_FALSE);
  EXPECT_EQ(untouched.color, 0xFFFFFFu);
  EXPECT_EQ(untouched.lineWeight, -5);
  EXPECT_TRUE(untouched.plottable);
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"WALLS", u"Doors"}));
  params->Release();
  object->Release();
}


// The object base's element table (its own copy, else the one shared empty table), its hatch-boundary
// transparency, and the extra geometry sample's one keyed line.
TEST(Samples, ElementTableTransparencyAndExtraGeometry) {
  kvs::testing::registerSamples();
  ListEntity entity;
  entity.AddRef();
  EXPECT_EQ(&entity.elementTable(), &KvEmptyElementTable());
  KvsArray<KvElementOverride> table;
  KvElementOverride record;
  record.key = 7;
  record.visible = 0;
  table.Add(record);
  entity.setElementTable(table);
  ASSERT_EQ(entity.elementTable().GetSize(), 1);
  EXPECT_EQ(entity.elementTable()[0].key, 7);
  EXPECT_EQ(KvEmptyElementTable().GetSize(), 0);
  entity.removeElementTable();
  EXPECT_EQ(&entity.elementTable(), &KvEmptyElementTable());

  EXPECT_FALSE(KvIsTransparentForHatchBoundary(&entity));
  entity.m_transparentForHatchBoundary = true;
  EXPECT_TRUE(KvIsTransparentForHatchBoundary(&entity));
  EXPECT_FALSE(KvIsTransparentForHatchBoundary(nullptr));

  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvExtraGeometry, &made), S_OK);
  void* part = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IKvExtraGeometry, &part), S_OK);
  kvsGeomEntArray list;
  EXPECT_EQ(static_cast<IKvExtraGeometry*>(part)->fillGeometry(list), S_OK);
  ASSERT_EQ(list.GetSize(), 1);
  std::int32_t key = 0;
  EXPECT_TRUE(list[0].getIProperty(256, key));
  EXPECT_EQ(key, 1);
  EXPECT_EQ(list[0].geometryType(), KvsEntityGeometry::kLine);
  static_cast<IKvExtraGeometry*>(part)->Release();
  made->Release();
}


// A TestShape made through the object manager over the samples' database entity, held.
struct ShapeFixture {
  MObjPtr<IKvObject> object;
  ListEntity* entity = nullptr;
  TestShape* shape = nullptr;
  ShapeFixture() {
    kvs::testing::registerSamples();
    if (!kvs::testing::kvtyp::objManager().hasFactory(CLSID_CKvDbEntityFactory)) RegisterListEntity();
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
    object.Attach(made);
    entity = dynamic_cast<ListEntity*>(made);
    shape = kvs::testing::testShapeOf(made);
  }
};

std::vector<BYTE> StreamBytes(IKvsStream* stream) {
  const BYTE* data = stream->getStreamData(0);
  return data ? std::vector<BYTE>(data, data + stream->getStreamDataSize(0)) : std::vector<BYTE>();
}

KvsStreamPtr StreamOf(const std::vector<BYTE>& bytes, std::size_t kept) {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(stream->setStreamRawData(bytes.data(), static_cast<DWORD>(kept)), S_OK);
  return stream;
}

// Width, Tag and Origin set on the shape, and a line in its list.
std::vector<BYTE> WrittenShape(TestShape& shape) {
  shape.width = 2.5;
  shape.tag = KvsStringW(u"Метка");
  shape.origin = KvGePoint3d(1, 2, 3);
  shape.covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  shape.placement = KvGeMatrix3d::translation({4, 5, 6});
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(shape.write(stream.p), S_OK);
  return StreamBytes(stream.p);
}


// The database entity's property source lists the shape's three properties ahead of its named values
// under the persistent family only; reads and sets go to the shape for its names and to the named values
// for the others, and a point property takes only a point.
TEST(Samples, TestShapePropertiesThroughTheEntitysPropertySource) {
  ShapeFixture f;
  ASSERT_TRUE(f.entity && f.shape);
  IKvPropertySource* source = f.entity;
  ASSERT_EQ(source->setProperty(KvsStringW(u"Note"), 0, KVSVariant(KvsStringW(u"n"))), S_OK);

  KvsArray<KvsStringW> names;
  ASSERT_EQ(source->getProperties(names, kvs::testing::KVS_SAMPLE_PROPERTY_FLAGS), S_OK);
  std::vector<std::u16string> listed;
  for (int i = 0; i < names.GetSize(); ++i) listed.emplace_back(names[i].GetString());
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"Width", u"Tag", u"Origin", u"Note"}));
  ASSERT_EQ(source->getProperties(names, 0), S_OK);
  EXPECT_EQ(names.GetSize(), 1) << "another family: the named values only";

  KVSVariant point;
  point = KvGePoint3d(1, 2, 3);
  const struct {
    const char16_t* name;
    KVSVariant value;
    std::int32_t type;
  } rows[] = {{u"Width", KVSVariant(4.25), KVSVariant::kKvsReal},
              {u"Tag", KVSVariant(KvsStringW(u"Кирилица")), KVSVariant::kKvsString},
              {u"Origin", point, KVSVariant::kKvsPoint}};
  for (const auto& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.name));
    ASSERT_EQ(source->setProperty(KvsStringW(row.name), 0x2000, row.value), S_OK);
    KVSVariant back;
    ASSERT_EQ(source->getProperty(KvsStringW(row.name), 0x2000, back), S_OK);
    EXPECT_EQ(back.GetType(), row.type);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(back)), std::u16string(static_cast<const WCHAR*>(row.value)));
  }
  EXPECT_EQ(f.shape->width, 4.25);
  EXPECT_EQ(f.shape->tag, KvsStringW(u"Кирилица"));
  EXPECT_EQ(f.shape->origin, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(f.shape->setProperty(KvsStringW(u"Origin"), 0x2000, KVSVariant(1.0)), E_INVALIDARG);
  EXPECT_EQ(f.shape->origin, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(f.entity->m_xdataNames.GetSize(), 1) << "the shape's properties are not named values";
  KVSVariant note;
  EXPECT_EQ(source->getProperty(KvsStringW(u"Note"), 0x2000, note), S_OK);
  EXPECT_EQ(source->getProperty(KvsStringW(u"Missing"), 0x2000, note), E_INVALIDARG);
}

// The shape's data go through the database entity's stream block and come back into a new shape.
TEST(Samples, TestShapeDataRoundTripThroughTheEntityBlock) {
  ShapeFixture written;
  ASSERT_TRUE(written.entity && written.shape);
  WrittenShape(*written.shape);
  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  ASSERT_EQ(written.entity->write(stream.p), S_OK);

  ShapeFixture read;
  ASSERT_TRUE(read.entity && read.shape);
  stream->resetRead();
  ASSERT_EQ(read.entity->read(stream.p), S_OK);
  EXPECT_EQ(read.shape->width, 2.5);
  EXPECT_EQ(read.shape->tag, KvsStringW(u"Метка"));
  EXPECT_EQ(read.shape->origin, KvGePoint3d(1, 2, 3));
  ASSERT_EQ(read.shape->covering().GetSize(), 1);
  KvGePoint3d end;
  ASSERT_NE(read.shape->covering()[0].asCurve(), nullptr);
  EXPECT_TRUE(read.shape->covering()[0].asCurve()->hasEndPoint(end));
  EXPECT_EQ(end, KvGePoint3d(10, 0, 0));
  ASSERT_TRUE(read.shape->placement.has_value());
  EXPECT_TRUE(read.shape->placement->isEqualTo(KvGeMatrix3d::translation({4, 5, 6})));
}

// Every cut of the shape's data is refused and leaves the shape as it was; a flipped byte reads or is
// refused without harm, and a refusal changes nothing.
TEST(Samples, DamagedTestShapeData) {
  ShapeFixture written;
  ASSERT_TRUE(written.shape);
  const std::vector<BYTE> bytes = WrittenShape(*written.shape);
  auto untouched = [](const TestShape& shape) {
    return shape.width == 1.0 && shape.tag.GetLength() == 0 && shape.origin == KvGePoint3d() &&
           const_cast<TestShape&>(shape).covering().GetSize() == 0 && !shape.placement;
  };
  for (std::size_t kept = 0; kept < bytes.size(); ++kept) {
    TestShape shape;
    KvsStreamPtr stream = StreamOf(bytes, kept);
    EXPECT_NE(shape.read(stream.p), S_OK) << "cut at " << kept;
    EXPECT_TRUE(untouched(shape)) << "cut at " << kept;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    TestShape shape;
    KvsStreamPtr stream = StreamOf(flipped, flipped.size());
    if (FAILED(shape.read(stream.p))) {
      EXPECT_TRUE(untouched(shape)) << "flip at " << at;
    }
  }
}

// The scripted write and read of the platform object base: an answer set is given in place of the
// block (nothing written, nothing read), readThrows throws; unset, the block goes through.
TEST(Samples, ScriptedWriteAndReadOfThePlatformObject) {
  ShapeFixture f;
  ASSERT_TRUE(f.entity);
  kvs::testing::kvxctl::PrototypeAnswers& answers = kvs::testing::kvxctl::prototypeAnswers();
  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  answers.write = E_FAIL;
  EXPECT_EQ(f.entity->write(stream.p), E_FAIL);
  EXPECT_EQ(stream->getStreamDataSize(0), 0u);
  answers.write.reset();
  ASSERT_EQ(f.entity->write(stream.p), S_OK);
  const DWORD size = stream->getStreamDataSize(0);

  stream->resetRead();
  answers.read = E_ACCESSDENIED;
  EXPECT_EQ(f.entity->read(stream.p), E_ACCESSDENIED);
  EXPECT_EQ(stream->getRemainingSize(), size);
  answers.read.reset();
  answers.readThrows = true;
  EXPECT_THROW(f.entity->read(stream.p), std::runtime_error);
  EXPECT_EQ(stream->getRemainingSize(), size);
  answers.readThrows = false;
  EXPECT_EQ(f.entity->read(stream.p), S_OK);
}

}  // namespace KVS_UNITY_ID
}  // namespace
