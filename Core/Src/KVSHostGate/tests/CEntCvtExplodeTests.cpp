// Tests of a platform geometry list exploded into host entities: the entities made, in order, with
// their key fields, for part records, texts, filled hatches, references and failing items, and the
// text line thickness.
#include "ExplodeTestFixture.h"
#include "HatchTestShapes.h"

#include "KVSHostGate/HiddenElements.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <Host/AcDbSymbolTables.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ColourOf;
using kvs::testing::gate::Describe;
using kvs::testing::gate::ExplodeTest;
using kvs::testing::gate::SolidSquare;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Blue is the third byte from the bottom and red the lowest, so 0xFF0000 is printed as
// rgb(0,0,255) and 0x0000FF as rgb(255,0,0).
constexpr DWORD kBlue = 0xF0FF0000u;
constexpr DWORD kGreen = 0xF000FF00u;
constexpr DWORD kRed = 0xF00000FFu;

// A platform entity whose geometry (entity slot 41) is a settable list.
class GeometrySource : public CKvDbEntity {
 public:
  kvsGeomEntArray geometry;
  // The stored list is appended, so whatever the caller has already gathered is kept. It is read
  // at call time, which lets a test fill it after registering the object, even with a reference to
  // the object itself.
  HRESULT getGeometryEx(kvsGeomEntArray& list, DWORD) override {
    list.Append(geometry);
    return S_OK;
  }
};

// A negative key means that no part key is set at all, which differs from key 0. Items without a
// key match no part record and keep their bylayer colour.
KvsEntityGeometry Line(double x0, double x1, std::int32_t key = -1) {
  KvsEntityGeometry item(KvGeLineSeg3d({x0, 0, 0}, {x1, 0, 0}));
  if (key >= 0) item.setIProperty(kGEP_PartKey, key);
  return item;
}

// The key follows the same rule as in Line. The flags go on the text before it is wrapped, because
// the item is built from that text.
KvsEntityGeometry Text(const char16_t* string, double height, DWORD flags = 0, std::int32_t key = -1) {
  kvsText text(KvsStringW(string), {0, 0, 0}, {1, 0, 0}, KvsStringW(u""), height, kvsText::kObliqueFromStyle, 1.0);
  text.setFlags(flags);
  KvsEntityGeometry item(text);
  if (key >= 0) item.setIProperty(kGEP_PartKey, key);
  return item;
}


kvsGeomEntArray List(std::initializer_list<KvsEntityGeometry> items) {
  kvsGeomEntArray list;
  for (const KvsEntityGeometry& item : items) list.Add(item);
  return list;
}

KvElementOverride Record(std::int32_t key, std::int32_t visible, DWORD colour = KVS_COLOR_UNSET) {
  KvElementOverride record;
  record.key = key;
  record.visible = visible;
  record.color = colour;
  // The colour flag is set only when a colour is given. Record(1, 0) thus changes visibility
  // alone, and Record(2, 1, kRed) also asks for a colour.
  if (colour != KVS_COLOR_UNSET) record.flags = KVS_ELEMENT_OVERRIDE_COLOR;
  return record;
}

class ExplodeGeometryTest : public ExplodeTest {
 protected:
  void TearDown() override {
    // The hidden-parts settings live outside the fixture and are changed by the row loop, so the
    // defaults are put back for the tests that follow.
    SetHiddenElementsSettings(KvsHiddenElementsSettings());
    ExplodeTest::TearDown();
  }
  // The made entities as "<description> <colour>".
  std::vector<std::string> Coloured() const {
    // Joining description and colour in one string lets a single comparison check class, position,
    // colour and order together.
    std::vector<std::string> lines;
    for (int i = 0; i < m_made.GetSize(); ++i) lines.push_back(Describe(m_made[i]) + " " + ColourOf(m_made[i]));
    return lines;
  }
};

