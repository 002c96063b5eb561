// The multiline text's bounding points, and its data hook: a subclass that files, moves, measures and
// draws only through the entity-level calls keeps the text's own data.
#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/ViewTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;

constexpr double kPi = std::numbers::pi;

bool Near(const AcGePoint3d& a, const AcGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

std::string Text(const AcGePoint3d& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

// Text of height 2 at (10, 20, 0): a character is 1.2 wide, two lines are 2 + 10/3 deep.
TEST(MTextBounds, CornersFollowAttachmentRotationAndLines) {
  const double twoLines = 2.0 + 10.0 / 3.0;
  struct Case {
    const char* name;
    const char16_t* contents;
    AcDbMText::AttachmentPoint attachment;
    double rotation;
    AcGePoint3d topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {"top left, one line", u"AB", AcDbMText::kTopLeft, 0.0, {10, 20, 0}, {12.4, 20, 0}, {10, 18, 0}, {12.4, 18, 0}},
      {"middle centre, two lines", u"AB\\PCDE", AcDbMText::kMiddleCenter, 0.0, {8.2, 20 + twoLines / 2, 0},
       {11.8, 20 + twoLines / 2, 0}, {8.2, 20 - twoLines / 2, 0}, {11.8, 20 - twoLines / 2, 0}},
      // Turned a quarter: the text runs up +y and its lines go down towards +x.
      {"bottom right, turned", u"AB", AcDbMText::kBottomRight, kPi / 2, {8, 17.6, 0}, {8, 20, 0}, {10, 17.6, 0},
       {10, 20, 0}},
      // A stack counts its longer part at 0.7 of the height: 1.2 + 2 x 0.84.
      {"stack", u"A\\S12/3;", AcDbMText::kTopLeft, 0.0, {10, 20, 0}, {12.88, 20, 0}, {10, 18, 0}, {12.88, 18, 0}},
      // Without a line the box shrinks to the location.
      {"empty", u"", AcDbMText::kMiddleCenter, 0.0, {10, 20, 0}, {10, 20, 0}, {10, 20, 0}, {10, 20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbMText mtext;  // a scratch text, in no database
    mtext.setContents(c.contents);
    mtext.setLocation(AcGePoint3d(10, 20, 0));
    mtext.setTextHeight(2.0);
    mtext.setAttachment(c.attachment);
    mtext.setRotation(c.rotation);
    AcGePoint3dArray points;
    mtext.getBoundingPoints(points);
    ASSERT_EQ(points.length(), 4);
    const AcGePoint3d expected[4] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(points[i], expected[i])) << i << ": " << Text(points[i]);
  }
}

// In a drawing, a text of height 0 takes its style's size; the fault point gives no points at all.
TEST(MTextBounds, StyleSizeInADrawingAndTheFaultPoint) {
  AcDbDatabase db(true, true);
  AcDbTextStyleTableRecord* style = nullptr;
  ASSERT_EQ(acdbOpenObject(style, db.textstyle(), AcDb::kForWrite), Acad::eOk);
  style->setTextSize(5.0);
  style->close();
  auto* mtext = new AcDbMText;
  mtext->setContents(u"ABCD");
  mtext->setTextStyle(db.textstyle());
  const AcDbObjectId id = AppendClosed(db, mtext);

  ASSERT_EQ(acdbOpenObject(mtext, id, AcDb::kForRead), Acad::eOk);
  AcGePoint3dArray points;
  mtext->getBoundingPoints(points);
  ASSERT_EQ(points.length(), 4);
  EXPECT_TRUE(Near(points[3], AcGePoint3d(12, -5, 0))) << Text(points[3]);

  kvs::testing::faults().failAlways("host.mtext.boundingPoints");
  mtext->getBoundingPoints(points);
  EXPECT_EQ(points.length(), 0);
  AcDbExtents extents;
  EXPECT_EQ(mtext->getGeomExtents(extents), Acad::eInvalidExtents);
  mtext->close();
}

// A marker-like subclass: files its own version item after the entity-level data, and moves, measures
// and draws through the entity's and the object's forms only.
class HookedText : public AcDbMText {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvsTestHookedText"); }
  int version = 7;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
    filer->writeInt32(version);
    return filer->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
    if (Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return status;
    Adesk::Int32 read = 0;
    filer->readInt32(&read);
    version = read;
    return filer->filerStatus();
  }
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override {
    return AcDbEntity::subGetGeomExtents(extents);
  }

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override { return AcDbObject::subWorldDraw(draw); }
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override { return AcDbEntity::subTransformBy(xform); }
};

class MTextDataHook : public testing::Test {
 protected:
  void SetUp() override {
    newAcRxClass(u"KvsTestHookedText", u"AcDbMText", 0, []() -> AcRxObject* { return new HookedText; });
    acrxBuildClassHierarchy();
  }
};

TEST_F(MTextDataHook, EntityLevelCallsKeepTheTextsData) {
  const std::u16string path = (kvs::testing::scratch() / "hooked.dwg").u16string();
  AcDbHandle handle;
  {
    AcDbDatabase db(true, true);
    auto* text = new HookedText;
    text->setContents(u"AB\\PCDE");
    text->setLocation(AcGePoint3d(1, 2, 3));
    text->setTextHeight(2.0);
    text->setWidth(9.0);
    text->setAttachment(AcDbMText::kBottomCenter);
    text->setLineSpacingFactor(1.5);
    text->setFlowDirection(AcDbMText::kTtoB);
    text->setTextStyle(db.textstyle());
    text->setRotation(0.25);
    text->setBackgroundFill(true);
    text->setUseBackgroundColor(true);
    AcCmColor fill;
    fill.setColorIndex(3);
    text->setBackgroundFillColor(fill);
    text->setBackgroundScaleFactor(1.1);
    text->version = 9;
    handle = AppendClosed(db, text).handle();
    ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
  }
  AcDbDatabase copy(false, true);
  ASSERT_EQ(copy.readDwgFile(path.c_str()), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(copy.getAcDbObjectId(id, false, handle), Acad::eOk);
  AcDbMText* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(opened->isA(), acrxFindAcRxClass(u"KvsTestHookedText"));
  auto* text = static_cast<HookedText*>(opened);
  EXPECT_EQ(text->version, 9);
  EXPECT_EQ(std::u16string(text->kvsContents()), u"AB\\PCDE");
  EXPECT_EQ(text->location(), AcGePoint3d(1, 2, 3));
  EXPECT_EQ(text->textHeight(), 2.0);
  EXPECT_EQ(text->width(), 9.0);
  EXPECT_EQ(text->attachment(), AcDbMText::kBottomCenter);
  EXPECT_EQ(text->lineSpacingFactor(), 1.5);
  EXPECT_EQ(text->flowDirection(), AcDbMText::kTtoB);
  EXPECT_EQ(text->textStyle(), copy.textstyle());
  EXPECT_NEAR(text->rotation(), 0.25, 1e-12);
  EXPECT_TRUE(text->backgroundFillOn());
  EXPECT_TRUE(text->useBackgroundColorOn());
  AcCmColor fill;
  double scale = 0.0;
  ASSERT_EQ(text->getBackgroundFillColor(fill), Acad::eOk);
  ASSERT_EQ(text->getBackgroundScaleFactor(scale), Acad::eOk);
  EXPECT_EQ(fill.colorIndex(), 3);
  EXPECT_EQ(scale, 1.1);

  // Moved through the entity's form: the location, the direction and the height follow.
  text->setRotation(0.0);
  AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)) * AcGeMatrix3d::scaling(2.0);
  ASSERT_EQ(text->transformBy(move), Acad::eOk);
  EXPECT_EQ(text->location(), AcGePoint3d(12, 4, 6));
  EXPECT_EQ(text->textHeight(), 4.0);

  // Measured through the entity's form: the box of the bounding points.
  AcDbExtents extents;
  ASSERT_EQ(text->getGeomExtents(extents), Acad::eOk);
  AcGePoint3dArray corners;
  text->getBoundingPoints(corners);
  EXPECT_EQ(extents.minPoint(), corners[2]);
  EXPECT_EQ(extents.maxPoint(), corners[1]);
  text->close();

  // Drawn through the object's form: one text primitive per line.
  auto& recorder = kvs::testing::host::giRecorder();
  ASSERT_EQ(kvs::testing::host::regen(id), Acad::eOk);
  const auto texts = recorder.primitives("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, u"AB");
  EXPECT_EQ(texts[1]->text, u"CDE");
}

// The background fill: off by default, the scale kept within 1 to 5, and the drawn colour taken from the
// display's model background while the drawing's background colour is in use.
TEST(MTextBackgroundFill, DefaultsScaleRangeAndTheDrawingsBackground) {
  AcDbMText text;
  EXPECT_FALSE(text.backgroundFillOn());
  EXPECT_FALSE(text.useBackgroundColorOn());
  double scale = 0.0;
  text.getBackgroundScaleFactor(scale);
  EXPECT_EQ(scale, 1.5);
  for (double refused : {0.99, 5.01, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(text.setBackgroundScaleFactor(refused), Acad::eInvalidInput);
  text.getBackgroundScaleFactor(scale);
  EXPECT_EQ(scale, 1.5);

  AcCmColor fill;
  fill.setColorIndex(5);
  ASSERT_EQ(text.setBackgroundFillColor(fill), Acad::eOk);
  EXPECT_EQ(text.kvsEffectiveFillColor(), fill);
  kvs::testing::host::setDisplayColors(0x00302010, 0xFFFFFF);
  ASSERT_EQ(text.setUseBackgroundColor(true), Acad::eOk);
  const AcCmColor background = text.kvsEffectiveFillColor();
  EXPECT_TRUE(background.isByColor());
  EXPECT_EQ(background.red(), 0x10);
  EXPECT_EQ(background.green(), 0x20);
  EXPECT_EQ(background.blue(), 0x30);
}

}  // namespace KVS_UNITY_ID
}  // namespace
