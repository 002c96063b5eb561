// The second half of the entity catalogue: points, faces, construction lines and rays, texts, multiline
// texts and their fragments, meshes, the paper-space viewport and the class rows: their data through a saved drawing, refused
// values, the class tree, typed opens and every damage of their filed records.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbTable.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXdata.h>
#include <Host/AcDbXline.h>
#include <Host/Testing/DrawingDamage.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include "EntityRecordDamage.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GeArraySamples.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Points;

using kvs::testing::host::AppendClosed;

using Bytes = std::vector<unsigned char>;
// Checks the entity classes with one shared list of samples, each pairing a function that builds
// an entity with one that verifies it. The list is saved in a drawing and read back through
// handles, and the same entities are used again to damage their filed records. Further tests cover
// refused values, the class tree, typed opens and the exactness of unit vectors after repeated
// filing. Many samples set vectors that are not of unit length on purpose, so that reading back
// also proves they were normalised.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the host's array type from a plain list, so face lists can be written inline and compared
// with ==.
AcArray<Adesk::Int32> Ints(std::initializer_list<Adesk::Int32> values) {
  AcArray<Adesk::Int32> array;
  for (Adesk::Int32 v : values) array.append(v);
  return array;
}

// For getters that hand out a string the caller must free. The text is copied before the release,
// so the pointer passed in is dead afterwards.
std::u16string Take(ACHAR* copy) {
  std::u16string text(copy);
  acutDelString(copy);
  return text;
}

// One sample per class: how it is made in a drawing and what must read back.
struct Sample {
  const char* name;
  // Returns a new entity that is not yet in the drawing; the caller appends it or deletes it. The
  // database supplies ids the entity refers to, such as a text style.
  std::function<AcDbEntity*(AcDbDatabase&)> make;
  // Runs on an entity from another database than the one it was made in, so ids have to be
  // compared with those of the entity's own database.
  std::function<void(AcDbEntity&)> check;
};

