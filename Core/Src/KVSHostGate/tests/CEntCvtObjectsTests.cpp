// Tests of the host entity made for a whole platform object: plain geometry, the custom entity of a
// platform entity, the host dimension of each kind of platform dimension, and the refusals.
#include "ConstructorPoolSupport.h"
#include "DimStyleTestFixture.h"
#include "Dimensions/KvDbDimension.h"
#include "Documents/CKvDocumentManager.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityFactoryRows.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "Styles/StyleTables.h"
#include "scenario/BoundSamples.h"

#include <CKvDbEntity.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::KvsDimensionKind;
using kvs::testing::gate::DimStyleTest;
using kvs::testing::gate::Show;

// A platform dimension that is not the gate's adapter: it answers the class and the rotated kind.
class ForeignDimension : public virtual IKvObject {
 public:
  ForeignDimension() {
    AddInterface(CLSID_KvDbDimensionFactory, this);
    AddInterface(KvsDimensionKind(1), this);
  }
};

// The class id the conversion asked a custom entity for, among the two bound to the recorders below.
GUID gMadeFor;
template <const GUID& ClassId>
AcRxObject* RecordClassId() {
  gMadeFor = ClassId;
  return new kvsDbObject;
}

class CreateEntityForObjectTest : public DimStyleTest {
 protected:
  void SetUp() override {
    DimStyleTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
    kvs::testing::registerSamples();
    kvs::testing::registerBoundSamples();
    gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0);
    gpKvObjManager->RegisterFactory(CLSID_KvDbDimensionFactory, &KvDbDimension::CreateInstance, nullptr, -1, 0, 0);
    kvs::testing::gate::BindTestConstructor(kvs::testing::CLSID_TestShape,
                                            &RecordClassId<kvs::testing::CLSID_TestShape>);
    kvs::testing::gate::BindTestConstructor(CLSID_CKvDbEntityFactory, &RecordClassId<CLSID_CKvDbEntityFactory>);
    gMadeFor = GUID{};
    m_db->setDimstyle(AddDimStyle(u"Plan"));
    AddDimStyle(u"Plan$0");
    AddDimStyle(u"Plan$2");
    AddDimStyle(u"Plan$6");
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    gKvDocManager.SetCurrentDocument(nullptr);
    gKvDocManager.DropAllDocuments();
    gIdsManager.PurgeDatabase(m_db);
    DimStyleTest::TearDown();
  }

  // The platform dimension behind an adapter.
  static kvs::testing::TestDimension* Sink(IKvObject* dimension) {
    auto* adapter = dynamic_cast<KvDbDimension*>(dimension);
    EXPECT_TRUE(adapter);
    return adapter ? dynamic_cast<kvs::testing::TestDimension*>(adapter->m_pSink.p) : nullptr;
  }
  // A new platform dimension of the kind.
  static MObjPtr<IKvObject> Dimension(const IID& kind) {
    MObjPtr<IKvObject> dimension = NewObject(kvs::testing::CLSID_TestDimension);
    if (kvs::testing::TestDimension* sink = Sink(dimension)) sink->kind = kind;
    return dimension;
  }

  std::unique_ptr<AcDbEntity> Create(IKvObject* object, HRESULT expected, AcDbObject* context = nullptr) {
    AcDbEntity* made = reinterpret_cast<AcDbEntity*>(0x1);
    EXPECT_EQ(CEntCvt::CreateEntityForObject(made, object, context), expected);
    if (expected != S_OK) {
      EXPECT_EQ(made, nullptr);
    }
    return std::unique_ptr<AcDbEntity>(made);
  }
  static std::string StyleOf(const AcDbEntity* entity) {
    const AcDbDimension* dimension = AcDbDimension::cast(entity);
    return dimension ? Show(kvs::gate::SymbolRecordName(dimension->dimensionStyle())) : "no dimension";
  }

};

TEST_F(CreateEntityForObjectTest, EachDimensionKindGivesItsHostDimensionAndStyle) {
  struct Row {
    const char* name;
    std::uint32_t kind;
    bool ordinateParameter;
    AcRxClass* (*cls)();
    const char* style;  // the child when the drawing has it, else the plain name
  } rows[] = {
      {"rotated", 1, false, &AcDbRotatedDimension::desc, "Plan$0"},
      {"diametric", 4, false, &AcDbDiametricDimension::desc, "Plan"},
      {"radial", 2, false, &AcDbRadialDimension::desc, "Plan"},
      {"angular", 5, false, &AcDb3PointAngularDimension::desc, "Plan$2"},
      {"huge radius", 3, false, &KvHugeRadius::desc, "Plan"},
      {"arc length", 6, false, &AcDbArcDimension::desc, "Plan$2"},
      {"offset", 0xA, false, &KvOffsetDimension::desc, "Plan$0"},
      {"ordinate without parameter 3041", 7, false, &AcDbRotatedDimension::desc, "Plan$6"},
      {"ordinate with parameter 3041", 7, true, &AcDbOrdinateDimension::desc, "Plan$6"},
  };
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  ASSERT_TRUE(document);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::testDocumentParams(document)->setParam(3041, KVSVariant(row.ordinateParameter));
    MObjPtr<IKvObject> dimension = Dimension(KvsDimensionKind(row.kind));
    // The fill from the record: its dimension line point gives the elevation.
    Sink(dimension)->record.dimLinePoint = {1, 2, 3};
    std::unique_ptr<AcDbEntity> made = Create(dimension, S_OK);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->isA(), row.cls());
    EXPECT_EQ(StyleOf(made.get()), row.style);
    if (const AcDbArcDimension* arc = AcDbArcDimension::cast(made.get())) {
      EXPECT_EQ(arc->arcSymbolType(), 1);
    }
    EXPECT_EQ(AcDbDimension::cast(made.get())->elevation(), 3.0);
  }
  EXPECT_EQ(kvs::testing::testDocumentParams(document)->lastFlags(), 0x8000u);
}