TEST_F(ExplodeGeometryTest, ListsBecomeEntitiesInOrder) {
  KvsArray<KvElementOverride> records;
  // Key 1 is hidden and has no colour of its own, so where hidden parts are shown it takes the
  // blue of the settings. Key 2 is visible and carries a colour, so it is green in both modes.
  records.Add(Record(1, 0));
  records.Add(Record(2, 1, kRed));
  records.Add(Record(2, 1, kGreen));  // the last record of a key wins
  const KvGeMatrix3d lift = KvGeMatrix3d::translation({0, 0, 2});
  const KvGeMatrix3d shift = KvGeMatrix3d::translation({5, 0, 0});
  KvGeMatrix3d stretch = lift;  // lifted and stretched along x: a scale the hatch refuses
  // Only the x scale is changed: the line from 0 to 1 becomes 0 to 2 at z 2, while the unequal
  // scale makes both entities of the square drop out.
  stretch(0, 0) = 2.0;
  // Each row lists the expected entities in the order they must be made. An empty list is a valid
  // outcome: points, empty texts and texts of height 0.00005 leave nothing behind, and the call
  // still succeeds.
  struct Row {
    const char* name;
    kvsGeomEntArray list;
    bool showHidden;
    const KvGeMatrix3d* transform;
    std::vector<std::string> made;
  } rows[] = {
      {"points only", List({KvsEntityGeometry(KvGePoint3d(1, 1, 0)), KvsEntityGeometry(KvGePoint3d(2, 2, 0))}),
       false, nullptr, {}},
      {"a failing item is skipped",
       List({Line(0, 1), KvsEntityGeometry(KvGeLine3d({0, 0, 0}, {1, 0, 0})), Line(2, 3)}), false, nullptr,
       {"AcDbLine 0,0,0 1,0,0 bylayer", "AcDbLine 2,0,0 3,0,0 bylayer"}},
      {"empty and too low texts are left out", List({Text(u"", 2.5), Text(u"A", 0.00005)}), false, nullptr, {}},
      {"a fill colour gives a SOLID hatch in it first", List({SolidSquare(kBlue)}), false, nullptr,
       {"AcDbHatch SOLID rgb(0,0,255)", "AcDbHatch SOLID bylayer"}},
      {"a hatch without a fill colour", List({SolidSquare(KVS_COLOR_NONE)}), false, nullptr,
       {"AcDbHatch SOLID bylayer"}},
      {"hidden parts left out; the last record of a key wins", List({Line(0, 1, 1), Line(1, 2, 2), Line(2, 3, 7)}),
       false, nullptr, {"AcDbLine 1,0,0 2,0,0 rgb(0,255,0)", "AcDbLine 2,0,0 3,0,0 bylayer"}},
      {"hidden parts shown in the hidden-parts colour", List({Line(0, 1, 1), Line(1, 2, 2)}), true, nullptr,
       {"AcDbLine 0,0,0 1,0,0 rgb(0,0,255)", "AcDbLine 1,0,0 2,0,0 rgb(0,255,0)"}},
      {"a framed text gets a white wipeout before it", List({Text(u"T", 2.5, kvsText::kBackground)}), false,
       nullptr, {"AcDbWipeout rgb(255,255,255)", "AcDbText T bylayer"}},
      {"a framed text with a colour override gets none", List({Text(u"T", 2.5, kvsText::kBackground, 1)}), true,
       nullptr, {"AcDbText T rgb(0,0,255)"}},
      {"the transform applies to every entity", List({Line(0, 1), Text(u"T", 2.5)}), false, &lift,
       {"AcDbLine 0,0,2 1,0,2 bylayer", "AcDbText T bylayer"}},
      {"hatches move in their plane", List({SolidSquare(kBlue)}), false, &shift,
       {"AcDbHatch SOLID rgb(0,0,255)", "AcDbHatch SOLID bylayer"}},
      {"an entity that refuses the transform is dropped, not left in place", List({Line(0, 1), SolidSquare(kBlue)}),
       false, &stretch, {"AcDbLine 0,0,2 2,0,2 bylayer"}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The settings are set anew for every row because the previous row may have switched hidden
    // parts on.
    SetHiddenElementsSettings({row.showHidden, kBlue});
    // S_OK is expected in every row, including those where an item fails or refuses the transform:
    // a bad item costs its own entities, not the whole list. The records go to every row but
    // affect only items that carry a key.
    EXPECT_EQ(CEntCvt::ExplodeGeometry(m_made, row.list, 0, nullptr, row.transform, &records, 1.0), S_OK);
    EXPECT_THAT(Coloured(), ElementsAreArray(row.made));
    for (int i = 0; i < m_made.GetSize(); ++i) {
      // An entity without an object id belongs to no database, so the caller still has to dispose
      // of it.
      EXPECT_TRUE(m_made[i]->objectId().isNull()) << "not in a database";
      AcDbExtents extents;
      // The stand-in hatch lies in the XY plane (no elevation): its extents stay at z 0.
      if (row.transform && !AcDbHatch::cast(m_made[i]) && m_made[i]->getGeomExtents(extents) == Acad::eOk) {
        // Only the lifted and stretched rows get this far, as the shifted row makes nothing but
        // hatches. Both matrices raise by 2, hence the fixed value.
        EXPECT_DOUBLE_EQ(extents.minPoint().z, 2.0);
      }
    }
    // ExplodeGeometry adds to the list it is given, so without this the next row would also find
    // the entities of this one.
    Free();
  }
  // The log is read once after the loop. The message comes from items that could not be made into
  // an entity, such as the infinite line in the second row.
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:CEntCvt::CreateEntity("));
}

TEST_F(ExplodeGeometryTest, TextsOwnGeometryReplacesTheText) {
  // Layer X really exists in the drawing, so a line that does not land on it shows that the layer
  // name was cleared, not that the lookup failed.
  const AcDbObjectId other = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"X");
  AcDbLine reference;
  reference.setDatabaseDefaults(m_db);

  // This item does not ask to keep its properties, so it must come out with the red and the
  // linetype scale of the text that holds it.
  KvsEntityGeometry plain = Line(0, 1);
  plain.setSProperty(kGEP_LayerName, KvsStringW(u"X"));
  KvsEntityGeometry own = Line(1, 2);
  // This mark is what separates the two items: the line keeps its green and its scale 3.0, though
  // its layer name is cleared all the same.
  own.setIProperty(kGEP_KeepOwnProperties, 1);
  own.setColor(kGreen);
  own.setRProperty(kGEP_LinetypeScale, 3.0);
  own.setSProperty(kGEP_LayerName, KvsStringW(u"X"));
  KvsEntityGeometry text = Text(u"T", 2.5);
  text.setColor(kRed);
  text.setRProperty(kGEP_LinetypeScale, 1.5);
  // The list is set on a local text, which is then written back with setText; changing withList
  // alone would leave the item as it was.
  kvsText withList = text.text();
  withList.setGeometry(List({plain, own}));
  text.setText(withList);
  const KvGeMatrix3d lift = KvGeMatrix3d::translation({0, 0, 2});
  const KvGeMatrix3d shift = KvGeMatrix3d::translation({5, 0, 0});
  KvGeMatrix3d stretch = lift;  // lifted and stretched along x: a scale the hatch refuses
  stretch(0, 0) = 2.0;

  EXPECT_EQ(CEntCvt::ExplodeGeometry(m_made, List({text}), 0, &reference, &lift, nullptr, 2.0), S_OK);
  // Two lines and no AcDbText are expected, in the order of the text's list, so the list replaces
  // the text and is not added to it. Both are at z 2, which shows that the transform reaches
  // nested items.
  EXPECT_THAT(Coloured(), ElementsAre("AcDbLine 0,0,2 1,0,2 rgb(255,0,0)", "AcDbLine 1,0,2 2,0,2 rgb(0,255,0)"));
  ASSERT_EQ(m_made.GetSize(), 2);
  EXPECT_EQ(m_made[0]->layerId(), reference.layerId()) << "layer 769 cleared";
  EXPECT_EQ(m_made[1]->layerId(), reference.layerId()) << "layer 769 cleared, own properties kept";
  EXPECT_NE(m_made[0]->layerId(), other);
  // The factor 2.0 passed to the call is not applied to this scale, which stays 1.5 and does not
  // become 3.0.
  EXPECT_DOUBLE_EQ(m_made[0]->linetypeScale(), 1.5) << "the text's properties";
  // Here the factor does count: 3.0 * 2.0 = 6.0.
  EXPECT_DOUBLE_EQ(m_made[1]->linetypeScale(), 6.0) << "own scale times the factor";
}

TEST_F(ExplodeGeometryTest, ReferencesExplodeTheReferencedGeometryOnce) {
  auto* target = new GeometrySource;
  // The smart pointer holds the target for the whole test, while the manager lets the explode find
  // it by id.
  MObjPtr<IKvObject> held(static_cast<IKvObject*>(target));
  ASSERT_EQ(gpKvObjManager->RegisterObject(target), S_OK);
  kvsObjGeomRef reference;
  reference.id = target->m_ID;
  // The list contains a reference to its own owner. Following it again would never end, so the
  // explode must notice that this id is already in progress and pass over the inner reference.
  target->geometry = List({Line(0, 1), KvsEntityGeometry(reference)});  // refers back to itself
  const KvGeMatrix3d lift = KvGeMatrix3d::translation({0, 0, 2});
  const KvGeMatrix3d shift = KvGeMatrix3d::translation({5, 0, 0});
  KvGeMatrix3d stretch = lift;  // lifted and stretched along x: a scale the hatch refuses
  stretch(0, 0) = 2.0;

  EXPECT_EQ(CEntCvt::ExplodeGeometry(m_made, List({KvsEntityGeometry(reference), Line(5, 6)}), 0, nullptr, &lift,
                                     nullptr, 1.0),
            S_OK);
  // The target's line appears once and at z 2, not 4, so the transform is applied a single time
  // through the reference. The line after the reference is still made, so the refused inner
  // reference does not stop the outer list.
  EXPECT_THAT(Described(), ElementsAre("AcDbLine 0,0,2 1,0,2", "AcDbLine 5,0,2 6,0,2"));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: ReferenceInProgress(id) "));
  // The manager is shared beyond this test, so the target is taken out before its holder goes out
  // of scope.
  gpKvObjManager->UnregisterObject(target->m_ID);
}

TEST_F(ExplodeGeometryTest, TextLineThicknessForTheModulesOwnEntities) {
  // The class has to be registered with the host runtime before an object of it is created and
  // added to the database.
  kvsDbObject::rxInit();
  auto& params = kvs::testing::kvtyp::defParams();
  auto* platform = new CKvDbEntity;
  MObjPtr<IKvObject> held(static_cast<IKvObject*>(platform));
  auto* carrier = new kvsDbObject;
  // This link is what makes the carrier one of the module's own entities: through it the host
  // object leads to the platform entity whose scale the rows change.
  carrier->setDbObject(platform);
  AcDbObjectId carrierId;
  ASSERT_EQ(m_db->addAcDbObject(carrierId, carrier), Acad::eOk);
  // The carrier is closed after being added so that the rows can open it again for reading.
  carrier->close();
  const AcDbObjectId lineId = Add<AcDbLine>();

  // In the mode 1 row the text height 2.5 over the object scale 2.5 is 1, so the result is the
  // setting's own value, 0.50 mm. With object scale 0 the quotient has no finite value, and the
  // widest standard weight, 2.11 mm, is expected. Where no thickness applies, the weight stays by
  // layer.
  struct Row {
    const char* name;
    const char16_t* setting;  // parameter 1078: a value (mode 2) or a scale (mode 1)
    double objectScale;
    bool moduleEntity;
    AcDb::LineWeight expected;
  } rows[] = {
      {"mode 2: the value", u"0.5", 1.0, true, AcDb::kLnWt050},
      {"mode 1: value times height over the object scale", u"2/1", 2.5, true, AcDb::kLnWt050},
      {"mode 1, object scale 0: saturated", u"2/1", 0.0, true, AcDb::kLnWt211},
      {"another reference: none", u"0.5", 1.0, false, AcDb::kLnWtByLayer},
      {"mode 0: none", u"abc", 1.0, true, AcDb::kLnWtByLayer},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    params.setValueParam(1078, KVSVariant(row.setting));
    kvs::testing::kvtyp::objManager().bumpStamp();
    // The scale is changed on the platform entity directly, so the carrier in the database need
    // not be opened for writing.
    platform->m_scale = row.objectScale;  // the entity's "Scale"
    AcDbEntity* reference = nullptr;
    ASSERT_EQ(acdbOpenObject(reference, row.moduleEntity ? carrierId : lineId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(CEntCvt::ExplodeGeometry(m_made, List({Text(u"T", 2.5)}), 0x8000, reference, nullptr, nullptr, 1.0),
              S_OK);
    // The reference is closed before the checks, so that an assertion that ends the test does not
    // leave it open.
    reference->close();
    ASSERT_EQ(m_made.GetSize(), 1);
    EXPECT_EQ(m_made[0]->lineWeight(), row.expected);
    Free();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