// Each call builds the same list in the same order, and the saved-drawing test relies on that to
// match handles with checks by index. A new sample added here is also covered by the damage test.
std::vector<Sample> Samples() {
  return {
      {"block reference", [](AcDbDatabase& db) {
         // Paper space serves as the referenced block because a new drawing already has it.
         auto* reference = new AcDbBlockReference(AcGePoint3d(1, 2, 3), db.paperSpaceId());
         // A negative factor mirrors and is allowed, unlike a zero factor, which setScaleFactors
         // refuses.
         reference->setScaleFactors(AcGeScale3d(2, 3, -1));
         reference->setRotation(0.5);
         reference->setNormal(AcGeVector3d(0, 2, 2));
         return reference;
       },
       [](AcDbEntity& e) {
         const auto& reference = static_cast<const AcDbBlockReference&>(e);
         EXPECT_EQ(reference.position(), AcGePoint3d(1, 2, 3));
         EXPECT_EQ(reference.scaleFactors(), AcGeScale3d(2, 3, -1));
         EXPECT_EQ(reference.rotation(), 0.5);
         // The normal went in as (0, 2, 2) and comes back with length 1 in the same direction.
         EXPECT_EQ(reference.normal(), AcGeVector3d(0, 1, 1).normal());
       }},
      {"point", [](AcDbDatabase&) {
         auto* point = new AcDbPoint(AcGePoint3d(1, 2, 3));
         point->setNormal(AcGeVector3d(0, 2, 0));
         point->setEcsRotation(0.5);
         point->setThickness(4);
         return point;
       },
       [](AcDbEntity& e) {
         auto& point = *AcDbPoint::cast(&e);
         EXPECT_EQ(point.position(), AcGePoint3d(1, 2, 3));
         EXPECT_EQ(point.normal(), AcGeVector3d(0, 1, 0));
         EXPECT_EQ(point.ecsRotation(), 0.5);
         EXPECT_EQ(point.thickness(), 4);
       }},
      {"face", [](AcDbDatabase&) {
         // Three points and four edge flags: the flags alternate, so a shifted or swapped flag
         // would show.
         return new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 1), true, false, true, false);
       },
       [](AcDbEntity& e) {
         auto& face = *AcDbFace::cast(&e);
         AcGePoint3d corner;
         // Index 3 is the fourth corner, which this constructor was not given.
         ASSERT_EQ(face.getVertexAt(3, corner), Acad::eOk);
         EXPECT_EQ(corner, AcGePoint3d(0, 1, 1));  // a triangle repeats its third corner
         Adesk::Boolean visible[4];
         for (Adesk::UInt16 i = 0; i < 4; ++i) face.isEdgeVisibleAt(i, visible[i]);
         EXPECT_TRUE(visible[0] && !visible[1] && visible[2] && !visible[3]);
       }},
      {"construction line", [](AcDbDatabase&) {
         auto* xline = new AcDbXline;
         xline->setBasePoint(AcGePoint3d(1, 1, 0));
         // The length of (0, 3, 4) is 5, so the stored direction is (0, 0.6, 0.8).
         xline->setUnitDir(AcGeVector3d(0, 3, 4));
         return xline;
       },
       [](AcDbEntity& e) {
         auto& xline = *AcDbXline::cast(&e);
         EXPECT_EQ(xline.basePoint(), AcGePoint3d(1, 1, 0));
         EXPECT_EQ(xline.unitDir(), AcGeVector3d(0, 0.6, 0.8));
       }},
      {"ray", [](AcDbDatabase&) {
         auto* ray = new AcDbRay;
         ray->setBasePoint(AcGePoint3d(-1, 0, 2));
         // A negative direction, to show that normalising keeps the sign: (-2, 0, 0) becomes (-1,
         // 0, 0).
         ray->setUnitDir(AcGeVector3d(-2, 0, 0));
         return ray;
       },
       [](AcDbEntity& e) {
         auto& ray = *AcDbRay::cast(&e);
         EXPECT_EQ(ray.basePoint(), AcGePoint3d(-1, 0, 2));
         EXPECT_EQ(ray.unitDir(), AcGeVector3d(-1, 0, 0));
       }},
      {"text", [](AcDbDatabase& db) {
         auto* text = new AcDbText(AcGePoint3d(1, 2, 0), u"Plan", db.textstyle(), 2.5, 0.3);
         // Position and alignment point differ, so the check can tell whether both are filed and
         // whether they are swapped.
         text->setAlignmentPoint(AcGePoint3d(9, 2, 0));
         text->setHorizontalMode(AcDb::kTextFit);
         text->setVerticalMode(AcDb::kTextBottom);
         text->setWidthFactor(0.75);
         text->setOblique(0.1);
         text->setThickness(2);
         text->setNormal(AcGeVector3d(0, 0, -1));
         // Set for one axis only, so that a mix-up of the two mirror flags is noticed.
         text->mirrorInY(true);
         return text;
       },
       [](AcDbEntity& e) {
         auto& text = *AcDbText::cast(&e);
         EXPECT_EQ(Take(text.textString()), u"Plan");
         EXPECT_EQ(text.position(), AcGePoint3d(1, 2, 0));
         EXPECT_EQ(text.alignmentPoint(), AcGePoint3d(9, 2, 0));
         EXPECT_EQ(text.horizontalMode(), AcDb::kTextFit);
         EXPECT_EQ(text.verticalMode(), AcDb::kTextBottom);
         EXPECT_FALSE(text.isDefaultAlignment());
         EXPECT_EQ(text.height(), 2.5);
         EXPECT_EQ(text.rotation(), 0.3);
         EXPECT_EQ(text.widthFactor(), 0.75);
         EXPECT_EQ(text.oblique(), 0.1);
         EXPECT_EQ(text.thickness(), 2);
         EXPECT_EQ(text.normal(), AcGeVector3d(0, 0, -1));
         // Compared with the style of the drawing that was read: object ids belong to one
         // database, so the id from the source drawing would not match.
         EXPECT_EQ(text.textStyle(), e.database()->textstyle());
         EXPECT_FALSE(text.isMirroredInX());
         EXPECT_TRUE(text.isMirroredInY());
       }},
      {"attribute", [](AcDbDatabase&) { return new AcDbAttribute; },
       [](AcDbEntity& e) {
         auto& attribute = *AcDbAttribute::cast(&e);
         EXPECT_TRUE(attribute.isDefaultAlignment());
         // A reader has to accept the empty tag even though setTag refuses one, since a new
         // attribute starts with it.
         EXPECT_EQ(Take(attribute.tag()), u"") << "a new attribute's empty tag reads back";
         EXPECT_FALSE(attribute.isInvisible());
       }},
      {"tagged attribute", [](AcDbDatabase&) {
         auto* attribute = new AcDbAttribute;
         attribute->setTag(u"ROOM");
         attribute->setInvisible(true);
         attribute->mirrorInX(true);
         attribute->setTextString(u"12");
         return attribute;
       },
       [](AcDbEntity& e) {
         auto& attribute = *AcDbAttribute::cast(&e);
         EXPECT_EQ(Take(attribute.tag()), u"ROOM");
         EXPECT_TRUE(attribute.isInvisible());
         EXPECT_TRUE(attribute.isMirroredInX());
         EXPECT_EQ(Take(attribute.textString()), u"12");
       }},
      {"attribute definition", [](AcDbDatabase&) {
         auto* definition = new AcDbAttributeDefinition;
         definition->setTag(u"AREA");
         definition->setInvisible(true);
         return definition;
       },
       [](AcDbEntity& e) {
         auto& definition = *AcDbAttributeDefinition::cast(&e);
         // This getter lends its string instead of copying it, so it must not go through Take.
         EXPECT_EQ(std::u16string(definition.tagConst()), u"AREA");
         EXPECT_TRUE(definition.isInvisible());
       }},
      {"multiline text", [](AcDbDatabase& db) {
         auto* mtext = new AcDbMText;
         // The formatting codes are part of the contents and have to return as written, neither
         // interpreted nor stripped.
         mtext->setContents(u"{\\LFirst}\\PSecond");
         mtext->setLocation(AcGePoint3d(5, 6, 7));
         mtext->setNormal(AcGeVector3d(1, 0, 0));
         mtext->setRotation(0.25);
         mtext->setTextHeight(1.5);
         mtext->setWidth(40);
         mtext->setAttachment(AcDbMText::kMiddleRight);
         mtext->setLineSpacingFactor(1.25);
         mtext->setFlowDirection(AcDbMText::kTtoB);
         mtext->setTextStyle(db.textstyle());
         return mtext;
       },
       [](AcDbEntity& e) {
         auto& mtext = *AcDbMText::cast(&e);
         EXPECT_EQ(Take(mtext.contents()), u"{\\LFirst}\\PSecond");
         EXPECT_EQ(mtext.location(), AcGePoint3d(5, 6, 7));
         EXPECT_EQ(mtext.normal(), AcGeVector3d(1, 0, 0));
         // The one number in the samples that is compared with a tolerance instead of exactly.
         EXPECT_NEAR(mtext.rotation(), 0.25, 1e-12);
         EXPECT_EQ(mtext.textHeight(), 1.5);
         EXPECT_EQ(mtext.width(), 40);
         EXPECT_EQ(mtext.attachment(), AcDbMText::kMiddleRight);
         EXPECT_EQ(mtext.lineSpacingFactor(), 1.25);
         EXPECT_EQ(mtext.flowDirection(), AcDbMText::kTtoB);
         EXPECT_EQ(mtext.textStyle(), e.database()->textstyle());
       }},
      {"mesh", [](AcDbDatabase&) {
         auto* mesh = new AcDbSubDMesh;
         // The face list is flat: a corner count followed by that many vertex indices. Here
         // 3,0,1,2 and 3,0,2,3 are two triangles sharing the edge from vertex 0 to vertex 2.
         mesh->setSubDMesh(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}), Ints({3, 0, 1, 2, 3, 0, 2, 3}), 0);
         AcGeVector3dArray normals;
         // One normal for each of the four vertices, as setVertexNormalArray refuses any other
         // number. They go in with length 2 and are read back with length 1.
         for (int i = 0; i < 4; ++i) normals.append(AcGeVector3d(0, 0, 2));
         mesh->setVertexNormalArray(normals);
         return mesh;
       },
       [](AcDbEntity& e) {
         auto& mesh = *AcDbSubDMesh::cast(&e);
         AcGePoint3dArray vertices;
         AcArray<Adesk::Int32> faces;
         AcGeVector3dArray normals;
         // Start values that differ from the expected 2 and 0, so a getter that writes nothing is
         // caught.
         int count = 0, level = -1;
         mesh.getVertices(vertices);
         mesh.getFaceArray(faces);
         EXPECT_EQ(vertices.length(), 4);
         EXPECT_EQ(vertices[3], AcGePoint3d(0, 1, 1));
         EXPECT_EQ(faces, Ints({3, 0, 1, 2, 3, 0, 2, 3}));
         mesh.numOfFaces(count);
         mesh.subDLevel(level);
         EXPECT_EQ(count, 2);
         EXPECT_EQ(level, 0);
         ASSERT_EQ(mesh.getVertexNormalArray(normals), Acad::eOk);
         EXPECT_EQ(normals[2], AcGeVector3d(0, 0, 1));
       }},
      {"viewport", [](AcDbDatabase& db) {
         auto* viewport = new AcDbViewport;
         viewport->setViewTarget(AcGePoint3d(1, 2, 3));
         viewport->setViewDirection(AcGeVector3d(0, -2, 0));
         viewport->setTwistAngle(0.5);
         // The clip circle goes into the drawing first, because the viewport refers to it by id.
         // It uses the viewport's centre but a radius of 4, which the check uses to recognise it.
         viewport->setNonRectClipEntityId(AppendClosed(db, new AcDbCircle(AcGePoint3d(15, 8, 0), AcGeVector3d::kZAxis, 4)));
         viewport->setNonRectClipOn();
         viewport->setWidth(20);
         viewport->setHeight(10);
         viewport->setCenterPoint(AcGePoint3d(15, 8, 0));
         viewport->setViewCenter(AcGePoint2d(-3, 4));
         viewport->setViewHeight(50);
         // A number other than zero is set on purpose: the check expects 0, which proves that the
         // number does not travel with the drawing.
         viewport->kvsSetNumber(3);
         return viewport;
       },
       [](AcDbEntity& e) {
         auto& viewport = *AcDbViewport::cast(&e);
         EXPECT_EQ(viewport.width(), 20);
         EXPECT_EQ(viewport.height(), 10);
         EXPECT_EQ(viewport.centerPoint(), AcGePoint3d(15, 8, 0));
         EXPECT_EQ(viewport.viewCenter(), AcGePoint2d(-3, 4));
         EXPECT_EQ(viewport.viewHeight(), 50);
         EXPECT_EQ(viewport.number(), 0);  // the host numbers viewports as it shows them
         EXPECT_TRUE(viewport.isOn());
         EXPECT_EQ(viewport.viewTarget(), AcGePoint3d(1, 2, 3));
         EXPECT_EQ(viewport.viewDirection(), AcGeVector3d(0, -1, 0));
         EXPECT_EQ(viewport.twistAngle(), 0.5);
         EXPECT_TRUE(viewport.isNonRectClipOn());
         AcDbCircle* clip = nullptr;
         // The reference must lead to the circle in the drawing that was read, so opening it tests
         // the translated id and not just that one is present.
         ASSERT_EQ(acdbOpenObject(clip, viewport.nonRectClipEntityId(), AcDb::kForRead), Acad::eOk);
         EXPECT_EQ(clip->radius(), 4);
         clip->close();
         AcDbExtents extents;
         // Extents follow from centre and size: 15 plus or minus 20/2 gives 5 to 25, and 8 plus or
         // minus 10/2 gives 3 to 13. The smaller clip circle does not narrow them.
         ASSERT_EQ(viewport.getGeomExtents(extents), Acad::eOk);
         EXPECT_EQ(extents.minPoint(), AcGePoint3d(5, 3, 0));
         EXPECT_EQ(extents.maxPoint(), AcGePoint3d(25, 13, 0));
       }},
      {"table (a block reference)", [](AcDbDatabase&) { return new AcDbTable; },
       [](AcDbEntity& e) { EXPECT_EQ(e.isA(), AcDbTable::desc()); }},
      {"sequence end", [](AcDbDatabase&) { return new AcDbSequenceEnd; },
       [](AcDbEntity& e) { EXPECT_EQ(e.isA(), AcDbSequenceEnd::desc()); }},
  };
}

