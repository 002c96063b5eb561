// Tests of the platform class ids of host objects (fixed rows, carried platform objects, ids made from
// class names and registered once) and of the user-entity and joint-placement tests.
#include "EntCvt/CEntCvt.h"

#include "EntCvtTestSupport.h"
#include "GateObjects/EntityFactoryRows.h"
#include "GateHostFixture.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbMarker.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "Pseudo/PseudoPrimitives.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbText.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbWipeout.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <CKvDbEntity.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Guids.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::CLSID_TestShape;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::NamedEntity;
using kvs::testing::gate::Owned;

// The name's bytes are copied as they lie in memory, and the zeroed GUID pads a shorter name:
// "KvShort" fills seven bytes and leaves nine at zero. A name over 16 characters would keep its
// first 16 here, while the converter is expected to use the last 16, so pass names of at most 16
// characters.
GUID NameId(const char* bytes) {
  GUID id{};
  std::memcpy(&id, bytes, std::min<std::size_t>(std::strlen(bytes), sizeof(GUID)));
  return id;
}

// Ids are compared as text so that a mismatch prints readably, and the same form is searched for
// in the journal's "OnNewClassId" lines. The result is 38 characters and a terminator, which fits
// the buffer of 40.
std::string Text(const GUID& id) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return buffer;
}

class EntCvtClassIdsTest : public GateHostTest {
 protected:
  // The id table outlives a single test, so it is emptied here as well as at the end; an id
  // remembered from another test would hide a registration that this one counts.
  void SetUp() override {
    GateHostTest::SetUp();
    CEntCvt::ResetCaches();
  }
  void TearDown() override {
    // Caches and pseudo classes go while the base fixture is still set up, the reverse of the
    // order in SetUp.
    CEntCvt::ResetCaches();
    UnregisterPseudoClasses();
    GateHostTest::TearDown();
  }
  // Registers a class under a parent and links it.
  static void Register(const char16_t* name, const char16_t* parent) {
    newAcRxClass(name, parent);
    // A class made by newAcRxClass takes its place under its parent once the hierarchy is rebuilt,
    // so this must follow each registration and come before any isKindOf question about the class.
    acrxBuildClassHierarchy();
  }
};

// Each row builds one object and compares its id with a fixed GUID. The carrier row differs: its
// id must come from the platform object inside, not from the host class kvsDbObject.
TEST_F(EntCvtClassIdsTest, FixedRowsAndCarriedObjects) {
  // The custom classes must be known to the host runtime before objects of them are made and asked
  // for their class.
  kvsDbObject::rxInit();
  KvDbMarker::rxInit();
  KvHugeRadius::rxInit();
  KvOffsetDimension::rxInit();
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1,
                                            0, 0),
            S_OK);
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_TestShape, &made), S_OK);
  MObjPtr<IKvObject> shape;
  // Attach takes over the reference that CreateObject handed out, so shape keeps the object alive
  // to the end of the test while made stays usable as a plain pointer.
  shape.Attach(made);
  kvsDbObject carrier;
  void* part = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IKvDbObject, &part), S_OK);
  carrier.setDbObject(static_cast<IKvDbObject*>(part));
  // Gives back the reference QueryInterface added; shape still holds the object.
  static_cast<IKvDbObject*>(part)->Release();
  kvsDbObject empty;

  struct Row {
    // The maker is a function so that each object comes into being inside the loop, under its
    // row's trace, rather than all at once with the table.
    const char* name;
    std::function<AcDbObject*()> make;
    GUID id;
  } rows[] = {
      {"line", [] { return new AcDbLine; }, {0x1B450530, 0x75C5, 0x4C54, {0xBB, 0x69, 0xC2, 0x44, 0x74, 0x6D, 0xDA, 0x70}}},
      {"pseudo line", [] { return MakePseudoPrimitive(PseudoKind::Line); },
       {0x1B450530, 0x75C5, 0x4C54, {0xBB, 0x69, 0xC2, 0x44, 0x74, 0x6D, 0xDA, 0x70}}},
      {"pseudo hatch", [] { return MakePseudoPrimitive(PseudoKind::Hatch); },
       {0x00000002, 0xFEFE, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}}},
      {"2D polyline", [] { return new AcDb2dPolyline; },
       {0x3930C846, 0x7826, 0x42C8, {0xBB, 0x55, 0xB8, 0x48, 0x6A, 0xAC, 0x35, 0x75}}},
      {"wipeout", [] { return new AcDbWipeout; }, {0xF1333420, 0x904E, 0x4A2F, {0xBD, 0x73, 0x22, 0xFF, 0x2A, 0x15, 0x85, 0x9A}}},
      {"block reference", [] { return new AcDbBlockReference; },
       {0x00000015, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}}},
      {"the class registered as AcDbTable", [] { return new AcDbTable; },
       {0x7E42E1F2, 0x9D0B, 0x4EA9, {0xBE, 0x1C, 0x51, 0xE5, 0xFB, 0xC0, 0x52, 0x70}}},
      {"point", [] { return new AcDbPoint; }, {0xAA2BC701, 0x3E1A, 0x4DA8, {0xB5, 0xFF, 0xA4, 0xAC, 0x6E, 0x04, 0xE2, 0xC3}}},
      {"multiline text", [] { return new AcDbMText; },
       {0xA3126AF9, 0xF1C7, 0x4DC6, {0x8B, 0x49, 0xE1, 0x06, 0x16, 0x25, 0x1A, 0x8C}}},
      {"marker", [] { return new KvDbMarker; }, {0xA3126AF9, 0xF1C7, 0x4DC6, {0x8B, 0x49, 0xE1, 0x06, 0x16, 0x25, 0x1A, 0x8C}}},
      {"huge radius", [] { return new KvHugeRadius; }, {0x00000003, 0x0006, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}}},
      {"offset dimension", [] { return new KvOffsetDimension; },
       {0x0000000A, 0x0006, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}}},
      {"attribute", [] { return new AcDbAttribute; }, {0xF0E8B9E9, 0xD660, 0x4F0B, {0xBD, 0x1D, 0x90, 0xC0, 0xBA, 0x15, 0x1D, 0x54}}},
      {"mesh", [] { return new AcDbSubDMesh; }, {0xDE31BBD8, 0xAE6D, 0x4AAD, {0x91, 0x92, 0x5D, 0x27, 0xD0, 0xDA, 0x4B, 0x1C}}},
      {"custom entity carrying a TestShape", [&carrier] { return &carrier; }, CLSID_TestShape},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbObject* object = row.make();
    EXPECT_EQ(Text(CEntCvt::QueryObjectClassID(object)), Text(row.id));
    // The carrier is a local variable and must not be deleted; the other rows hand over objects
    // made for the loop, which would leak without this.
    if (object != &carrier) delete object;
  }
  // A custom entity carrying nothing is known by its class name, like any foreign class.
  EXPECT_EQ(Text(CEntCvt::QueryObjectClassID(&empty)), Text(NameId("kvsDbObject")));
  // A null object is a valid question, answered with the zero GUID.
  EXPECT_EQ(Text(CEntCvt::QueryObjectClassID(nullptr)), Text(GUID{}));
  // The carrier lets go of the platform object before either of them is destroyed.
  carrier.setDbObject(nullptr);
}

