// Tests of the raster image and its definition: the pixel frame and its transform, the whole-image clip,
// display values, the image dictionary and free names, filing through a save, and the readers' damage.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/ImageTesting.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HatchSamples.h"
#include "EntityRecordDamage.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Points2d;

class RasterImageTest : public ::testing::Test {
 protected:
  // A new database for each test, built with the default drawing so that model space exists, and
  // tied to no document.
  void SetUp() override { m_db = std::make_unique<AcDbDatabase>(true, true); }

  // A loaded definition of the file in the image dictionary (made when missing) under the key.
  AcDbObjectId AddDefinition(const ACHAR* path, const ACHAR* key) {
    // The helpers return an id, and an ASSERT macro can only be used in a function returning void,
    // so failures are recorded by EXPECT and the helper runs on.
    AcDbObjectId dictionaryId;
    EXPECT_EQ(AcDbRasterImageDef::createImageDictionary(m_db.get(), dictionaryId), Acad::eOk);
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    // Made on the heap because the dictionary's database takes ownership in setAt. The definition
    // stays open after that and must be closed here.
    auto* definition = new AcDbRasterImageDef;
    definition->setSourceFileName(path);
    AcDbObjectId id;
    EXPECT_EQ(dictionary->setAt(key, definition, id), Acad::eOk);
    // Loading picks up the pixel size registered for the path, so a test must call
    // setImagePixelSize before this helper.
    EXPECT_EQ(definition->load(), Acad::eOk);
    definition->close();
    dictionary->close();
    return id;
  }
  // An image in model space of the definition, placed at (1, 2, 0) with u = (8, 0, 0), v = (0, 2, 0)
  // turned a quarter about z when turned; closed.
  AcDbObjectId AddImage(const AcDbObjectId& definition, bool turned = false) {
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* image = new AcDbRasterImage;
    image->setImageDefId(definition);
    // Both placements have sides of length 8 and 2 and differ only in direction, so a test can
    // expect equal scales and different corners.
    EXPECT_TRUE(turned ? image->setOrientation(AcGePoint3d(1, 2, 0), AcGeVector3d(0, 8, 0), AcGeVector3d(-2, 0, 0))
                       : image->setOrientation(AcGePoint3d(1, 2, 0), AcGeVector3d(8, 0, 0), AcGeVector3d(0, 2, 0)));
    AcDbObjectId id;
    // From here the database owns the image. It is still open, so it is closed before its id is
    // handed out for reopening.
    EXPECT_EQ(space->appendAcDbEntity(id, image), Acad::eOk);
    image->close();
    space->close();
    return id;
  }

  // Owned by the fixture and destroyed after the test body, so the objects a test opens in it must
  // be closed by then.
  std::unique_ptr<AcDbDatabase> m_db;
};