TEST(HostEntityCatalogue, EveryClassReadsBackFromASavedDrawing) {
  const std::u16string path = (kvs::testing::scratch() / "catalogue.dwg").u16string();
  // Handles are kept because they are saved with the drawing, while object ids hold only within
  // the database that gave them out.
  std::vector<AcDbHandle> handles;
  {
    // The block ends this database before the file is read, so nothing below can lean on the
    // original objects.
    AcDbDatabase db(true, true);
    for (const Sample& sample : Samples()) handles.push_back(AppendClosed(db, sample.make(db)).handle());
    // A setting of the drawing itself rather than of an entity. It is not of unit length and
    // should read back as (0, -1, 0).
    ASSERT_EQ(db.setUcsxdir(AcGeVector3d(0, -2, 0)), Acad::eOk);
    ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
  }
  // The first argument is false here because the contents come from the file; a database that is
  // to be read into starts without the default ones.
  AcDbDatabase copy(false, true);
  ASSERT_EQ(copy.readDwgFile(path.c_str()), Acad::eOk);
  EXPECT_EQ(copy.ucsxdir(), AcGeVector3d(0, -1, 0));
  const std::vector<Sample> samples = Samples();
  // Index i links a handle to its sample, which holds because both calls to Samples give the same
  // order.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(samples[i].name);
    AcDbObjectId id;
    ASSERT_EQ(copy.getAcDbObjectId(id, false, handles[i]), Acad::eOk);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    // An ASSERT that fails inside a check leaves that check alone, so the close below still runs.
    samples[i].check(*entity);
    entity->close();
  }
}

