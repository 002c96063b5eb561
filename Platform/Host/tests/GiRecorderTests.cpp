// The recording graphics: regeneration order, what the curves draw, traits, context, nesting, the
// transform stack's misuse, and the drawing interfaces as host classes.
#include "GiScriptedEntity.h"
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcEd.h>
#include <Host/AcGi.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;
using kvs::testing::host::idName;
using kvs::testing::host::regen;
using kvs::testing::host::ScriptedEntity;

// Angles passed to AcDbArc below are in radians.
constexpr double kPi = std::numbers::pi;

// Whether nothing holds the object open: a write open succeeds.
bool Closed(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  // An object that is still open, for read or for write, refuses a write open, so a regen that
  // forgot to close its entity shows up here.
  if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return false;
  // Without this the probe itself would leave the object open, and a later check or regen of the
  // same id would fail.
  object->close();
  return true;
}

// The dump without the traits and model of each primitive.
std::vector<std::string> Outline(const GiRecorder& recorder) {
  std::vector<std::string> lines = recorder.lines();
  // Lines without " | " stay whole, because find then answers npos and substr runs to the end.
  for (std::string& line : lines) line = line.substr(0, line.find(" | "));
  return lines;
}

// The traits part of a primitive's line for an entity drawn with the layer "0" and linetype "ByLayer".
std::string DefaultTraits(AcDbDatabase& db, const std::string& colour = "color=256 trueColor=byLayer") {
  // The layer and linetype names are built from the ids of the given database, so the text cannot
  // be a constant. A caller whose entity has its own colour passes both colour parts, for instance
  // "color=1 trueColor=aci:1".
  return colour + " layer=" + idName(db.clayer()) + " lineType=" + idName(db.celtype()) +
         " lineWeight=-1 lineTypeScale=1 marker=0 fillType=2";
}

// The two passes draw different primitives, an xline and a ray, so the outline tells which pass
// ran and in which order.
TEST(GiRecorder, RegenRunsTheViewportDrawOnlyWhenTheWorldDrawAnswersFalse) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    // A fresh database for each answer, so the entity of the first round plays no part in the
    // second.
    AcDbDatabase db(true, true);
    auto* entity = new ScriptedEntity;
    entity->worldAnswer = answer;
    entity->world = [](AcGiWorldDraw& draw) { draw.geometry().xline(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)); };
    entity->viewport = [](AcGiViewportDraw& draw) { draw.geometry().ray(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)); };
    const AcDbObjectId id = AppendClosed(db, entity);
    const std::string name = idName(id);
    GiRecorder recorder;
    ASSERT_EQ(regen(id, recorder), Acad::eOk);
    // The closing line of the world pass carries its answer, true or false. The viewport pass
    // answers nothing, so its closing line has no such word.
    std::vector<std::string> expected = {"worldDraw " + name, "xline 0,0,0 1,0,0",
                                         "end worldDraw " + name + (answer ? " true" : " false")};
    if (!answer)
      expected.insert(expected.end(), {"viewportDraw " + name, "ray 0,0,0 0,1,0", "end viewportDraw " + name});
    EXPECT_EQ(Outline(recorder), expected);
    // Holds for both answers: the entity is closed whether or not the second pass ran.
    EXPECT_TRUE(Closed(id));
  }
}

