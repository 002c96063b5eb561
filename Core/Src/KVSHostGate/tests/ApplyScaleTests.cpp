// Applying a drawing scale to selected objects of every kind, under the drafting-standard rules with a
// linetype scale and LTSCALE other than 1, and outside the rules.
#include "ScaleDlg/ApplyScale.h"
#include "ScaleFixture.h"

#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbText.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IsClosed;

constexpr double kLinetypeScale = 4.0;  // each entity's own
constexpr double kLtscale = 2.0;        // the drawing's LTSCALE
constexpr double kScale = 100.0;        // the scale applied
// The factor for sizes: 100 / 2 / 4 = 12.5. Leaving out LTSCALE would give 25 and leaving out the
// entity's linetype scale 50, so either slip shows in the expected sizes.
constexpr double kRatio = kScale / kLtscale / kLinetypeScale;

// Gives back the same pointer with its concrete type, so an entity can be made, prepared and
// handed to AddLinked in one expression.
template <class T>
T* WithLinetypeScale(T* entity) {
  entity->setLinetypeScale(kLinetypeScale);
  return entity;
}

class ApplyScaleTest : public kvs::testing::gate::ScaleTest {
 protected:
  void SetUp() override {
    ScaleTest::SetUp();
    ASSERT_EQ(m_db->setLtscale(kLtscale), Acad::eOk);
  }
  void TearDown() override {
    // The extension is a member of the fixture and dies with it, while the class descriptor is
    // shared by the tests, so it must come off here. TearDown also runs after a failed assertion,
    // which a removal at the end of the test body would not.
    AcDbLine::desc()->delX(KvRxObjectExtension::desc());
    ScaleTest::TearDown();
  }

  // Applies the scale to the one object and reads its entity back.
  template <class T, class Check>
  void ApplyAndCheck(const kvsWorkID& id, Check check) {
    EXPECT_EQ(ApplyScaleToSelection(kScale, List({id})), S_OK);
    // Checked before OpenRead, because the helper's own open would otherwise count as the object
    // being held. It shows that the apply step closed what it opened.
    EXPECT_TRUE(IsClosed(gIdsManager.getIdByKvsId(id)));
    T* entity = OpenRead<T>(id);
    // A failure returns from this helper only; the calling test goes on with its next kind.
    ASSERT_NE(entity, nullptr);
    // The checks use EXPECT, so they come back even on a mismatch and the close below is reached.
    check(*entity);
    entity->close();
  }

  kvs::testing::gate::ScriptedObjectExtension m_extension;
};