// Every setter is given a bad value and must return an error, and the getters afterwards show that
// the defaults survived. The entities live on the stack and are not put into the database.
TEST(HostEntityCatalogue, RefusedValuesChangeNothing) {
  AcDbDatabase db(true, true);
  const AcGeVector3d zero(0, 0, 0);
  const AcGePoint3d notFinite(kNaN, 0, 0);

  AcDbPoint point;
  EXPECT_EQ(point.setNormal(zero), Acad::eInvalidInput);
  EXPECT_EQ(point.setPosition(notFinite), Acad::eInvalidInput);
  EXPECT_EQ(point.normal(), AcGeVector3d(0, 0, 1));

  AcDbFace face;
  AcGePoint3d corner;
  Adesk::Boolean visible = false;
  // Corners and edges are numbered 0 to 3, so 4 is the first index out of range.
  EXPECT_EQ(face.setVertexAt(4, AcGePoint3d(1, 1, 1)), Acad::eInvalidInput);
  EXPECT_EQ(face.getVertexAt(4, corner), Acad::eInvalidInput);
  EXPECT_EQ(face.makeEdgeInvisibleAt(4), Acad::eInvalidInput);
  EXPECT_EQ(face.isEdgeVisibleAt(4, visible), Acad::eInvalidInput);

  AcDbRay ray;
  EXPECT_EQ(ray.setUnitDir(zero), Acad::eInvalidInput);
  EXPECT_EQ(ray.unitDir(), AcGeVector3d(1, 0, 0));

  AcDbBlockReference reference;
  EXPECT_EQ(reference.setScaleFactors(AcGeScale3d(1, 0, 1)), Acad::eInvalidInput);
  // With a single argument all three factors are the same, so none of them is finite here.
  EXPECT_EQ(reference.setScaleFactors(AcGeScale3d(kNaN)), Acad::eInvalidInput);
  EXPECT_EQ(reference.setRotation(kNaN), Acad::eInvalidInput);
  EXPECT_EQ(reference.setNormal(zero), Acad::eInvalidInput);
  EXPECT_EQ(reference.scaleFactors(), AcGeScale3d());
  EXPECT_EQ(reference.normal(), AcGeVector3d(0, 0, 1));

  AcDbText text;
  EXPECT_EQ(text.setHeight(0), Acad::eInvalidInput);
  EXPECT_EQ(text.setWidthFactor(-1), Acad::eInvalidInput);
  // One past kTextFit, the last horizontal mode; the vertical mode below is tried from the other
  // side, with -1.
  EXPECT_EQ(text.setHorizontalMode(static_cast<AcDb::TextHorzMode>(6)), Acad::eInvalidInput);
  EXPECT_EQ(text.setVerticalMode(static_cast<AcDb::TextVertMode>(-1)), Acad::eInvalidInput);
  EXPECT_EQ(text.setTextString(nullptr), Acad::eInvalidInput);
  // The id is valid and belongs to the same drawing, so it is the kind of object behind it that
  // has to be checked.
  EXPECT_EQ(text.setTextStyle(db.layerTableId()), Acad::eInvalidInput);  // not a text style
  EXPECT_EQ(text.height(), 1.0);
  EXPECT_TRUE(text.isDefaultAlignment());
  // A null id is accepted, in contrast to an id of the wrong kind.
  EXPECT_EQ(text.setTextStyle(AcDbObjectId::kNull), Acad::eOk);

  AcDbAttribute attribute;
  AcDbAttributeDefinition definition;
  // The cast gives all three elements one type, without which the list could not be deduced. The
  // cases are no string, an empty one, and one with a space, which a tag may not contain.
  for (const ACHAR* tag : {static_cast<const ACHAR*>(nullptr), u"", u"TWO WORDS"}) {
    EXPECT_EQ(attribute.setTag(tag), Acad::eInvalidInput);
    EXPECT_EQ(definition.setTag(tag), Acad::eInvalidInput);
  }
  EXPECT_EQ(Take(attribute.tag()), u"");
  EXPECT_EQ(Take(definition.tag()), u"");

  AcDbMText mtext;
  // The normal is still the z axis, so the z part of (1, 0, 1) leaves the text plane. The call
  // fails rather than projecting the vector onto the plane.
  EXPECT_EQ(mtext.setDirection(AcGeVector3d(1, 0, 1)), Acad::eInvalidInput);  // off the text's plane
  EXPECT_EQ(mtext.setTextHeight(-1), Acad::eInvalidInput);
  EXPECT_EQ(mtext.setLineSpacingFactor(0), Acad::eInvalidInput);
  EXPECT_EQ(mtext.setAttachment(static_cast<AcDbMText::AttachmentPoint>(10)), Acad::eInvalidInput);
  EXPECT_EQ(mtext.setFlowDirection(static_cast<AcDbMText::FlowDirection>(0)), Acad::eInvalidInput);
  EXPECT_EQ(mtext.direction(), AcGeVector3d(1, 0, 0));
  // Zero is legal for multiline text, whereas AcDbText refuses a height of 0 above.
  EXPECT_EQ(mtext.setTextHeight(0), Acad::eOk);  // the style's size

  AcDbSubDMesh mesh;
  const AcGePoint3dArray three = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Each row breaks one rule and is otherwise valid, so a failure points to the missing check.
  // Three vertices allow indices 0 to 2, which makes 3 the first bad one, and a list of 3,0,1
  // promises three corners but holds two.
  struct MeshCase {
    const char* what;
    AcGePoint3dArray vertices;
    AcArray<Adesk::Int32> faces;
    int level;
  } refused[] = {
      {"face of two vertices", three, Ints({2, 0, 1}), 0},
      {"face past the list", three, Ints({3, 0, 1}), 0},
      {"index outside the vertices", three, Ints({3, 0, 1, 3}), 0},
      {"negative index", three, Ints({3, 0, -1, 2}), 0},
      {"vertex not finite", Points({{0, 0, 0}, {kNaN, 0, 0}, {0, 1, 0}}), Ints({3, 0, 1, 2}), 0},
      {"level", three, Ints({3, 0, 1, 2}), AcDbSubDMesh::kvsMaxSubDLevel + 1},
  };
  for (const MeshCase& c : refused)
    EXPECT_EQ(mesh.setSubDMesh(c.vertices, c.faces, c.level), Acad::eInvalidInput) << c.what;
  // Starts at -1 so that the 0 below must come from the mesh. It shows that none of the refused
  // calls stored its vertices, not even where the vertices were fine and the faces were not.
  int count = -1;
  mesh.numOfVertices(count);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(mesh.setSubDMesh(three, Ints({3, 0, 1, 2}), 0), Acad::eOk);
  AcGeVector3dArray normals;
  // One normal against three vertices.
  normals.append(AcGeVector3d(0, 0, 1));
  EXPECT_EQ(mesh.setVertexNormalArray(normals), Acad::eInvalidInput);  // one per vertex
  // The array still holds the normal that was just refused. The getter reports that the mesh has
  // none and also empties the array, so a caller cannot take old contents for a result.
  EXPECT_EQ(mesh.getVertexNormalArray(normals), Acad::eNotApplicable);
  EXPECT_EQ(normals.length(), 0);

  AcDbViewport viewport;
  EXPECT_EQ(viewport.setWidth(0), Acad::eInvalidInput);
  EXPECT_EQ(viewport.setHeight(kNaN), Acad::eInvalidInput);
  EXPECT_EQ(viewport.setCenterPoint(notFinite), Acad::eInvalidInput);
  EXPECT_EQ(viewport.setViewCenter(AcGePoint2d(0, kNaN)), Acad::eInvalidInput);
  EXPECT_EQ(viewport.setViewHeight(-1), Acad::eInvalidInput);
  EXPECT_EQ(viewport.kvsSetNumber(-1), Acad::eInvalidInput);
  // Width 12 and height 9 are what the constructor sets, so the refused values above left no
  // trace.
  EXPECT_EQ(viewport.width(), 12);
  EXPECT_EQ(viewport.viewHeight(), 9);

  // A zero vector has no direction and cannot be normalised; the x axis of the new drawing stays
  // at (1, 0, 0).
  EXPECT_EQ(db.setUcsxdir(zero), Acad::eInvalidInput);
  EXPECT_EQ(db.ucsxdir(), AcGeVector3d(1, 0, 0));
}

