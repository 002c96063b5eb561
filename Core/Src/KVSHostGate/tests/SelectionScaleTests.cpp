// The scale of selected objects by their kind, in and out of the drafting-standard rules, and the
// common scale of a selection.
#include "ScaleDlg/SelectionScale.h"
#include "ScaleFixture.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcEd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A line of the test extension's own class, which keeps a drawing scale of its own.
AcDbEntity* ScaleKeepingLine() { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)); }

// TILEMODE 0 with the paper-space viewport current, or back to model space.
void SetPaperSpace(bool on) {
  // TILEMODE is set before CVPORT because viewport 1 is the paper-space viewport only while
  // TILEMODE is 0. The way back sets 1 and then 2. The same buffer serves both calls, so its type
  // is set once. A failed ASSERT leaves only this helper, and the calling test goes on.
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = on ? 0 : 1;
  ASSERT_EQ(acedSetVar(u"TILEMODE", &value), RTNORM);
  value.resval.rint = on ? 1 : 2;
  ASSERT_EQ(acedSetVar(u"CVPORT", &value), RTNORM);
}

AcDbEntity* LineWithLinetypeScale(double scale) {
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  line->setLinetypeScale(scale);
  return line;
}

// The pattern scale and the linetype scale differ on purpose, so a result shows which one was
// read: 5.0 is the pattern scale, 3.0 is the drawing's LTSCALE 2.0 times 1.5.
AcDbEntity* PatternHatch(AcDbHatch::HatchPatternType type, const ACHAR* name) {
  auto* hatch = new AcDbHatch;
  hatch->setPattern(type, name);
  hatch->setPatternScale(5.0);
  hatch->setLinetypeScale(1.5);
  return hatch;
}

class SelectionScaleTest : public kvs::testing::gate::ScaleTest {
 protected:
  void SetUp() override {
    ScaleTest::SetUp();
    ASSERT_EQ(m_db->setLtscale(2.0), Acad::eOk);
  }
  // The extension is a member of the fixture, while the class descriptor outlives the test. It
  // must come off before the fixture is destroyed, or later line objects would reach a dead
  // extension. TearDown also runs after a failed assertion.
  void TearDown() override {
    AcDbLine::desc()->delX(KvRxObjectExtension::desc());
    ScaleTest::TearDown();
  }

  kvs::testing::gate::ScriptedObjectExtension m_extension;
};