TEST(GiRecorder, RegenOfASpaceDrawsItsLiveEntitiesInOrderAndRefusesWhatDoesNotOpen) {
  AcDbDatabase db(true, true);
  const AcDbObjectId first = AppendClosed(db, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  // Placed between two live entities, so the outline shows both that it is skipped and that the
  // drawing goes on after it.
  auto* erased = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0);
  kvs::testing::host::AppendOpen(db, erased);
  ASSERT_EQ(erased->erase(), Acad::eOk);
  erased->close();
  const AcDbObjectId last = AppendClosed(db, new AcDbCircle(AcGePoint3d(5, 0, 0), AcGeVector3d(0, 0, 1), 2.0));

  // The regen below takes no recorder and draws into this shared one. The type set here does not
  // change the expected outline.
  kvs::testing::host::giRecorder().setRegenType(kAcGiShadedDisplay);
  ASSERT_EQ(regen(db.modelSpaceId()), Acad::eOk);
  // Only the entities have brackets; the space itself adds no line of its own.
  EXPECT_EQ(Outline(kvs::testing::host::giRecorder()),
            (std::vector<std::string>{"worldDraw " + idName(first), "polyline 2 0,0,0 1,0,0 normal=0,0,1 marker=-1",
                                      "end worldDraw " + idName(first) + " true", "worldDraw " + idName(last),
                                      "circle 5,0,0 2 0,0,1", "end worldDraw " + idName(last) + " true"}));

  // The erased entity and an object that is not an entity draw nothing.
  GiRecorder recorder;
  EXPECT_EQ(regen(erased->objectId(), recorder), Acad::eWasErased);
  // Each refusal has its own status: erased, open but not an entity, and null id. None of them
  // leaves a line, not even an opening worldDraw, as the empty record list below confirms.
  EXPECT_EQ(regen(db.layerTableId(), recorder), Acad::eNotThatKindOfClass);
  EXPECT_EQ(regen(AcDbObjectId(), recorder), Acad::eNullObjectId);
  EXPECT_TRUE(recorder.records().empty());
}

// The save-graphics pass opens the entity for read and runs its saveAs at regen type 6, putting the
// recorder's type back; the host's saveAs draws the world pass whatever the save type.
TEST(GiRecorder, SaveGraphicsDrawsTheEntityAtTheProxyRegenType) {
  AcDbDatabase db(true, true);
  // Receives one entry per world draw, so comparing it with a one-element vector checks the number
  // of draws as well as the type.
  std::vector<AcGiRegenType> seen;
  auto* entity = new ScriptedEntity;
  entity->world = [&seen](AcGiWorldDraw& draw) {
    seen.push_back(draw.regenType());
    draw.geometry().xline(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  };
  const AcDbObjectId id = AppendClosed(db, entity);
  for (const AcDb::SaveType type : {AcDb::kSaveOlderForm, AcDb::kSaveProxyGraphics}) {
    SCOPED_TRACE(type);
    // The vector is shared by both rounds through the entity's lambda and would otherwise still
    // hold the first round's entry.
    seen.clear();
    GiRecorder recorder;
    // Differs both from the type used during the save and from the default, so the check after the
    // save can tell a restored value from a reset one.
    recorder.setRegenType(kAcGiShadedDisplay);
    ASSERT_EQ(kvs::testing::host::saveGraphics(id, type, recorder), Acad::eOk);
    EXPECT_EQ(seen, std::vector<AcGiRegenType>{kAcGiSaveWorldDrawForProxy});
    const std::vector<std::string> drawn = Outline(recorder);
    // Only looks for the primitive somewhere in the outline and leaves open which lines surround
    // it.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "xline 0,0,0 1,0,0"), drawn.end());
    EXPECT_EQ(recorder.worldDraw().regenType(), kAcGiShadedDisplay);
    EXPECT_TRUE(Closed(id));
  }

  GiRecorder recorder;
  AcDbEntity* erased = nullptr;
  // The same entity that was drawn successfully above is now erased, so the different status below
  // is due to the erasure alone.
  ASSERT_EQ(acdbOpenObject(erased, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(erased->erase(), Acad::eOk);
  erased->close();
  EXPECT_EQ(kvs::testing::host::saveGraphics(id, AcDb::kSaveOlderForm, recorder), Acad::eWasErased);
  EXPECT_EQ(kvs::testing::host::saveGraphics(db.layerTableId(), AcDb::kSaveOlderForm, recorder),
            Acad::eNotThatKindOfClass);
  // Neither refused save has drawn or recorded anything.
  EXPECT_TRUE(recorder.records().empty());
}

TEST(GiRecorder, LinesArcsAndCirclesDrawOnePrimitiveWithTheEntitysTraits) {
  struct Row {
    const char* name;
    // Makes a new entity on each call; the loop hands it to the database of its own round.
    std::function<AcDbEntity*()> make;
    std::string primitive;
    // Rows that leave this out get the by-layer colour. Only the line sets an index of its own, 1,
    // and so spells out color=1 trueColor=aci:1.
    std::string colour = "color=256 trueColor=byLayer";
  } rows[] = {
      {"line", [] {
         auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
         line->setColorIndex(1);
         return line;
       },
       "polyline 2 1,2,3 4,5,6 normal=0,0,1 marker=-1", "color=1 trueColor=aci:1"},
      {"quarter arc", [] { return new AcDbArc(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, 1), 2.0, 0.0, kPi / 2); },
       "circularArc 1,1,0 2 0,0,1 1,0,0 1.5708 0"},
      // An end angle below the start angle sweeps on through the x axis.
      {"arc through zero", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0, 1.5 * kPi, kPi / 2); },
       "circularArc 0,0,0 1 0,0,1 -1.83697e-16,-1,0 3.14159 0"},
      {"circle", [] { return new AcDbCircle(AcGePoint3d(0, 0, 2), AcGeVector3d(0, 0, 1), 3.0); }, "circle 0,0,2 3 0,0,1"},
  };
  // The arc lines read centre, radius, normal, start direction, sweep and arc type. For the arc
  // from 1.5 pi to 0.5 pi the sweep is 0.5 pi - 1.5 pi + 2 pi = pi, printed as 3.14159. Its start
  // direction is the cosine and sine of 1.5 pi, where rounding leaves -1.83697e-16 in place of 0.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbDatabase db(true, true);
    const AcDbObjectId id = AppendClosed(db, row.make());
    GiRecorder recorder;
    ASSERT_EQ(regen(id, recorder), Acad::eOk);
    const std::string name = idName(id);
    // Compares the complete dump, so any additional trait call or primitive would fail the row.
    // The entity's properties show only in the primitive's traits, without setter lines.
    EXPECT_EQ(recorder.dump(), "worldDraw " + name + "\n" + row.primitive + " | " + DefaultTraits(db, row.colour) +
                                   " | model=identity\nend worldDraw " + name + " true\n");
  }
}

