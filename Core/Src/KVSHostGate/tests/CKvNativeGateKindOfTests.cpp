// Tests of the native gate's class test (slot 78): the host class table, multileaders and tables,
// dimension ids, foreign entities with the module's protocol extension, the generic ids, the object's
// own class id, the owner rules and objects without a host object.
#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityFactoryRows.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "ObjectExtensionTesting.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::CLSID_TestShape;
using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;

constexpr GUID kAlien2 = KvsPlatformGuid(2, KVS_GUID_GROUP_FOREIGN_ENTITIES);
constexpr GUID kAlien3 = KvsPlatformGuid(3, KVS_GUID_GROUP_FOREIGN_ENTITIES);
constexpr GUID kAlien4 = KvsPlatformGuid(4, KVS_GUID_GROUP_FOREIGN_ENTITIES);
constexpr GUID kCurve = {0xB0839725, 0x30AA, 0x4B02, {0x91, 0xC5, 0xE4, 0x1E, 0x56, 0x3C, 0x48, 0xDC}};
constexpr GUID kPoint = {0xAA2BC701, 0x3E1A, 0x4DA8, {0xB5, 0xFF, 0xA4, 0xAC, 0x6E, 0x04, 0xE2, 0xC3}};
constexpr GUID kMLeader = {0x0FA40B4D, 0x18ED, 0x4616, {0x80, 0x42, 0x3F, 0xA0, 0x23, 0x59, 0x74, 0xF9}};
constexpr GUID kTable = {0x7E42E1F2, 0x9D0B, 0x4EA9, {0xBE, 0x1C, 0x51, 0xE5, 0xFB, 0xC0, 0x52, 0x70}};
constexpr GUID k2dPolylineClass = {0x3930C846, 0x7826, 0x42C8, {0xBB, 0x55, 0xB8, 0x48, 0x6A, 0xAC, 0x35, 0x75}};
GUID Dimension(std::uint32_t number) { return KvsPlatformGuid(number, KVS_GUID_GROUP_0006); }

// An entity of a foreign class registered by the test.
class ForeignEntity : public AcDbEntity {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvTestForeign"); }
};

class GateKindOfTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvsDbObject::rxInit();
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
    KvArcDimension::rxInit();
    newAcRxClass(u"KvRxObjectExtension", u"AcRxObject");
    newAcRxClass(u"KvTestForeign", u"AcDbEntity");
    acrxBuildClassHierarchy();
    m_extension.covering = true;
    acrxFindAcRxClass(u"KvTestForeign")->addX(KvRxObjectExtension::desc(), &m_extension);
    CEntCvt::ResetCaches();
  }
  void TearDown() override {
    acrxFindAcRxClass(u"KvTestForeign")->delX(KvRxObjectExtension::desc());
    CEntCvt::ResetCaches();
    NativeGateTest::TearDown();
  }
  // A host object added to the working drawing, closed, and its work id.
  kvsWorkID Linked(AcDbObject* object) {
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, object), Acad::eOk);
    object->close();
    return gIdsManager.getKvsIdByAcadId(id, true);
  }
  HRESULT KindOf(const kvsWorkID& id, std::initializer_list<GUID> ids, const kvsWorkID* owner = nullptr) {
    KvsArray<GUID> classIds;
    for (const GUID& classId : ids) classIds.Add(classId);
    return m_gate.QuikKindOf(id, classIds, owner);
  }

  kvs::testing::gate::ScriptedObjectExtension m_extension;
};