// Under the rules each kind takes the scale its own way; its linetype scale becomes scale ÷ LTSCALE.
TEST_F(ApplyScaleTest, EachKindTakesTheScaleUnderTheRules) {
  SetRules(true);
  // 100 / 2 = 50, which replaces the entity's 4 rather than multiplying it. The size ratio is the
  // same change seen as a factor: 50 / 4 = 12.5.
  const double newLinetypeScale = kScale / kLtscale;

  {
    SCOPED_TRACE("text: height × ratio");
    auto* text = WithLinetypeScale(new AcDbText(AcGePoint3d(1, 2, 0), u"T"));
    text->setHeight(2.0);
    ApplyAndCheck<AcDbText>(AddLinked(text, true), [&](AcDbText& e) {
      // 2 × 12.5 = 25.
      EXPECT_DOUBLE_EQ(e.height(), 2.0 * kRatio);
      EXPECT_EQ(e.linetypeScale(), newLinetypeScale);
    });
  }
  {
    SCOPED_TRACE("multiline text: scaled about its location");
    auto* text = WithLinetypeScale(new AcDbMText);
    // Away from the origin on purpose: scaling about the origin would carry the location to (125,
    // 62.5), scaling about the location leaves it where it is.
    text->setLocation(AcGePoint3d(10, 5, 0));
    text->setTextHeight(2.0);
    ApplyAndCheck<AcDbMText>(AddLinked(text, true), [&](AcDbMText& e) {
      EXPECT_TRUE(e.location().isEqualTo(AcGePoint3d(10, 5, 0)));
      EXPECT_DOUBLE_EQ(e.textHeight(), 2.0 * kRatio);
      EXPECT_EQ(e.linetypeScale(), newLinetypeScale);
    });
  }
  // Both pattern types start with scale 3 and spacing 2, so each run shows which value changed and
  // which stayed. The predefined pattern ends with 100 and 2, the user lines with 3 and 25.
  for (const auto& [type, name] : {std::pair{AcDbHatch::kPreDefined, u"ANSI31"}, std::pair{AcDbHatch::kUserDefined, u"_USER"}}) {
    SCOPED_TRACE(type == AcDbHatch::kPreDefined ? "predefined pattern: the scale" : "user lines: spacing × ratio");
    auto* hatch = WithLinetypeScale(new AcDbHatch);
    hatch->setPattern(type, name);
    hatch->setPatternScale(3.0);
    hatch->setPatternSpace(2.0);
    ApplyAndCheck<AcDbHatch>(AddLinked(hatch, true), [&](AcDbHatch& e) {
      EXPECT_EQ(e.patternScale(), type == AcDbHatch::kPreDefined ? kScale : 3.0);
      EXPECT_DOUBLE_EQ(e.patternSpace(), type == AcDbHatch::kPreDefined ? 2.0 : 2.0 * kRatio);
      EXPECT_EQ(e.patternType(), type);
      EXPECT_EQ(std::u16string(e.patternName()), name);
      EXPECT_EQ(e.linetypeScale(), newLinetypeScale);
    });
  }
  {
    SCOPED_TRACE("a plain geometry: only its linetype scale");
    ApplyAndCheck<AcDbLine>(AddLinked(WithLinetypeScale(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))), true),
                            [&](AcDbLine& e) { EXPECT_EQ(e.linetypeScale(), newLinetypeScale); });
  }
  {
    SCOPED_TRACE("leader: DIMSCALE");
    ApplyAndCheck<AcDbLeader>(AddLinked(WithLinetypeScale(new AcDbLeader), false), [&](AcDbLeader& e) {
      EXPECT_EQ(e.dimscale(), kScale);
      EXPECT_EQ(e.linetypeScale(), newLinetypeScale);
    });
  }
  {
    SCOPED_TRACE("multileader: its scale");
    ApplyAndCheck<AcDbMLeader>(AddLinked(WithLinetypeScale(new AcDbMLeader), false), [&](AcDbMLeader& e) {
      EXPECT_EQ(e.scale(), kScale);
      EXPECT_EQ(e.linetypeScale(), newLinetypeScale);
    });
  }
  {
    SCOPED_TRACE("table: scaled about its position");
    auto* table = WithLinetypeScale(new AcDbTable);
    ASSERT_EQ(table->setBlockTableRecord(AddBlock(u"Cells")), Acad::eOk);
    // As with the multiline text, a position off the origin tells scaling in place from scaling
    // about the origin, which would give (62.5, 62.5).
    table->setPosition(AcGePoint3d(5, 5, 0));
    ApplyAndCheck<AcDbTable>(AddLinked(table, false), [&](AcDbTable& e) {
      EXPECT_TRUE(e.position().isEqualTo(AcGePoint3d(5, 5, 0)));
      EXPECT_DOUBLE_EQ(e.scaleFactors().sx, kRatio);
      EXPECT_EQ(e.linetypeScale(), newLinetypeScale);
    });
  }
  {
    SCOPED_TRACE("platform entity without a size of its own: its scale, linetype scale kept");
    kvs::testing::SampleDbEntity* platform = nullptr;
    const kvsWorkID id = AddModuleEntity(1.0, 1.0, &platform);
    EXPECT_EQ(ApplyScaleToSelection(kScale, List({id})), S_OK);
    // Under the rules the scale goes to the entity's own scale and DimScale stays 1; outside them
    // the last test expects the reverse.
    EXPECT_EQ(platform->getScale(), kScale);
    EXPECT_EQ(platform->getDimScale(), 1.0);
  }
}