TEST(GiRecorder, TraitsAnswerWhatWasSetLastAndEveryCallIsRecorded) {
  AcDbDatabase db(true, true);
  auto* entity = new ScriptedEntity;
  const AcDbObjectId layer = db.clayer();
  // The expectations in this lambda run during the regen below, since the entity's traits are in
  // force only while it is being drawn.
  entity->world = [&](AcGiWorldDraw& draw) {
    AcGiSubEntityTraits& traits = draw.subEntityTraits();
    // Seeded from the entity, not recorded.
    EXPECT_EQ(traits.color(), 256);
    EXPECT_EQ(traits.layerId(), layer);
    traits.setColor(3);
    traits.setColor(3);  // a repeated value is recorded too
    // Setting an index also sets the true colour, to an entity colour that holds the index 3 and
    // not an RGB value.
    EXPECT_EQ(traits.trueColor(), [] {
      AcCmEntityColor colour;
      colour.setColorIndex(3);
      return colour;
    }());
    traits.setTrueColor(AcCmEntityColor(255, 0, 0));
    // The reverse direction: the RGB value 255,0,0 is answered as index 1, red.
    EXPECT_EQ(traits.color(), 1);
    traits.setSelectionMarker(7);
    traits.setFillType(kAcGiFillAlways);
    traits.setLineWeight(AcDb::kLnWt050);
    traits.setLineTypeScale(2.5);
    // A null id is accepted, replaces the seeded layer and is printed as null.
    traits.setLayer(AcDbObjectId());
    traits.setLineType(AcDbObjectId());
    EXPECT_EQ(traits.fillType(), kAcGiFillAlways);
    EXPECT_EQ(traits.lineWeight(), AcDb::kLnWt050);
    EXPECT_EQ(traits.lineTypeScale(), 2.5);
    EXPECT_TRUE(traits.layerId().isNull());
    EXPECT_TRUE(traits.lineTypeId().isNull());
    const AcGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // One face: the count 4 and its four vertex indices, which gives the 5 entries passed to
    // shell.
    const Adesk::Int32 faces[] = {4, 0, 1, 2, 3};
    // The raw geometry leads to the same recorder, so the shell appears in the dump like any other
    // primitive.
    EXPECT_TRUE(draw.rawGeometry()->shell(4, square, 5, faces));
  };
  const AcDbObjectId id = AppendClosed(db, entity);
  GiRecorder recorder;
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  const std::vector<std::string> lines = recorder.lines();
  // The opening of the world draw, nine setter calls, the shell and the closing line. The getters
  // called in between leave nothing.
  ASSERT_EQ(lines.size(), 12u);
  // The half-open range from 1 up to 10 picks the nine setter lines. The two seeded reads come
  // first in the draw but add no line before "color 3".
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 10),
            (std::vector<std::string>{"color 3", "color 3", "trueColor rgb:255,0,0", "selectionMarker 7", "fillType 1",
                                      "lineWeight 50", "lineTypeScale 2.5", "layer null", "lineType null"}));
  // The snapshot combines the last value of each trait; color=1 stems from the later setTrueColor,
  // not from setColor(3).
  EXPECT_EQ(lines[10],
            "shell 4 0,0,0 1,0,0 1,1,0 0,1,0 faces=4,0,1,2,3 edgeData=0 faceData=0 vertexData=0 normals=1 | color=1 "
            "trueColor=rgb:255,0,0 layer=null lineType=null lineWeight=50 lineTypeScale=2.5 marker=7 fillType=1 | "
            "model=identity");
  EXPECT_EQ(recorder.markers(), (std::vector<Adesk::LongPtr>{7}));
  ASSERT_EQ(recorder.primitives("shell").size(), 1u);
  EXPECT_EQ(recorder.primitives("shell")[0]->points.size(), 4u);
}