TEST_F(GateKindOfTest, HostObjectsAgainstClassIds) {
  struct Row {
    const char* name;
    std::function<AcDbObject*()> make;
    std::vector<GUID> ids;
    HRESULT expected;
  };
  const Row rows[] = {
      {"line, IKvArc", [] { return new AcDbLine; }, {IID_IKvArc}, E_FAIL},
      {"line, IKvGeometry", [] { return new AcDbLine; }, {IID_IKvGeometry}, S_OK},
      {"line, either", [] { return new AcDbLine; }, {IID_IKvArc, IID_IKvLine}, S_OK},
      {"line, none", [] { return new AcDbLine; }, {}, E_FAIL},
      {"arc", [] { return new AcDbArc; }, {IID_IKvArc}, S_OK},
      {"lightweight polyline", [] { return new AcDbPolyline; }, {IID_IKvCdEntity}, S_OK},
      {"2D polyline, curve", [] { return new AcDb2dPolyline; }, {kCurve}, S_OK},
      {"2D polyline, alien 4", [] { return new AcDb2dPolyline; }, {kAlien4}, E_FAIL},
      {"2D polyline, own class id", [] { return new AcDb2dPolyline; }, {k2dPolylineClass}, S_OK},
      {"3D polyline", [] { return new AcDb3dPolyline; }, {IID_IKvPolyline}, S_OK},
      {"circle", [] { return new AcDbCircle; }, {IID_IKvCircle}, S_OK},
      {"ellipse", [] { return new AcDbEllipse; }, {kAlien3}, S_OK},
      {"hatch", [] { return new AcDbHatch; }, {kAlien2}, S_OK},
      {"point", [] { return new AcDbPoint; }, {kPoint}, S_OK},
      {"point, curve", [] { return new AcDbPoint; }, {kCurve}, E_FAIL},
      {"block reference", [] { return new AcDbBlockReference; }, {IID_IKvBlockRef}, S_OK},
      {"text", [] { return new AcDbText; }, {IID_IKvText}, S_OK},
      {"multiline text", [] { return new AcDbMText; }, {IID_IKvGeometry}, S_OK},
      {"raster image", [] { return new AcDbRasterImage; }, {CLSID_CKvImageRef}, S_OK},
      {"wipeout is not this exact class", [] { return new AcDbWipeout; }, {CLSID_CKvImageRef}, E_FAIL},
      {"spline", [] { return new AcDbSpline; }, {kCurve}, S_OK},
      {"multileader", [] { return new AcDbMLeader; }, {kMLeader}, S_OK},
      {"table", [] { return new AcDbTable; }, {kTable}, S_OK},
      {"table as a block reference", [] { return new AcDbTable; }, {IID_IKvBlockRef}, S_OK},
      {"table, alien 4", [] { return new AcDbTable; }, {kAlien4}, S_OK},
      {"line, table id", [] { return new AcDbLine; }, {kTable}, E_FAIL},
      // Dimension ids decide alone.
      {"rotated, any dimension", [] { return new AcDbRotatedDimension; }, {Dimension(0)}, S_OK},
      {"aligned", [] { return new AcDbAlignedDimension; }, {Dimension(1)}, S_OK},
      {"offset dimension", [] { return new KvOffsetDimension; }, {Dimension(0xA)}, S_OK},
      {"aligned is no offset dimension", [] { return new AcDbAlignedDimension; }, {Dimension(0xA)}, E_FAIL},
      {"ordinate", [] { return new AcDbOrdinateDimension; }, {Dimension(7)}, S_OK},
      {"three-point angular", [] { return new AcDb3PointAngularDimension; }, {Dimension(5)}, S_OK},
      {"arc dimension, angular id", [] { return new KvArcDimension; }, {Dimension(5)}, E_FAIL},
      {"arc dimension", [] { return new KvArcDimension; }, {Dimension(6)}, S_OK},
      {"host arc length", [] { return new AcDbArcDimension; }, {Dimension(6)}, S_OK},
      {"radial", [] { return new AcDbRadialDimension; }, {Dimension(2)}, S_OK},
      {"huge radius", [] { return new KvHugeRadius; }, {Dimension(3)}, S_OK},
      {"jogged is not radial", [] { return new AcDbRadialDimensionLarge; }, {Dimension(2)}, E_FAIL},
      {"jogged is a dimension", [] { return new AcDbRadialDimensionLarge; }, {Dimension(0)}, S_OK},
      {"diametric", [] { return new AcDbDiametricDimension; }, {Dimension(4)}, S_OK},
      {"line, any dimension", [] { return new AcDbLine; }, {Dimension(0)}, E_FAIL},
      {"dimension, unknown dimension id", [] { return new AcDbRotatedDimension; }, {Dimension(9)}, E_FAIL},
      // Foreign entities, any entity, any object.
      {"foreign, alien 4", [] { return new ForeignEntity; }, {kAlien4}, S_OK},
      {"foreign, alien entity", [] { return new ForeignEntity; }, {IID_IKvAlienEntity}, S_OK},
      {"line, alien entity", [] { return new AcDbLine; }, {IID_IKvAlienEntity}, E_FAIL},
      {"line, entity", [] { return new AcDbLine; }, {IID_IKvEntity}, S_OK},
      {"line, database entity", [] { return new AcDbLine; }, {IID_IKvDbEntity}, S_OK},
      {"xrecord, database entity", [] { return new AcDbXrecord; }, {IID_IKvDbEntity}, E_FAIL},
      {"xrecord, database object", [] { return new AcDbXrecord; }, {IID_IKvDbObject}, S_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kvsWorkID id = Linked(row.make());
    KvsArray<GUID> ids;
    for (const GUID& classId : row.ids) ids.Add(classId);
    EXPECT_EQ(m_gate.QuikKindOf(id, ids, nullptr), row.expected);
  }
  EXPECT_GT(m_extension.coveringCalls, 0);
}

TEST_F(GateKindOfTest, ForeignEntityThatCoversNothingIsNoAlien4) {
  kvs::testing::gate::ScriptedObjectExtension quiet;
  acrxFindAcRxClass(u"KvTestForeign")->addX(KvRxObjectExtension::desc(), &quiet);
  const kvsWorkID id = Linked(new ForeignEntity);
  EXPECT_EQ(KindOf(id, {kAlien4}), E_FAIL);
  EXPECT_EQ(KindOf(id, {IID_IKvAlienEntity}), S_OK);
  EXPECT_EQ(quiet.coveringCalls, 1);
}

TEST_F(GateKindOfTest, CarriedPlatformObjectsAndObjectsWithoutHostObject) {
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1,
                                            0, 0),
            S_OK);
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_TestShape, &made), S_OK);
  MObjPtr<IKvObject> shape;
  shape.Attach(made);
  void* part = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IKvDbObject, &part), S_OK);
  auto* carrier = new kvsDbObject;
  carrier->setDbObject(static_cast<IKvDbObject*>(part));
  static_cast<IKvDbObject*>(part)->Release();
  const kvsWorkID carried = Linked(carrier);
  EXPECT_EQ(KindOf(carried, {CLSID_TestShape}), S_OK);  // the carried object's class id
  EXPECT_EQ(KindOf(carried, {IID_IKvArc}), E_FAIL);

  // No host object: the platform object's own test, or E_FAIL without one. (The carried object is
  // linked to its carrier once the carrier closed, so another object stands alone.)
  IKvObject* alone = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_TestShape, &alone), S_OK);
  MObjPtr<IKvObject> aloneHeld;
  aloneHeld.Attach(alone);
  ASSERT_EQ(gpKvObjManager->RegisterObject(alone), S_OK);
  const kvsWorkID platformOnly = alone->getWorkID();
  ASSERT_TRUE(gIdsManager.getIdByKvsId(platformOnly).isNull());
  EXPECT_EQ(KindOf(platformOnly, {IID_IKvArc, IID_IKvDbEntity}), S_OK);
  EXPECT_EQ(KindOf(platformOnly, {IID_IKvArc}), E_FAIL);
  EXPECT_EQ(KindOf(NewWorkId(), {IID_IKvDbEntity}), E_FAIL);
  kvs::testing::kvtyp::objManager().reset();
}