// A block reference gets u × scale, u the block's insertion unit in the drawing's unit (a metre block
// in a millimetre drawing: 1000); its attributes are scaled about its position by the change.
TEST_F(ApplyScaleTest, ABlockReferenceTakesTheUnitFactorAndItsAttributesFollow) {
  SetRules(true);
  ASSERT_EQ(m_db->setInsunits(4), Acad::eOk);
  const AcDbObjectId block = AddBlock(u"Metres");
  {
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(record->setBlockInsertUnits(6), Acad::eOk);
    // Closed before the reference is made and scaled, so that no write open of the block is left
    // in the way.
    record->close();
  }
  auto* reference = new AcDbBlockReference(AcGePoint3d(10, 0, 0), block);
  // Starting at 2 instead of 1 separates the outcomes: the new factor replaces the old one and
  // gives 100000, whereas multiplying would give 200000. It also makes the change for the
  // attributes, 50000, differ from the new factor.
  reference->setScaleFactors(AcGeScale3d(2.0));
  const kvsWorkID id = AddLinked(reference, false);
  AcDbObjectId attributeId;
  {
    AcDbBlockReference* open = OpenRead<AcDbBlockReference>(id);
    ASSERT_NE(open, nullptr);
    // OpenRead gives the reference open for read, and appending an attribute needs it open for
    // write.
    ASSERT_EQ(open->upgradeOpen(), Acad::eOk);
    auto* attribute = new AcDbAttribute;
    attribute->setPosition(AcGePoint3d(12, 0, 0));
    ASSERT_EQ(open->appendAttribute(attributeId, attribute), Acad::eOk);
    // Appending leaves the attribute open, so it is closed here along with its owner; the apply
    // step has to open both again.
    attribute->close();
    open->close();
  }
  EXPECT_EQ(ApplyScaleToSelection(kScale, List({id})), S_OK);
  AcDbBlockReference* scaled = OpenRead<AcDbBlockReference>(id);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->scaleFactors(), AcGeScale3d(1000.0 * kScale));
  scaled->close();
  AcDbAttribute* attribute = nullptr;
  ASSERT_EQ(acdbOpenObject(attribute, attributeId, AcDb::kForRead), Acad::eOk);
  // 2 units from the position, times 100000 / 2.
  EXPECT_TRUE(attribute->position().isEqualTo(AcGePoint3d(10 + 2 * 1000.0 * kScale / 2.0, 0, 0)));
  attribute->close();
  // Asked only after the test's own close, since the read open above would count as well.
  EXPECT_TRUE(IsClosed(attributeId));
}

// Outside the rules a platform entity gets the real property "DimScale"; an extension that keeps the
// scale takes it in either mode; objects without a platform entity or that do not open are passed
// over; the object manager carries out its notices once.
TEST_F(ApplyScaleTest, PlainScaleExtensionsSkippedObjectsAndOneFlush) {
  SetRules(false);
  kvs::testing::SampleDbEntity* platform = nullptr;
  const kvsWorkID entity = AddModuleEntity(1.0, 1.0, &platform);
  auto* bare = WithLinetypeScale(new AcDbMLeader);
  const AcDbObjectId bareId = Append(bare);
  // The multileader is appended without AddLinked, so this work id leads to a host object that has
  // no platform entity behind it.
  const kvsWorkID unlinked = gIdsManager.getKvsIdByAcadId(bareId, true);
  const kvsWorkID unopenable = AddUnopenable();
  // Emptied after the setup, so the count below takes in only calls made from here on.
  kvs::testing::journal("kvtyp.objmgr").clear();

  // The two objects to be passed over stand ahead of the platform entity: a loop that gave up at
  // the first of them would leave its DimScale at 1. Passing them over is no failure, so the
  // result is still S_OK.
  EXPECT_EQ(ApplyScaleToSelection(kScale, List({unlinked, unopenable, entity})), S_OK);
  EXPECT_EQ(platform->getDimScale(), kScale);
  EXPECT_EQ(platform->getScale(), 1.0);
  const std::vector<std::string> calls = kvs::testing::journal("kvtyp.objmgr").lines();
  // One flush for a list of three, so the notices are carried out per call and not per object.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Flush"), 1);
  AcDbMLeader* untouched = nullptr;
  ASSERT_EQ(acdbOpenObject(untouched, bareId, AcDb::kForRead), Acad::eOk);
  // The scale is still 1, although the same kind takes 100 in the first test, where it is linked.
  EXPECT_EQ(untouched->scale(), 1.0);
  untouched->close();

  m_extension.keepsDrawingScale = true;
  // The extension hangs on the class, not on one object, so it answers for each AcDbLine until
  // TearDown removes it.
  AcDbLine::desc()->addX(KvRxObjectExtension::desc(), &m_extension);
  const kvsWorkID kept = AddLinked(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), true);
  for (bool rules : {false, true}) {
    SetRules(rules);
    // A different scale for each mode lets the record tell the calls apart: 10 outside the rules,
    // then 20 under them.
    EXPECT_EQ(ApplyScaleToSelection(rules ? 20.0 : 10.0, List({kept})), S_OK);
  }
  // Comparing the whole list also catches a scale handed over twice or in the wrong order.
  EXPECT_EQ(m_extension.drawingScaleSets, (std::vector<double>{10.0, 20.0}));
  EXPECT_TRUE(IsClosed(gIdsManager.getIdByKvsId(kept)));
}

}  // namespace KVS_UNITY_ID
}  // namespace