TEST(GiRecorder, ContextAndViewportAreProgrammable) {
  AcDbDatabase db(true, true);
  AcDbDatabase other(true, true);
  struct Seen {
    // Starts as the invalid type, so a viewport draw that never ran would fail the first
    // comparison.
    AcGiRegenType regen = eAcGiRegenTypeInvalid;
    bool plot = false;
    AcDbDatabase* database = nullptr;
    Adesk::ULongPtr number = 0;
    AcGeVector3d direction;
    AcDbObjectId viewportId;
  } seen;
  auto* entity = new ScriptedEntity;
  // Needed to reach the viewport draw at all, as only there can the viewport be asked.
  entity->worldAnswer = false;
  entity->viewport = [&](AcGiViewportDraw& draw) {
    // The values fill the struct in the order of its members, so a member added or moved has to be
    // matched here.
    seen = {draw.regenType(), draw.context()->isPlotGeneration(), draw.context()->database(),
            draw.viewport().viewportId(), draw.viewport().viewDir(), draw.viewportObjectId()};
  };
  const AcDbObjectId id = AppendClosed(db, entity);

  // By default: standard display, no plot, the entity's database, the current viewport without an object.
  GiRecorder recorder;
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  EXPECT_EQ(seen.regen, kAcGiStandardDisplay);
  EXPECT_FALSE(seen.plot);
  EXPECT_EQ(seen.database, &db);
  // The number answered when the test viewport has not been programmed.
  EXPECT_EQ(seen.number, 2u);
  EXPECT_EQ(seen.direction, AcGeVector3d(0, 0, 1));
  EXPECT_TRUE(seen.viewportId.isNull());

  recorder.setRegenType(kAcGiSaveWorldDrawForProxy);
  recorder.setPlotGeneration(true);
  // A database set on the recorder takes precedence over the entity's own, which was the answer in
  // the first regen.
  recorder.setDatabase(&other);
  recorder.testViewport().number = 3;
  recorder.testViewport().direction = AcGeVector3d(1, 0, 0);
  // The entity's own id is used only as a non-null id that is easy to compare.
  recorder.testViewport().objectId = id;
  // The same recorder again, without clear(): the settings apply to the next regen, and the lambda
  // overwrites everything seen in the first.
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  EXPECT_EQ(seen.regen, kAcGiSaveWorldDrawForProxy);
  EXPECT_TRUE(seen.plot);
  EXPECT_EQ(seen.database, &other);
  EXPECT_EQ(seen.number, 3u);
  EXPECT_EQ(seen.direction, AcGeVector3d(1, 0, 0));
  EXPECT_EQ(seen.viewportId, id);

  // The number 3 is not accepted as a regen type; the setter throws at once and does not wait for
  // a drawing.
  EXPECT_THROW(recorder.setRegenType(static_cast<AcGiRegenType>(3)), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

TEST(GiRecorder, TransformsComposeAndNestedDrawsRestoreTheTraits) {
  AcDbDatabase db(true, true);
  // Never appended to the database, so the dump calls it "new" and the test has to delete it.
  auto* inner = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));  // not resident
  inner->setColorIndex(5);
  auto* entity = new ScriptedEntity;
  entity->world = [&](AcGiWorldDraw& draw) {
    // Set before the nested draw in order to see that the line starts with marker 0 and that the
    // circle drawn afterwards has 4 again.
    draw.subEntityTraits().setSelectionMarker(4);
    draw.geometry().pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)));
    draw.geometry().pushModelTransform(AcGeMatrix3d::scaling(2.0));
    AcGeMatrix3d model;
    draw.geometry().getModelToWorldTransform(model);
    // The scaling, pushed last, applies first: 1,1,0 becomes 2,2,0 and the translation then gives
    // 12,2,0. In the opposite order the result would be 22,2,0.
    EXPECT_EQ(model * AcGePoint3d(1, 1, 0), AcGePoint3d(12, 2, 0));
    draw.geometry().draw(inner);
    draw.geometry().popModelTransform();
    draw.geometry().popModelTransform();
    // Drawn after both pops, so its matrix must be the identity while its traits are those set
    // before the nested draw.
    draw.geometry().circle(AcGePoint3d(0, 0, 0), 1.0, AcGeVector3d(0, 0, 1));
  };
  const AcDbObjectId id = AppendClosed(db, entity);
  GiRecorder recorder;
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  // Possible only after the regen, which draws it through the captured pointer. The checks below
  // read the records and no longer need the line.
  delete inner;
  const std::string name = idName(id);
  EXPECT_EQ(Outline(recorder),
            (std::vector<std::string>{"worldDraw " + name, "selectionMarker 4", "pushModelTransform 1,0,0,10;0,1,0,0;0,0,1,0",
                                      "pushModelTransform 2,0,0,0;0,2,0,0;0,0,2,0", "draw", "  worldDraw new",
                                      "  polyline 2 0,0,0 1,0,0 normal=0,0,1 marker=-1", "  end worldDraw new true",
                                      "popModelTransform", "popModelTransform", "circle 0,0,0 1 0,0,1",
                                      "end worldDraw " + name + " true"}));
  const auto primitives = recorder.primitives();
  ASSERT_EQ(primitives.size(), 2u);
  EXPECT_EQ(primitives[0]->traits.color, 5);
  EXPECT_EQ(primitives[0]->traits.marker, 0);
  // The nested line inherits the caller's matrix: its end point 1,0,0 is scaled to 2,0,0 and moved
  // to 12,0,0. Its recorded points stay untransformed, as the outline shows.
  EXPECT_EQ(primitives[0]->model * AcGePoint3d(1, 0, 0), AcGePoint3d(12, 0, 0));
  EXPECT_EQ(primitives[1]->traits.color, 256);
  EXPECT_EQ(primitives[1]->traits.marker, 4);
  EXPECT_TRUE(primitives[1]->model.isIdentity());
  // Lists the markers the primitives were drawn with, in drawing order. The 0 of the nested line
  // was never passed to a setter.
  EXPECT_EQ(recorder.markers(), (std::vector<Adesk::LongPtr>{0, 4}));
  EXPECT_TRUE(recorder.transformsBalanced());
}