TEST_F(GateKindOfTest, OwnerRules) {
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  auto* space = AcDbBlockTableRecord::cast(object);
  auto* line = new AcDbLine;
  AcDbObjectId lineId;
  ASSERT_EQ(space->appendAcDbEntity(lineId, line), Acad::eOk);
  line->close();
  space->close();
  const kvsWorkID inModelSpace = gIdsManager.getKvsIdByAcadId(lineId, true);
  const kvsWorkID loose = Linked(new AcDbLine);

  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  IKvDocumentPtr model = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  AcDbDatabase* other = new AcDbDatabase(true, true);
  IKvDocumentPtr foreign = gKvDocManager.GetOrCreateDocument(other, true);
  ASSERT_TRUE(top && model && foreign);
  for (IKvDocument* document : {top.p, model.p, foreign.p})
    ASSERT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(document), S_OK);
  const kvsWorkID topId = top->getWorkID(), modelId = model->getWorkID(), foreignId = foreign->getWorkID();
  const kvsWorkID noDocument = NewWorkId();

  const struct {
    const char* name;
    const kvsWorkID& id;
    const kvsWorkID& owner;
    HRESULT expected;
  } cases[] = {
      {"top document of the drawing", loose, topId, S_OK},
      {"top document of another drawing", loose, foreignId, E_FAIL},
      {"sub-document that owns it", inModelSpace, modelId, S_OK},
      {"sub-document that does not own it", loose, modelId, E_FAIL},
      {"owner that is no document", loose, noDocument, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KindOf(c.id, {IID_IKvGeometry}, &c.owner), c.expected);
  }
  kvs::testing::kvtyp::objManager().reset();
  top = nullptr;
  model = nullptr;
  foreign = nullptr;
  Forget();
  gIdsManager.PurgeDatabase(other);
  delete other;
}

}  // namespace KVS_UNITY_ID
}  // namespace