// Each class sits under its parent, is registered by name and is made by its class's constructor.
TEST(HostEntityCatalogue, ClassesSitUnderTheirParents) {
  // One row per class. The DXF name does not identify a class: seven of the dimension classes here
  // share DIMENSION, and both polyline meshes share POLYLINE, so the registry lookup below goes by
  // class name.
  struct Row {
    AcRxClass* cls;
    AcRxClass* parent;      // a class it derives from
    // Guards against a plausible but wrong parent, for example a point being taken for a curve or
    // a multiline text for a text.
    AcRxClass* notParent;   // one it does not (null: no check)
    const char16_t* dxf;
  } rows[] = {
      {AcDbPoint::desc(), AcDbEntity::desc(), AcDbCurve::desc(), u"POINT"},
      {AcDbFace::desc(), AcDbEntity::desc(), AcDbCurve::desc(), u"3DFACE"},
      {AcDbXline::desc(), AcDbCurve::desc(), nullptr, u"XLINE"},
      {AcDbRay::desc(), AcDbCurve::desc(), nullptr, u"RAY"},
      {AcDbLeader::desc(), AcDbCurve::desc(), nullptr, u"LEADER"},
      {AcDbText::desc(), AcDbEntity::desc(), AcDbMText::desc(), u"TEXT"},
      {AcDbAttribute::desc(), AcDbText::desc(), nullptr, u"ATTRIB"},
      {AcDbAttributeDefinition::desc(), AcDbText::desc(), AcDbAttribute::desc(), u"ATTDEF"},
      {AcDbMText::desc(), AcDbEntity::desc(), AcDbText::desc(), u"MTEXT"},
      {AcDbSubDMesh::desc(), AcDbEntity::desc(), nullptr, u"MESH"},
      {AcDbTable::desc(), AcDbBlockReference::desc(), nullptr, u"ACAD_TABLE"},
      {AcDbWipeout::desc(), AcDbRasterImage::desc(), nullptr, u"WIPEOUT"},
      {AcDbRotatedDimension::desc(), AcDbDimension::desc(), nullptr, u"DIMENSION"},
      {AcDbAlignedDimension::desc(), AcDbDimension::desc(), AcDbRotatedDimension::desc(), u"DIMENSION"},
      {AcDbRadialDimension::desc(), AcDbDimension::desc(), nullptr, u"DIMENSION"},
      {AcDbDiametricDimension::desc(), AcDbDimension::desc(), nullptr, u"DIMENSION"},
      {AcDb2LineAngularDimension::desc(), AcDbDimension::desc(), nullptr, u"DIMENSION"},
      {AcDb3PointAngularDimension::desc(), AcDbDimension::desc(), nullptr, u"DIMENSION"},
      {AcDbOrdinateDimension::desc(), AcDbDimension::desc(), nullptr, u"DIMENSION"},
      {AcDbArcDimension::desc(), AcDbDimension::desc(), nullptr, u"ARC_DIMENSION"},
      {AcDbRadialDimensionLarge::desc(), AcDbDimension::desc(), AcDbRadialDimension::desc(), u"LARGE_RADIAL_DIMENSION"},
      {AcDbMLeader::desc(), AcDbEntity::desc(), AcDbCurve::desc(), u"MULTILEADER"},
      {AcDbMline::desc(), AcDbEntity::desc(), AcDbCurve::desc(), u"MLINE"},
      {AcDbViewport::desc(), AcDbEntity::desc(), nullptr, u"VIEWPORT"},
      {AcDbRegion::desc(), AcDbEntity::desc(), nullptr, u"REGION"},
      {AcDbSurface::desc(), AcDbEntity::desc(), nullptr, u"SURFACE"},
      {AcDbBody::desc(), AcDbEntity::desc(), nullptr, u"BODY"},
      {AcDbPolyline::desc(), AcDbCurve::desc(), nullptr, u"LWPOLYLINE"},
      {AcDbPolyFaceMesh::desc(), AcDbEntity::desc(), nullptr, u"POLYLINE"},
      {AcDbPolygonMesh::desc(), AcDbEntity::desc(), nullptr, u"POLYLINE"},
      {AcDbShape::desc(), AcDbEntity::desc(), nullptr, u"SHAPE"},
      {AcDbBlockBegin::desc(), AcDbEntity::desc(), nullptr, u"BLOCK"},
      {AcDbBlockEnd::desc(), AcDbEntity::desc(), nullptr, u"ENDBLK"},
      {AcDbSequenceEnd::desc(), AcDbEntity::desc(), nullptr, u"SEQEND"},
  };
  for (const Row& row : rows) {
    ASSERT_NE(row.cls, nullptr);
    const std::u16string name = row.cls->name();
    // Narrowing character by character is enough for the trace, since class names are plain ASCII.
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    // The lookup has to return the same descriptor object, not just one of equal name, because
    // classes are compared by address.
    EXPECT_EQ(acrxFindAcRxClass(name.c_str()), row.cls);
    EXPECT_EQ(std::u16string(row.cls->dxfName()), row.dxf);
    // create() hands over a new object, which the pointer deletes at the end of the turn.
    std::unique_ptr<AcRxObject> made(row.cls->create());
    ASSERT_NE(made, nullptr);
    // isA gives the exact class and isKindOf also accepts bases. Testing both catches a class
    // whose constructor function makes its parent instead.
    EXPECT_EQ(made->isA(), row.cls);
    EXPECT_TRUE(made->isKindOf(row.parent));
    if (row.notParent) {
      EXPECT_FALSE(made->isKindOf(row.notParent));
    }
  }
  EXPECT_EQ(AcDbDimension::desc()->create(), nullptr);  // the base is not creatable
}