TEST(GiRecorder, ADrawThatLeavesTheTransformStackUnbalancedIsMisuse) {
  const auto push = [](AcGiGeometry& g) { g.pushModelTransform(AcGeVector3d(0, 0, 1)); };
  // Inside a drawing the pop merely answers false; the misuse is raised by the regen, with a
  // message that names the entity.
  const auto pop = [](AcGiGeometry& g) { EXPECT_FALSE(g.popModelTransform()); };
  struct Row {
    const char* name;
    bool inViewport;
    std::function<void(AcGiGeometry&)> draw;
    // The # stands for the entity's name, which is known only once the entity has been appended;
    // the loop puts it in.
    std::string message;
  } rows[] = {
      {"pushed in the world draw", false, push, "worldDraw of # ended with 1 model transform(s) still pushed"},
      {"popped in the world draw", false, pop, "worldDraw of # popped a model transform it did not push"},
      {"pushed in the viewport draw", true, push, "viewportDraw of # ended with 1 model transform(s) still pushed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbDatabase db(true, true);
    auto* entity = new ScriptedEntity;
    // For the viewport row the world draw has to answer false, otherwise the faulty draw would not
    // run.
    entity->worldAnswer = !row.inViewport;
    if (row.inViewport)
      entity->viewport = [&](AcGiViewportDraw& draw) { row.draw(draw.geometry()); };
    else
      entity->world = [&](AcGiWorldDraw& draw) { row.draw(draw.geometry()); };
    const AcDbObjectId id = AppendClosed(db, entity);
    GiRecorder recorder;
    EXPECT_THROW(regen(id, recorder), kvs::testing::StandInMisuse);
    // The exception leaves the regen, yet the entity must have been closed on the way out.
    EXPECT_TRUE(Closed(id));
    // True for a surplus push as well as for a surplus pop.
    EXPECT_FALSE(recorder.transformsBalanced());
    std::string message = row.message;
    message.replace(message.find('#'), 1, idName(id));
    ASSERT_EQ(kvs::testing::misuseLog().size(), 1u);
    EXPECT_EQ(kvs::testing::misuseLog()[0], "GiRecorder: " + message);
    // The next row again expects exactly one entry in the log, so this one has to be gone by then.
    kvs::testing::acknowledgeMisuse();
    // The stack was put back: the next drawing starts with the identity.
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    const AcDbObjectId next = AppendClosed(db, line);
    // Drops the lines of the failed drawing before the same recorder is used again;
    // primitives()[0] below is then the new line.
    recorder.clear();
    ASSERT_EQ(regen(next, recorder), Acad::eOk);
    EXPECT_TRUE(recorder.primitives()[0]->model.isIdentity());
  }
}

// Each class is found by name in the runtime class registry, names the expected parent and cannot
// be created through its descriptor. The recorder's own objects are then tested against these
// descriptors.
TEST(GiRecorder, DrawingInterfacesAreHostClassesUnderTheirNames) {
  struct Row {
    const ACHAR* name;
    AcRxClass* desc;
    const ACHAR* parent;
  } rows[] = {
      {u"AcGiContext", AcGiContext::desc(), u"AcRxObject"},
      {u"AcGiSubEntityTraits", AcGiSubEntityTraits::desc(), u"AcRxObject"},
      {u"AcGiWorldGeometry", AcGiWorldGeometry::desc(), u"AcGiGeometry"},
      {u"AcGiViewportGeometry", AcGiViewportGeometry::desc(), u"AcGiGeometry"},
      {u"AcGiWorldDraw", AcGiWorldDraw::desc(), u"AcGiCommonDraw"},
      {u"AcGiViewportDraw", AcGiViewportDraw::desc(), u"AcGiCommonDraw"},
      {u"AcGiViewport", AcGiViewport::desc(), u"AcRxObject"},
  };
  GiRecorder recorder;
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::testing::text(row.name));
    ASSERT_NE(row.desc, nullptr);
    // Compares pointers: the lookup must yield the very descriptor that desc() answers, not merely
    // one of the same name.
    EXPECT_EQ(acrxFindAcRxClass(row.name), row.desc);
    EXPECT_EQ(std::u16string(row.desc->myParent()->name()), row.parent);
    EXPECT_EQ(row.desc->create(), nullptr);  // abstract
  }
  EXPECT_TRUE(recorder.worldDraw().isKindOf(AcGiWorldDraw::desc()));
  // Asks for the common base class, so the answer depends on the parent link and not only on the
  // object's own class.
  EXPECT_TRUE(recorder.viewportDraw().isKindOf(AcGiCommonDraw::desc()));
  EXPECT_TRUE(recorder.worldDraw().subEntityTraits().isKindOf(AcGiSubEntityTraits::desc()));
  // The cast answers null for an object of another class, so this shows that the world draw's
  // geometry really is world geometry.
  EXPECT_NE(AcGiWorldGeometry::cast(&recorder.worldDraw().geometry()), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