// A platform dimension made into a host dimension takes its geometry, variables and text from its record.
TEST_F(CreateEntityForObjectTest, ADimensionIsFilledFromItsRecord) {
  MObjPtr<IKvObject> dimension = Dimension(KvsDimensionKind(1));
  KvDimensionData& record = Sink(dimension)->record;
  record.xLine1Point = {1, 2, 0};
  record.xLine2Point = {21, 2, 0};
  record.dimLinePoint = {1, 9, 0};
  record.textPosition = {11, 10, 0};
  record.obliqueAngle = 0.25;
  record.dimasz = 4.5;
  record.dimtxt = 3.5;
  record.dimdec = 1;
  record.valueText = u"55";
  std::unique_ptr<AcDbEntity> made = Create(dimension, S_OK);
  const AcDbRotatedDimension* rotated = AcDbRotatedDimension::cast(made.get());
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->xLine1Point(), AcGePoint3d(1, 2, 0));
  EXPECT_EQ(rotated->xLine2Point(), AcGePoint3d(21, 2, 0));
  EXPECT_EQ(rotated->dimLinePoint(), AcGePoint3d(1, 9, 0));
  EXPECT_EQ(rotated->oblique(), 0.25);
  EXPECT_FALSE(rotated->isUsingDefaultTextPosition());
  EXPECT_EQ(rotated->textPosition(), AcGePoint3d(11, 10, 0));
  EXPECT_EQ(rotated->dimasz(), 4.5);
  EXPECT_EQ(rotated->dimtxt(), 3.5);
  EXPECT_EQ(rotated->dimdec(), 1);
  ACHAR* text = rotated->dimensionText();
  const std::u16string written(text);
  acutDelString(text);
  EXPECT_NE(written.find(u"55"), std::u16string::npos) << kvs::testing::text(written);
  EXPECT_EQ(written, std::u16string(record.lastHostText.GetString()));
}

TEST_F(CreateEntityForObjectTest, ObjectsOfEachKindAndTheRefusals) {
  AcDbLine context;
  context.setDatabaseDefaults(m_db);
  context.setColorIndex(3);

  // Plain geometry: one entity with the context object's properties.
  MObjPtr<IKvObject> geometry = NewObject(kvs::testing::CLSID_TestGeometry);
  auto* sample = dynamic_cast<kvs::testing::TestGeometry*>(geometry.p);
  sample->item = KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {2, 0, 0}));
  std::unique_ptr<AcDbEntity> made = Create(geometry, S_OK, &context);
  ASSERT_TRUE(AcDbLine::cast(made.get()));
  EXPECT_EQ(made->colorIndex(), 3);
  sample->answerGeometry = false;
  Create(geometry, E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pG.p "));
  sample->m_acadId = AcDbObjectId().setFromOldId(1);
  Create(geometry, S_FALSE);  // already bound: nothing made
  sample->m_acadId = KvsHostObjectId();

  // A platform entity: the custom entity of the wrapped class, bound, with the object's properties.
  MObjPtr<IKvObject> shape = NewObject(kvs::testing::CLSID_TestShape);
  auto* entity = dynamic_cast<CKvDbEntity*>(shape.p);
  ASSERT_TRUE(entity);
  ASSERT_EQ(entity->setColor(0xF00000FFu), S_OK);
  made = Create(shape, S_OK, &context);
  EXPECT_EQ(gMadeFor, kvs::testing::CLSID_TestShape);
  ASSERT_TRUE(kvsDbObject::cast(made.get()));
  EXPECT_EQ(kvsDbObject::cast(made.get())->dbObject(), static_cast<IKvDbObject*>(entity));
  // The object's colour replaces the context's.
  EXPECT_EQ(made->color().red(), 255);
  made.reset();
  CKvDbEntity plain;
  plain.AddRef();
  made = Create(&plain, S_OK);
  EXPECT_EQ(gMadeFor, CLSID_CKvDbEntityFactory) << "an entity that wraps nothing";
  made.reset();

  // Dimensions that give nothing.
  Create(Dimension(KvsDimensionKind(8)), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDim "));
  ForeignDimension foreign;
  foreign.AddRef();
  Create(&foreign, E_POINTER);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDbDim "));
  MObjPtr<IKvObject> withoutData = Dimension(KvsDimensionKind(1));
  Sink(withoutData)->answersData = false;
  Create(withoutData, E_INVALIDARG);  // the new dimension is deleted: the heap balances
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:KvDbDimension::set(pDim, pDbDim->m_pSink) "));

  // A style that cannot be set is only logged.
  kvs::testing::host::failOpen(m_db->dimStyleTableId(), Acad::eWasOpenForWrite);
  made = Create(Dimension(KvsDimensionKind(1)), S_OK);
  EXPECT_TRUE(AcDbRotatedDimension::cast(made.get()));
  EXPECT_TRUE(Logged("LOGERR2 marco, expr:SetDimStyle(pDim, msStyle, pDB, true) "));
  kvs::testing::faults().clear();

  // Any other object: a drawing format.
  Create(NewObject(kvs::testing::CLSID_TestFormat), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pObject->isKindOf(CLSID_KvDbDimensionFactory) "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