// Follows ids made from names through first query, collision, repeat and reset. The order of the
// queries decides who gets the bytes of the name and who gets a generated GUID.
TEST_F(EntCvtClassIdsTest, UnknownNamesGetIdsRegisteredOnce) {
  Register(u"KvTestSixteen_16", u"AcDbEntity");   // 16 characters: its bytes
  Register(u"XKvTestSixteen_16", u"AcDbEntity");  // 17: its last 16 bytes, the same id, so a fresh one
  Register(u"KvShort", u"AcDbEntity");
  // Cleared after the classes are registered and before the first query, so the counts further
  // down cover just what the queries caused.
  kvs::testing::journal("kvtyp.objmgr").clear();
  // Makes generated ids predictable: the first one asked for will be testGuid(41).
  kvs::testing::setGuidSeed(41);
  NamedEntity sixteen(u"KvTestSixteen_16"), seventeen(u"XKvTestSixteen_16"), shorter(u"KvShort");

  // This query has to come first. It claims the 16 name bytes; asked later, this class would be
  // the one to collide and take the generated GUID.
  const GUID sixteenId = CEntCvt::QueryObjectClassID(&sixteen);
  EXPECT_EQ(Text(sixteenId), Text(NameId("KvTestSixteen_16")));
  // Dropping the leading X leaves "KvTestSixteen_16", whose id is already taken by another class.
  const GUID seventeenId = CEntCvt::QueryObjectClassID(&seventeen);
  EXPECT_EQ(Text(seventeenId), Text(kvs::testing::testGuid(41))) << "a colliding id takes the next test GUID";
  EXPECT_EQ(Text(CEntCvt::QueryObjectClassID(&shorter)), Text(NameId("KvShort")));
  EXPECT_EQ(Text(CEntCvt::QueryObjectClassID(&sixteen)), Text(sixteenId)) << "remembered";

  auto& manager = kvs::testing::kvtyp::objManager();
  // The factory carries the full class name, not the 16-character tail the id was first tried
  // from.
  EXPECT_EQ(manager.factoryName(seventeenId), u"XKvTestSixteen_16");
  // Starts from a non-null value so that the null check below proves CreateObject cleared its
  // output.
  IKvObject* object = reinterpret_cast<IKvObject*>(0x1);
  EXPECT_EQ(gpKvObjManager->CreateObject(seventeenId, &object), E_FAIL);
  EXPECT_EQ(object, nullptr) << "the factory makes nothing";
  const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
  // The class was queried twice above, yet its id may be announced just once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnNewClassId " + Text(sixteenId)), 1);
  // rfind with position 0 tests for a prefix. The three lines belong to the 16, 17 and 7 character
  // names.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("RegisterFactory", 0) == 0; }),
            3)
      << "one factory per new name";

  // The table is module-wide and dropped with the other caches: a fresh table forgets the made ids.
  CEntCvt::ResetCaches();
  // With a new seed, a table that survived the reset would still answer testGuid(41) for the
  // longer name. The shorter one is queried first again so that the collision repeats.
  kvs::testing::setGuidSeed(77);
  CEntCvt::QueryObjectClassID(&sixteen);
  EXPECT_EQ(Text(CEntCvt::QueryObjectClassID(&seventeen)), Text(kvs::testing::testGuid(77)));
}