// Each kind alone, under the rules (also in paper space) and without them.
TEST_F(SelectionScaleTest, EachKindsScaleInAndOutOfTheRules) {
  // The object is made by a function, so it enters the drawing only when its row is reached. The
  // expected scales are the one under the rules and the one without them; -1 means no scale.
  struct Row {
    const char* name;
    std::function<kvsWorkID()> add;
    double standard, plain;
  };
  const std::vector<Row> rows{
      {"platform entity", [this] { return AddModuleEntity(50.0, 20.0); }, 50.0, 20.0},
      {"dimension",
       [this] {
         auto* dimension = new AcDbRotatedDimension;
         dimension->setDimscale(30.0);
         return AddLinked(dimension, false);
       },
       30.0, 30.0},
      {"leader",
       [this] {
         auto* leader = new AcDbLeader;
         leader->setDimscale(40.0);
         return AddLinked(leader, false);
       },
       40.0, -1.0},
      {"multileader",
       [this] {
         auto* leader = new AcDbMLeader;
         leader->setScale(60.0);
         return AddLinked(leader, false);
       },
       60.0, -1.0},
      {"predefined pattern", [this] { return AddLinked(PatternHatch(AcDbHatch::kPreDefined, u"ANSI31"), true); }, 5.0, -1.0},
      {"user-defined pattern: L × linetype scale",
       [this] { return AddLinked(PatternHatch(AcDbHatch::kUserDefined, u"_USER"), true); }, 3.0, -1.0},
      {"gradient: L × linetype scale",
       [this] {
         // The hatch keeps its predefined pattern and pattern scale 5.0, yet 3.0 is expected, so
         // being a gradient must outweigh the pattern type.
         auto* hatch = static_cast<AcDbHatch*>(PatternHatch(AcDbHatch::kPreDefined, u"ANSI31"));
         hatch->setHatchObjectType(AcDbHatch::kGradientObject);
         return AddLinked(hatch, true);
       },
       3.0, -1.0},
      {"proportional block reference",
       [this] {
         auto* reference = new AcDbBlockReference(AcGePoint3d(0, 0, 0), AddBlock(u"B"));
         reference->setScaleFactors(AcGeScale3d(2.0));
         return AddLinked(reference, false);
       },
       2.0, -1.0},
      {"non-proportional block reference",
       [this] {
         auto* reference = new AcDbBlockReference(AcGePoint3d(0, 0, 0), AddBlock(u"C"));
         // One differing axis (3.0 against 2.0) is enough to leave the reference without a scale,
         // even under the rules.
         reference->setScaleFactors(AcGeScale3d(2.0, 3.0, 2.0));
         return AddLinked(reference, false);
       },
       -1.0, -1.0},
      {"line: L × linetype scale", [this] { return AddLinked(LineWithLinetypeScale(1.5), true); }, 3.0, -1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The object is made once per row and measured in all three settings, so only the rules and
    // the space differ between the answers.
    const KvsArray<kvsWorkID> list = List({row.add()});
    SetRules(true);
    EXPECT_EQ(GetSelectionScale(list), row.standard);
    SetPaperSpace(true);
    EXPECT_EQ(GetSelectionScale(list), row.standard) << "paper space";
    // Model space comes back before the rules go off, so the plain scale is measured there and the
    // next row starts there too.
    SetPaperSpace(false);
    SetRules(false);
    EXPECT_EQ(GetSelectionScale(list), row.plain);
  }

  // The extension's scale comes first, in and out of the rules.
  m_extension.keepsDrawingScale = true;
  m_extension.keptScale = 7.0;
  // Registered only after the table has run: the extension applies to the line class as a whole,
  // and the line row above expects 3.0 and -1, not 7.0.
  AcDbLine::desc()->addX(KvRxObjectExtension::desc(), &m_extension);
  const KvsArray<kvsWorkID> kept = List({AddLinked(ScaleKeepingLine(), true)});
  for (bool rules : {true, false}) {
    SetRules(rules);
    EXPECT_EQ(GetSelectionScale(kept), 7.0);
  }
}

// The common scale: objects that do not open are passed over, the others agree within 0.0001 or give
// -1; an empty list gives -1.
TEST_F(SelectionScaleTest, TheCommonScaleOfASelection) {
  SetRules(true);
  const kvsWorkID unopenable = AddUnopenable();
  const kvsWorkID a = AddModuleEntity(50.0, 1.0);
  // It differs from the first by 0.00005, inside the tolerance of 0.0001. The exact 50.0 expected
  // below therefore shows that the first opened object's value is returned, not the last or a
  // mean.
  const kvsWorkID b = AddModuleEntity(50.00005, 1.0);
  const kvsWorkID c = AddModuleEntity(60.0, 1.0);
  EXPECT_EQ(GetSelectionScale(List({unopenable, a, b})), 50.0);
  // The last object agrees with the first again, but the 60.0 between them has already settled the
  // answer as -1.
  EXPECT_EQ(GetSelectionScale(List({a, c, b})), -1.0);
  EXPECT_EQ(GetSelectionScale(List({})), -1.0);
  EXPECT_EQ(GetSelectionScale(List({unopenable})), -1.0);
  // Objects opened for reading must be closed again on both paths, the agreeing one and the one
  // that ends in -1.
  for (const kvsWorkID& id : {a, b, c}) EXPECT_TRUE(kvs::testing::gate::IsClosed(gIdsManager.getIdByKvsId(id)));
}

}  // namespace KVS_UNITY_ID
}  // namespace