TEST(HostEntityCatalogue, TypedOpenRefusesAnotherClass) {
  AcDbDatabase db(true, true);
  const AcDbObjectId attributeId = AppendClosed(db, new AcDbAttribute);
  AcDbMText* mtext = nullptr;
  EXPECT_EQ(acdbOpenObject(mtext, attributeId, AcDb::kForRead), Acad::eNotThatKindOfClass);
  // A refused open leaves the pointer null, so there is nothing to close.
  EXPECT_EQ(mtext, nullptr);
  AcDbText* text = nullptr;
  // Opening through a base class works: the attribute derives from the text and is changed here
  // through the text's interface.
  ASSERT_EQ(acdbOpenObject(text, attributeId, AcDb::kForWrite), Acad::eOk);  // an attribute is a text
  EXPECT_EQ(text->setTextString(u"A-1"), Acad::eOk);
  text->close();
  AcDbRay* ray = nullptr;
  // Line and ray are both curves, but neither derives from the other, so a common parent is not
  // enough.
  EXPECT_EQ(acdbOpenObject(ray, AppendClosed(db, new AcDbXline), AcDb::kForRead), Acad::eNotThatKindOfClass);
}

// Every truncation, byte flip and huge value of each class's filed record: a refused read leaves the
// object as it was, and nothing reads past its record.
// A unit normal (and a multiline text's direction) off the axes comes back bit for bit after read,
// write, read: a reader that normalised it again would move its last bits on every read. The vector is
// one whose normalised form changes when normalised again.
TEST(HostEntityCatalogue, FiledUnitDirectionsReadBackBitForBit) {
  // Divided by its length once, the vector is as close to unit length as rounding allows, yet its
  // length is not exactly 1. Dividing again therefore changes the last bits.
  const AcGeVector3d off = AcGeVector3d(1, 3.89, 0).normal();
  // Checks the premise first. With a vector that stayed the same when normalised again, the
  // comparisons below would pass even for a reader that normalises.
  ASSERT_NE(off.normal().y, off.y) << "the vector must drift when normalised again";
  using Directions = std::vector<AcGeVector3d>;
  const struct {
    const char* name;
    std::function<AcDbEntity*()> make;
    // Returns every unit vector the class files, in a fixed order: one for most rows, normal and
    // direction for multiline text.
    std::function<Directions(const AcDbEntity&)> directions;
  } rows[] = {
      {"block reference",
       [&] {
         auto* reference = new AcDbBlockReference;
         EXPECT_EQ(reference->setNormal(off), Acad::eOk);
         return reference;
       },
       [](const AcDbEntity& e) { return Directions{static_cast<const AcDbBlockReference&>(e).normal()}; }},
      {"table",
       [&] {
         auto* table = new AcDbTable;
         EXPECT_EQ(table->setNormal(off), Acad::eOk);
         return table;
       },
       [](const AcDbEntity& e) { return Directions{static_cast<const AcDbBlockReference&>(e).normal()}; }},
      {"dimension",
       [&] {
         auto* dimension = new AcDbAlignedDimension;
         EXPECT_EQ(dimension->setNormal(off), Acad::eOk);
         return dimension;
       },
       [](const AcDbEntity& e) { return Directions{static_cast<const AcDbDimension&>(e).normal()}; }},
      {"ellipse", [&] { return new AcDbEllipse(AcGePoint3d(1, 2, 3), off, AcGeVector3d(0, 0, 2), 0.5); },
       [](const AcDbEntity& e) { return Directions{static_cast<const AcDbEllipse&>(e).normal()}; }},
      {"multiline text",
       [&] {
         auto* text = new AcDbMText;
         EXPECT_EQ(text->setNormal(off), Acad::eOk);
         // The direction must lie in the text's plane, or setDirection refuses it. Crossing twice
         // with the unit normal removes any part along it and reverses the rest. The start vector
         // is already perpendicular, as -3.89*1 + 1*3.89 = 0, so about (3.89, -1, -0.7) results,
         // off the axes and not of unit length.
         EXPECT_EQ(text->setDirection(AcGeVector3d(-3.89, 1, 0.7).crossProduct(off).crossProduct(off)),
                   Acad::eOk);
         return text;
       },
       [](const AcDbEntity& e) {
         const auto& text = static_cast<const AcDbMText&>(e);
         return Directions{text.normal(), text.direction()};
       }},
      {"point",
       [&] {
         auto* point = new AcDbPoint(AcGePoint3d(1, 2, 3));
         EXPECT_EQ(point->setNormal(off), Acad::eOk);
         return point;
       },
       [](const AcDbEntity& e) { return Directions{static_cast<const AcDbPoint&>(e).normal()}; }},
      {"text",
       [&] {
         auto* text = new AcDbText;
         EXPECT_EQ(text->setNormal(off), Acad::eOk);
         return text;
       },
       [](const AcDbEntity& e) { return Directions{static_cast<const AcDbText&>(e).normal()}; }},
      {"line",
       [&] {
         // The line runs along x and the normal is not perpendicular to it; setNormal accepts
         // that, as the two are independent values.
         auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
         EXPECT_EQ(line->setNormal(off), Acad::eOk);
         return line;
       },
       [](const AcDbEntity& e) { return Directions{static_cast<const AcDbLine&>(e).normal()}; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<AcDbEntity> source(row.make());
    // Two copies through the class's filing: read, write, read.
    std::unique_ptr<AcDbEntity> once(AcDbEntity::cast(source->clone()));
    ASSERT_TRUE(once);
    // Made from the first copy, not from the source. A reader that alters the last bits adds a
    // change on each pass, so the second copy can show a drift that the first does not.
    const std::unique_ptr<AcDbEntity> twice(AcDbEntity::cast(once->clone()));
    ASSERT_TRUE(twice);
    // The reference is what the source holds after its setters ran, not the vector handed to them,
    // so normalising in a setter does not count as a difference.
    const Directions filed = row.directions(*source);
    for (const AcDbEntity* copy : {once.get(), twice.get()}) {
      const Directions read = row.directions(*copy);
      // Stops before the loop below could index past the end of a shorter list.
      ASSERT_EQ(read.size(), filed.size());
      for (std::size_t i = 0; i < filed.size(); ++i) {
        // Components are compared as plain doubles, one by one, so that a difference in the last
        // bit fails; a comparison of whole vectors may allow a tolerance.
        EXPECT_EQ(read[i].x, filed[i].x) << i;
        EXPECT_EQ(read[i].y, filed[i].y) << i;
        EXPECT_EQ(read[i].z, filed[i].z) << i;
      }
    }
  }
}

TEST(HostEntityCatalogue, DamagedRecordsAreRefusedWithoutChange) {
  AcDbDatabase db(true, true);
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    // The entity stays outside the drawing and is deleted by this pointer. The database is still
    // needed, because some samples refer to objects in it and the viewport sample adds its clip
    // circle to it.
    std::unique_ptr<AcDbEntity> source(sample.make(db));
    kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, *source);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