// Pixels map onto the placement through the definition's size (1 × 1 without one); the scale is drawing
// units per pixel; the whole-image clip spans the frame.
TEST_F(RasterImageTest, PixelFrameTransformAndScale) {
  // Registers a size for the path alone; no image file is read from disk.
  kvs::testing::host::setImagePixelSize(u"C:/img/photo.png", 400, 100);
  const AcDbObjectId definition = AddDefinition(u"C:/img/photo.png", u"photo");
  struct Row {
    const char* name;
    bool turned;
    // Origin plus u plus v: straight gives (1+8, 2+2) = (9, 4), turned gives (1+0-2, 2+8+0) = (-1,
    // 10).
    AcGePoint3d corner;  // pixel (400, 100)
  } rows[] = {{"straight", false, AcGePoint3d(9, 4, 0)}, {"turned", true, AcGePoint3d(-1, 10, 0)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId id = AddImage(definition, row.turned);
    AcDbRasterImage* image = nullptr;
    ASSERT_EQ(acdbOpenObject(image, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(image->imageSize(), AcGeVector2d(400, 100));
    EXPECT_EQ(image->imageSize(true), AcGeVector2d(400, 100));
    // Side length over pixel count: 8 / 400 = 0.02 and 2 / 100 = 0.02. The turned row expects the
    // same positive values although its v is (-2, 0, 0), so lengths are used and not components.
    EXPECT_DOUBLE_EQ(image->scale().x, 0.02);
    EXPECT_DOUBLE_EQ(image->scale().y, 0.02);
    AcGeMatrix3d transform;
    ASSERT_TRUE(image->getPixelToModelTransform(transform));
    EXPECT_TRUE((transform * AcGePoint3d(0, 0, 0)).isEqualTo(AcGePoint3d(1, 2, 0)));
    EXPECT_TRUE((transform * AcGePoint3d(400, 100, 0)).isEqualTo(row.corner));
    // Starts at zero so that the check below proves the call filled it in.
    AcGeVector2d size(0, 0);
    ASSERT_EQ(image->setClipBoundaryToWholeImage(size), Acad::eOk);
    EXPECT_EQ(size, AcGeVector2d(400, 100));
    EXPECT_EQ(image->clipBoundaryType(), AcDbRasterImage::kRect);
    // The whole-image clip is stored as two opposite corners in pixels, not as four points or in
    // drawing units.
    EXPECT_EQ(image->clipBoundary().items(), Points2d({{0, 0}, {400, 100}}).items());
    image->close();
  }

  // Without a definition (a wipeout too) the frame is 1 × 1.
  AcDbWipeout wipeout;
  ASSERT_TRUE(wipeout.setOrientation(AcGePoint3d(0, 0, 0), AcGeVector3d(4, 0, 0), AcGeVector3d(0, 2, 0)));
  // The size is reported as zero, yet the scale divides by 1 × 1: 4 / 1 and 2 / 1. Code that
  // divides by imageSize itself must handle the zero.
  EXPECT_EQ(wipeout.imageSize(), AcGeVector2d(0, 0));
  EXPECT_EQ(wipeout.scale(), AcGeVector2d(4, 2));
  AcGeMatrix3d transform;
  wipeout.getPixelToModelTransform(transform);
  // With a frame of one pixel, pixel (1, 1) is already the far corner u + v = (4, 2).
  EXPECT_TRUE((transform * AcGePoint3d(1, 1, 0)).isEqualTo(AcGePoint3d(4, 2, 0)));
}

// The outline follows the clip boundary (two rectangle corners made four) or the frame; the extents are
// its box; the explode gives one closed polyline with the image's properties, and none for a wipeout or
// an image standing out of the XY plane.
TEST_F(RasterImageTest, OutlineExtentsAndExplode) {
  kvs::testing::host::setImagePixelSize(u"C:/img/photo.png", 400, 100);
  const AcDbObjectId definitionId = AddDefinition(u"C:/img/photo.png", u"photo");
  AcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(acdbOpenObject(definition, definitionId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(std::u16string(definition->activeFileName()), u"C:/img/photo.png");
  definition->close();
  AcDbRasterImage* image = nullptr;
  ASSERT_EQ(acdbOpenObject(image, AddImage(definitionId), AcDb::kForWrite), Acad::eOk);
  // A colour other than the default, so the exploded polyline can be seen to have taken it from
  // the image.
  image->setColorIndex(3);
  struct Row {
    const char* name;
    AcDbRasterImage::ClipBoundaryType type;
    AcGePoint2dArray clip;
    // Model-space points with the first repeated at the end. At 0.02 units per pixel the corners
    // (100, 0) and (200, 50) become (1+2, 2+0) = (3, 2) and (1+4, 2+1) = (5, 3), and the other two
    // corners are filled in between them.
    std::vector<AcGePoint3d> outline;
  } rows[] = {
      {"the frame", AcDbRasterImage::kInvalid, Points2d({}),
       {{1, 2, 0}, {9, 2, 0}, {9, 4, 0}, {1, 4, 0}, {1, 2, 0}}},
      {"two rectangle corners", AcDbRasterImage::kRect, Points2d({{100, 0}, {200, 50}}),
       {{3, 2, 0}, {5, 2, 0}, {5, 3, 0}, {3, 3, 0}, {3, 2, 0}}},
      {"a polygon", AcDbRasterImage::kPoly, Points2d({{0, 0}, {400, 0}, {0, 100}}),
       {{1, 2, 0}, {9, 2, 0}, {1, 4, 0}, {1, 2, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same image is reused for every row, so each call must fully replace the clip of the row
    // before.
    ASSERT_EQ(image->setClipBoundary(row.type, row.clip), Acad::eOk);
    AcGePoint3dArray vertices;
    ASSERT_EQ(image->getVertices(vertices), Acad::eOk);
    ASSERT_EQ(vertices.length(), static_cast<int>(row.outline.size()));
    for (int i = 0; i < vertices.length(); ++i) EXPECT_TRUE(vertices[i].isEqualTo(row.outline[i])) << i;
    AcDbExtents extents;
    ASSERT_EQ(image->getGeomExtents(extents), Acad::eOk);
    // Works as the minimum because every row's outline begins at its lower left corner; a new row
    // must do so too.
    EXPECT_TRUE(extents.minPoint().isEqualTo(row.outline[0]));
    AcDbVoidPtrArray parts;
    ASSERT_EQ(image->explode(parts), Acad::eOk);
    ASSERT_EQ(parts.length(), 1);
    // The explode returns new objects outside any database that the caller owns, so the smart
    // pointer deletes this one at the end of the pass.
    std::unique_ptr<AcDbPolyline> outline(AcDbPolyline::cast(static_cast<AcRxObject*>(parts[0])));
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->isClosed());
    // The closed flag replaces the repeated last point: five outline points make four vertices,
    // and the triangle's four make three.
    EXPECT_EQ(outline->numVerts(), row.outline.size() - 1);
    EXPECT_EQ(outline->colorIndex(), 3);
  }
  AcDbVoidPtrArray none;
  // With v along z the image stands in the XZ plane, where the explode makes no polyline.
  ASSERT_TRUE(image->setOrientation(AcGePoint3d(0, 0, 0), AcGeVector3d(8, 0, 0), AcGeVector3d(0, 0, 2)));
  EXPECT_EQ(image->explode(none), Acad::eNotApplicable) << "standing upright";
  image->close();
  AcDbWipeout wipeout;
  EXPECT_EQ(wipeout.explode(none), Acad::eNotApplicable);
  // Neither refused explode may have added anything to the array.
  EXPECT_EQ(none.length(), 0);
}

// Rectangles take two or four corners; display options and the three levels keep their ranges.
TEST_F(RasterImageTest, ClipKindsDisplayOptionsAndLevels) {
  // Lives on the stack and in no database; these setters need neither a definition nor an open for
  // write.
  AcDbRasterImage image;
  EXPECT_EQ(image.setClipBoundary(AcDbRasterImage::kRect, Points2d({{0, 0}, {1, 0}, {1, 1}, {0, 1}})), Acad::eOk);
  EXPECT_EQ(image.clipBoundary().length(), 4);
  // Three corners are refused, and the four-corner boundary set before must survive the refusal.
  EXPECT_EQ(image.setClipBoundary(AcDbRasterImage::kRect, Points2d({{0, 0}, {1, 0}, {1, 1}})), Acad::eInvalidInput);
  EXPECT_EQ(image.clipBoundary().length(), 4);

  // A new image is shown and not clipped, so clipping has to be turned on explicitly.
  EXPECT_TRUE(image.isSetDisplayOpt(AcDbRasterImage::kShow));
  EXPECT_FALSE(image.isSetDisplayOpt(AcDbRasterImage::kClip));
  // The options are separate flags: clearing one and setting another must not disturb each other.
  image.setDisplayOpt(AcDbRasterImage::kShow, false);
  image.setDisplayOpt(AcDbRasterImage::kTransparent, true);
  EXPECT_FALSE(image.isSetDisplayOpt(AcDbRasterImage::kShow));
  EXPECT_TRUE(image.isSetDisplayOpt(AcDbRasterImage::kTransparent));

  // Defaults of a new image: the middle of the range for brightness and contrast, and no fade.
  EXPECT_EQ(image.brightness(), 50);
  EXPECT_EQ(image.contrast(), 50);
  EXPECT_EQ(image.fade(), 0);
  EXPECT_EQ(image.setBrightness(70), Acad::eOk);
  // 101 and -1 lie just outside the range of 0 to 100. Each is refused instead of clamped, and the
  // old value stays.
  EXPECT_EQ(image.setContrast(101), Acad::eInvalidInput);
  EXPECT_EQ(image.setFade(-1), Acad::eInvalidInput);
  EXPECT_EQ(image.brightness(), 70);
  EXPECT_EQ(image.contrast(), 50);
  EXPECT_EQ(image.fade(), 0);
}

// The image dictionary is made once; names are suggested from the file's base name, numbered on a
// clash (case ignored).
TEST_F(RasterImageTest, ImageDictionaryAndSuggestedNames) {
  // Asking for the dictionary never makes one: it answers a null id until createImageDictionary
  // has run.
  EXPECT_TRUE(AcDbRasterImageDef::imageDictionary(m_db.get()).isNull());
  AcDbObjectId made, again;
  ASSERT_EQ(AcDbRasterImageDef::createImageDictionary(m_db.get(), made), Acad::eOk);
  ASSERT_EQ(AcDbRasterImageDef::createImageDictionary(m_db.get(), again), Acad::eOk);
  EXPECT_EQ(made, again);
  EXPECT_EQ(AcDbRasterImageDef::imageDictionary(m_db.get()), made);
  EXPECT_EQ(AcDbRasterImageDef::createImageDictionary(nullptr, again), Acad::eInvalidInput);

  // The key differs from the suggestion "photo" only in case, which sets up the clash the first
  // row below expects.
  AddDefinition(u"C:\\pictures\\Photo.png", u"PHOTO");
  AcDbDictionary* dictionary = nullptr;
  ASSERT_EQ(acdbOpenObject(dictionary, made, AcDb::kForRead), Acad::eOk);
  struct Row {
    const ACHAR* path;
    // Capacity of the output buffer in characters, with room for the terminating null: "plan"
    // needs 5, so 4 is refused.
    std::size_t size;
    Acad::ErrorStatus status;
    // The expected name: folder and extension are dropped, a leading dot does not start an
    // extension, and a path with no file part falls back to IMAGE. A clash appends a number, so
    // "photo" becomes "photo1".
    std::u16string name;
  } rows[] = {
      {u"D:/other/photo.jpg", 260, Acad::eOk, u"photo1"},
      {u"plan.tif", 260, Acad::eOk, u"plan"},
      {u"/folder/.hidden", 260, Acad::eOk, u".hidden"},
      {u"/folder/", 260, Acad::eOk, u"IMAGE"},
      {u"plan.tif", 4, Acad::eInvalidInput, u"keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    // Prefilled so that a refused call can be shown to leave the caller's buffer as it was.
    ACHAR name[260] = u"keep";
    EXPECT_EQ(AcDbRasterImageDef::suggestName(dictionary, row.path, name, row.size), row.status);
    EXPECT_EQ(std::u16string(name), row.name);
  }
  dictionary->close();

  // A definition of a file no test sized loads with size 0.
  const AcDbObjectId unknown = AddDefinition(u"missing.png", u"missing");
  AcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(acdbOpenObject(definition, unknown, AcDb::kForRead), Acad::eOk);
  // Loaded does not imply a usable size: a caller must still expect (0, 0) here.
  EXPECT_TRUE(definition->isLoaded());
  EXPECT_EQ(definition->size(), AcGeVector2d(0, 0));
  definition->close();
}

// A save and reopen keeps the definition id, display options and levels with the image, and the
// definition's file and size.
TEST_F(RasterImageTest, SaveAndReopenKeepTheImageAndItsDefinition) {
  const std::filesystem::path file = kvs::testing::scratch() / "image.dwg";
  kvs::testing::host::setImagePixelSize(u"photo.png", 40, 20);
  const AcDbObjectId definition = AddDefinition(u"photo.png", u"photo");
  const AcDbObjectId id = AddImage(definition);
  // Object ids belong to one database and mean nothing in the reopened one. Handles are saved with
  // the drawing, so they are used to find the same two objects again.
  AcDbHandle imageHandle, definitionHandle;
  {
    AcDbRasterImage* image = nullptr;
    ASSERT_EQ(acdbOpenObject(image, id, AcDb::kForWrite), Acad::eOk);
    image->setDisplayOpt(AcDbRasterImage::kClip, true);
    // Three different values, none of them a default, so a level lost or swapped in filing shows
    // up.
    image->setBrightness(10);
    image->setContrast(20);
    image->setFade(30);
    image->getAcDbHandle(imageHandle);
    image->close();
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, definition, AcDb::kForRead), Acad::eOk);
    object->getAcDbHandle(definitionHandle);
    object->close();
  }
  // Both objects were closed in the block above, so the save sees the finished changes.
  ASSERT_EQ(m_db->saveAs(file.u16string().c_str()), Acad::eOk);
  // Built without the default drawing, because readDwgFile fills an empty database.
  AcDbDatabase db(false, true);
  ASSERT_EQ(db.readDwgFile(file.u16string().c_str()), Acad::eOk);
  AcDbObjectId imageId, definitionId;
  ASSERT_EQ(db.getAcDbObjectId(imageId, false, imageHandle), Acad::eOk);
  ASSERT_EQ(db.getAcDbObjectId(definitionId, false, definitionHandle), Acad::eOk);
  EXPECT_EQ(AcDbRasterImageDef::imageDictionary(&db).isNull(), false);
  AcDbRasterImage* image = nullptr;
  ASSERT_EQ(acdbOpenObject(image, imageId, AcDb::kForRead), Acad::eOk);
  // The stored reference must be resolved to the definition in the new database, not to the id it
  // had in the old one.
  EXPECT_EQ(image->imageDefId(), definitionId);
  // Set by default and never touched here, so turning on clipping must not have cost this flag on
  // the way through the file.
  EXPECT_TRUE(image->isSetDisplayOpt(AcDbRasterImage::kShow));
  EXPECT_TRUE(image->isSetDisplayOpt(AcDbRasterImage::kClip));
  EXPECT_EQ(image->brightness(), 10);
  EXPECT_EQ(image->contrast(), 20);
  EXPECT_EQ(image->fade(), 30);
  // The image takes its size through the definition, so this also shows that the reread link
  // works.
  EXPECT_EQ(image->imageSize(), AcGeVector2d(40, 20));
  image->close();
  AcDbRasterImageDef* reread = nullptr;
  ASSERT_EQ(acdbOpenObject(reread, definitionId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(std::u16string(reread->sourceFileName()), u"photo.png");
  reread->close();
}

TEST(RasterImageFilingDamage, EveryDamagedRecordIsRefusedUnchangedOrReadsWhole) {
  // Every part gets a value other than the default before the walk, so that damage to the record
  // has something to change.
  AcDbRasterImage image;
  image.setOrientation(AcGePoint3d(5, 6, 0), AcGeVector3d(4, 0, 0), AcGeVector3d(0, 4, 0));
  image.setClipBoundary(AcDbRasterImage::kRect, Points2d({{0, 0}, {1, 1}}));
  image.setDisplayOpt(AcDbRasterImage::kTransparent, true);
  image.setBrightness(80);
  const auto imageWalk = kvs::testing::host::WalkDamagedRecord(nullptr, image);
  // Lower bounds on how much the walk covered. Without them a walk that stopped early or refused
  // nothing would still pass. They are floors and not exact counts, so the record may grow without
  // changing them.
  EXPECT_GT(imageWalk.reached, 100u);
  EXPECT_GT(imageWalk.refused, 50u);

  AcDbRasterImageDef definition;
  definition.setSourceFileName(u"photo.png");
  const auto definitionWalk = kvs::testing::host::WalkDamagedRecord(nullptr, definition);
  // The definition's bounds are lower than the image's: only its file name is set here.
  EXPECT_GT(definitionWalk.reached, 20u);
  EXPECT_GT(definitionWalk.refused, 5u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