// ---- User entities and joint placement --------------------------------------------------------------

class EntCvtEntityTestsTest : public EntCvtClassIdsTest {
 protected:
  // A block of the name in the working drawing, closed.
  AcDbObjectId AddBlock(const char16_t* name) {
    // The member function pointer picks which symbol table of the drawing receives the record.
    return AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, name);
  }
};

// A block reference is judged by its block's name and its dynamic flag, other objects by their
// class.
TEST_F(EntCvtEntityTestsTest, UserEntities) {
  // The host marks anonymous blocks with a leading asterisk in the name.
  const AcDbObjectId anonymous = AddBlock(u"*U1");
  const AcDbObjectId underscore = AddBlock(u"_Hidden");
  const AcDbObjectId named = AddBlock(u"Door");

  auto reference = [](AcDbObjectId block, bool dynamic = false) {
    auto* r = new AcDbBlockReference({0, 0, 0}, block);
    r->kvsSetDynamic(dynamic);
    return r;
  };
  auto table = [&] {
    auto* t = new AcDbTable;
    // A table is itself a kind of block reference in the host's class tree. Put on an anonymous
    // block, it would be refused by the rule for references, so this row shows that tables are
    // exempt.
    t->setBlockTableRecord(anonymous);
    return t;
  };
  struct Row {
    const char* name;
    std::function<AcDbObject*()> make;
    bool user;
  } rows[] = {
      {"line", [] { return new AcDbLine; }, true},
      {"reference to a named block", [&] { return reference(named); }, true},
      {"reference to an anonymous block", [&] { return reference(anonymous); }, false},
      {"reference to a \"_\" block", [&] { return reference(underscore); }, false},
      {"reference to an anonymous dynamic block", [&] { return reference(anonymous, true); }, true},
      {"reference to no block", [&] { return reference(AcDbObjectId()); }, false},
      {"table on an anonymous block", table, true},
      {"block begin", [] { return new AcDbBlockBegin; }, false},
      {"block end", [] { return new AcDbBlockEnd; }, false},
      {"sequence end", [] { return new AcDbSequenceEnd; }, false},
      {"dimension", [] { return new AcDbRotatedDimension; }, true},
      {"not an entity", [] { return new AcDbLayerTableRecord; }, false},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Ownership passes to the pointer here, so the object is freed whatever the expectation says.
    std::unique_ptr<AcDbObject> object(row.make());
    EXPECT_EQ(IsUserEntity(object.get()), row.user);
  }
}

// A platform object that answers the interface of objects joint placement must leave alone.
class NoJointObject : public CKvDbEntity {
 public:
  bool isKindOf(REFIID id) override {
    static constexpr GUID kRefuse = {0xC628FA55, 0x4679, 0x4E5D, {0xA6, 0xC5, 0xDE, 0xEF, 0xD6, 0x6D, 0x40, 0x0F}};
    // Other ids still get the base answer, so the object differs from a plain CKvDbEntity in this
    // one interface.
    return std::memcmp(&id, &kRefuse, sizeof(GUID)) == 0 || CKvDbEntity::isKindOf(id);
  }
};

// Dimension and hatch are refused by host class, the first carrier by what its platform object
// answers. The plain carrier shows that being a kvsDbObject is no reason for refusal.
TEST_F(EntCvtEntityTestsTest, JointPlacement) {
  kvsDbObject::rxInit();
  MObjPtr<IKvDbObject> refusing(new NoJointObject);
  MObjPtr<IKvDbObject> plain(new CKvDbEntity);
  kvsDbObject refusingCarrier, plainCarrier;
  refusingCarrier.setDbObject(refusing.p);
  plainCarrier.setDbObject(plain.p);
  AcDbAlignedDimension dimension;
  AcDbHatch hatch;
  AcDbLine line;
  EXPECT_FALSE(AcceptsJointPlacement(&dimension));
  EXPECT_FALSE(AcceptsJointPlacement(&hatch));
  EXPECT_FALSE(AcceptsJointPlacement(&refusingCarrier));
  EXPECT_TRUE(AcceptsJointPlacement(&plainCarrier));
  EXPECT_TRUE(AcceptsJointPlacement(&line));
  // Both carriers are emptied before the locals go out of scope, so neither still refers to a
  // platform object when it is destroyed.
  refusingCarrier.setDbObject(nullptr);
  plainCarrier.setDbObject(nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
