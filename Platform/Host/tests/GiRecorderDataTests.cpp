// The recording graphics, continued: the primitive forms with their data, traits counted per setter,
// transforms and their inverse, nested draws, and the programmable context and initial traits.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcGi.h>
#include <Host/AcGiTextStyle.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GiScriptedEntity.h"
#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;
using kvs::testing::host::GiTraits;
using kvs::testing::host::idName;
using kvs::testing::host::regen;
using kvs::testing::host::ScriptedEntity;

// A named object because the polyline row passes its address. It also serves as the plain +z
// normal for the shell, text and circle calls.
const AcGeVector3d kZ(0, 0, 1);

// The dump without the traits and model of each primitive.
std::vector<std::string> Outline(const GiRecorder& recorder) {
  std::vector<std::string> lines = recorder.lines();
  // When a line has no " | ", find answers npos and substr keeps the whole line, so bracket and
  // setter lines pass through unchanged. A primitive line such as "circle 0,0,0 1 0,0,1 | color=5
  // ..." is cut to "circle 0,0,0 1 0,0,1".
  for (std::string& line : lines) line = line.substr(0, line.find(" | "));
  return lines;
}

// Each row draws one primitive into a fresh recorder, under colour 3 and a translation by 1,2,3.
// The dump line is compared as a whole first; then the row's check, if it has one, reads fields of
// the record itself.
TEST(GiRecorderData, EachPrimitiveFormIsRecordedWithItsArgumentsTraitsAndMatrix) {
  struct Row {
    const char* name;
    // Answers what the geometry call answered; the loop expects true, so a row that the recorder
    // refuses fails here and not only in the text comparison.
    std::function<Adesk::Boolean(AcGiGeometry&)> draw;
    // Just the part of the line before the first " | ". The traits and matrix that follow are the
    // same for all rows and are appended in the loop.
    std::string args;
    // Checks the record's own copies, taken after the caller's buffers are gone.
    std::function<void(const GiRecord&)> check;
  } rows[] = {
      {"three-point circle",
       [](AcGiGeometry& g) {
         return g.circle(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0));
       },
       "circle 0,0,0 1,1,0 2,0,0", nullptr},
      {"three-point arc",
       [](AcGiGeometry& g) {
         // The arc type closes the argument list as 2 and is kept in the record's number field as
         // well.
         return g.circularArc(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0),
                              kAcGiArcChord);
       },
       "circularArc 0,0,0 1,1,0 2,0,0 2", [](const GiRecord& r) { EXPECT_EQ(r.number, kAcGiArcChord); }},
      {"polyline with normal and base marker",
       [](AcGiGeometry& g) {
         // This array dies when the lambda returns, while the dump and the check are read later.
         // The record therefore has to hold copies of the points and of the normal behind &kZ.
         const AcGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
         return g.polyline(3, points, &kZ, 10);
       },
       "polyline 3 0,0,0 1,0,0 1,1,0 normal=0,0,1 marker=10",
       [](const GiRecord& r) {
         EXPECT_EQ(r.vectors, std::vector<AcGeVector3d>{kZ});
         // The number field depends on the primitive: here it holds the base marker, in the arc
         // row above it holds the arc type.
         EXPECT_EQ(r.number, 10);
       }},
      {"text in a style",
       [](AcGiGeometry& g) {
         // The style is local to the lambda, so the check below can only succeed if the record
         // owns a copy of it, strings included.
         AcGiTextStyle style;
         style.setStyleName(u"Notes");
         style.setFileName(u"romans.shx");
         // The two flags come out as bold=1 and italic=0. The last two arguments do not appear in
         // the expected dump.
         style.setFont(u"Sans", true, false, 0, 34);
         style.setTextSize(2.5);
         style.setXScale(0.8);
         style.setObliquingAngle(0.2);
         style.setBackward(true);
         style.setVertical(true);
         // The length 5 cuts "Hello world" to "Hello", in the dump as well as in the record's
         // text. The false after it is printed as raw=0.
         return g.text(AcGePoint3d(1, 1, 0), kZ, AcGeVector3d(1, 0, 0), u"Hello world", 5, false, style);
       },
       R"(text 1,1,0 0,0,1 1,0,0 "Hello" length=5 raw=0 style="Notes" size=2.5 xScale=0.8 oblique=0.2 )"
       R"(file="romans.shx" bigFont="" typeface="Sans" bold=1 italic=0 flags=5)",
       [](const GiRecord& r) {
         EXPECT_EQ(r.text, u"Hello");
         ASSERT_TRUE(r.textStyle);
         EXPECT_EQ(std::u16string(r.textStyle->fileName()), u"romans.shx");
         // The order is text size, x scale, obliquing angle, matching size, xScale and oblique in
         // the dump.
         EXPECT_EQ(r.values, (std::vector<double>{2.5, 0.8, 0.2}));
       }},
      {"shell with a hole and its data",
       [](AcGiGeometry& g) {
         // The first three points are the outer triangle, the last three the triangle of the hole
         // inside it.
         const AcGePoint3d points[] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
         // A positive count opens a face and a negative one a hole in the face before it, each
         // followed by that many vertex indices. So 3,0,1,2 and -3,3,4,5 are 8 entries describing
         // one face with one hole.
         const Adesk::Int32 faces[] = {3, 0, 1, 2, -3, 3, 4, 5};
         // One entry per edge in face list order, hole edges included: 3 + 3 = 6. No length goes
         // with the pointer, so the number of entries has to follow from the face list.
         const short edgeColours[] = {1, 2, 3, 4, 5, 6};
         const Adesk::UInt8 edgeVisible[] = {1, 1, 1, 0, 0, 0};
         // The hole is not a face of its own, so the face arrays have a single entry although the
         // list holds two loops.
         const AcCmEntityColor faceColours[] = {AcCmEntityColor(0, 0, 255)};
         const AcGeVector3d faceNormals[] = {kZ};
         const AcCmTransparency faceTransparency[] = {AcCmTransparency(128)};
         // Vertex data goes by the number of points, six here, not by the number of indices in the
         // face list.
         const AcGeVector3d vertexNormals[] = {kZ, kZ, kZ, kZ, kZ, kZ};
         AcGiEdgeData edges;
         edges.setColors(edgeColours);
         edges.setVisibility(edgeVisible);
         AcGiFaceData face;
         face.setTrueColors(faceColours);
         face.setNormals(faceNormals);
         face.setTransparency(faceTransparency);
         AcGiVertexData vertices;
         // The orientation is passed along with the normals and shows in the dump as
         // orientation:-1.
         vertices.setNormals(vertexNormals, kAcGiCounterClockwise);
         // The last argument turns automatic normals off, which gives normals=0 at the end of the
         // dump line and autoNormals false in the record.
         return g.shell(6, points, 8, faces, &edges, &face, &vertices, nullptr, false);
       },
       "shell 6 0,0,0 4,0,0 0,4,0 1,1,0 2,1,0 1,2,0 faces=3,0,1,2,-3,3,4,5 edgeData={ colors:1/2/3/4/5/6 "
       "visibility:1/1/1/0/0/0 } faceData={ trueColors:rgb:0,0,255 normals:0,0,1 transparency:alpha:128 } "
       "vertexData={ normals:0,0,1/0,0,1/0,0,1/0,0,1/0,0,1/0,0,1 orientation:-1 } normals=0",
       [](const GiRecord& r) {
         EXPECT_EQ(r.faceList, (std::vector<Adesk::Int32>{3, 0, 1, 2, -3, 3, 4, 5}));
         // An ASSERT, because the lines below dereference these pointers.
         ASSERT_TRUE(r.edgeData && r.faceData && r.vertexData);
         EXPECT_EQ(r.edgeData->visibility, (std::vector<Adesk::UInt8>{1, 1, 1, 0, 0, 0}));
         // An array that was not set stays empty in the copy; the dump likewise names only the
         // arrays that were given.
         EXPECT_TRUE(r.edgeData->trueColors.empty());
         EXPECT_EQ(r.faceData->transparency, std::vector<AcCmTransparency>{AcCmTransparency(128)});
         EXPECT_EQ(r.vertexData->orientation, kAcGiCounterClockwise);
         EXPECT_FALSE(r.autoNormals);
       }},
      {"mesh with its data",
       [](AcGiGeometry& g) {
         // The grid is listed row by row: three points at y = 0, then three at y = 1, for 2 rows
         // and 3 columns.
         const AcGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
         const Adesk::UInt8 edgeVisible[] = {1, 0, 1, 0, 1, 0, 1};  // (2 - 1) x 3 + (3 - 1) x 2 edges
         const short faceColours[] = {1, 2};                        // (2 - 1) x (3 - 1) faces
         const Adesk::UInt8 faceVisible[] = {1, 0};
         const AcCmEntityColor red(255, 0, 0);
         // One colour per grid vertex, 2 x 3 = 6.
         const AcCmEntityColor vertexColours[] = {red, red, red, red, red, red};
         AcGiEdgeData edges;
         edges.setVisibility(edgeVisible);
         AcGiFaceData faces;
         faces.setColors(faceColours);
         faces.setVisibility(faceVisible);
         AcGiVertexData vertices;
         vertices.setTrueColors(vertexColours);
         // The call leaves the automatic normals argument at its default, and the expected dump
         // ends in normals=1. The vertex data carries no normals, yet its orientation is still
         // printed, as 0.
         return g.mesh(2, 3, points, &edges, &faces, &vertices);
       },
       "mesh 2 3 0,0,0 1,0,0 2,0,0 0,1,0 1,1,0 2,1,0 edgeData={ visibility:1/0/1/0/1/0/1 } faceData={ "
       "colors:1/2 "
       "visibility:1/0 } vertexData={ orientation:0 "
       "trueColors:rgb:255,0,0/rgb:255,0,0/rgb:255,0,0/rgb:255,0,0/"
       "rgb:255,0,0/rgb:255,0,0 } normals=1",
       [](const GiRecord& r) {
         EXPECT_EQ(r.rows, 2u);
         EXPECT_EQ(r.columns, 3u);
         EXPECT_EQ(r.points.size(), 6u);
         ASSERT_TRUE(r.faceData && r.vertexData);
         EXPECT_EQ(r.faceData->colors, (std::vector<short>{1, 2}));
         EXPECT_EQ(r.vertexData->trueColors.size(), 6u);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new recorder per row keeps the line and primitive indices used below fixed.
    GiRecorder recorder;
    AcGiWorldDraw& draw = recorder.worldDraw();
    draw.subEntityTraits().setColor(3);
    draw.geometry().pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3)));
    EXPECT_TRUE(row.draw(draw.geometry()));
    draw.geometry().popModelTransform();
    ASSERT_EQ(recorder.lines().size(), 4u);
    // color=3 and trueColor=aci:3 both come from the single setColor call, and the layer and
    // linetype are null because no entity is being drawn. The model is printed as three rows of
    // four with the translation in the last column, so 1,2,3 ends the rows.
    EXPECT_EQ(recorder.lines()[2], row.args +
                                       " | color=3 trueColor=aci:3 layer=null lineType=null lineWeight=-1 "
                                       "lineTypeScale=1 marker=0 fillType=2 | model=1,0,0,1;0,1,0,2;0,0,1,3");
    // The circle row passes nullptr, which makes an empty std::function that tests false; calling
    // it would throw.
    if (row.check) row.check(*recorder.primitives()[0]);
  }
}

// The edge array comes without a length, so the recorder can only copy it after counting edges in
// the face list. With a list that cannot be counted the call answers false, but the attempt is
// still recorded with its face list and without the edge data.
TEST(GiRecorderData, AShellWhoseFaceListCannotBeCountedIsRefused) {
  // Three points, so valid vertex indices run from 0 to 2; the row with index 3 is one past the
  // last.
  const AcGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Adesk::UInt8 visible[] = {1, 1, 1};
  AcGiEdgeData edges;
  edges.setVisibility(visible);
  // In the second row the count 4 has only two entries left, and in the third the hole of 2 has
  // only one. Both begin with a valid face, so a check of the first face alone would not find the
  // error.
  struct Row {
    const char* name;
    std::vector<Adesk::Int32> faces;
  } rows[] = {
      {"a count of 0", {0, 3, 0, 1, 2}},
      {"a count past the end", {3, 0, 1, 2, 4, 0, 1}},
      {"a hole past the end", {3, 0, 1, 2, -2, 0}},
      {"a vertex past the last", {3, 0, 1, 3}},
      {"a negative vertex", {3, 0, -1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GiRecorder recorder;
    EXPECT_FALSE(recorder.worldDraw().geometry().shell(
        3, points, static_cast<Adesk::UInt32>(row.faces.size()), row.faces.data(), &edges));
    ASSERT_EQ(recorder.primitives("shell").size(), 1u);
    const GiRecord& shell = *recorder.primitives("shell")[0];
    // The caller did pass edge data; the record must not hold a partial copy of it.
    EXPECT_FALSE(shell.edgeData);
    EXPECT_EQ(shell.faceList, row.faces);
    // The data prints as edgeData=0, as if none had been given, and the word refused closes the
    // arguments.
    EXPECT_NE(shell.args.find("edgeData=0 faceData=0 vertexData=0 normals=1 refused"), std::string::npos);
  }
}

TEST(GiRecorderData, SettersAreCountedPerTraitAndGettersAnswerTheLastValue) {
  // Gives the layer and lineType rows real ids to set before they go to null.
  AcDbDatabase db(true, true);
  const AcDbObjectId layer = db.clayer();
  const AcDbObjectId linetype = db.celtype();
  // Each row sets its trait to a, a again, then b: three calls, the getter and the snapshot answer b.
  struct Row {
    // The key under which the recorder counts the calls and lists the values, and also the trace
    // label.
    const char* trait;
    std::function<void(AcGiSubEntityTraits&, bool second)> set;
    // One text per call in call order. The repeated first value is listed twice, so a recorder
    // that dropped repeats would fail.
    std::vector<std::string> values;
    // Compares the live getter and the snapshot stored with the primitive. The selectionMarker row
    // reads the snapshot only.
    std::function<bool(const AcGiSubEntityTraits&, const GiTraits&)> answersB;
    // Thickness and transparency appear after fillType only in the rows that set them; the other
    // rows end in fillType=2, which shows that untouched values are left out.
    std::string lineEnd;  // how the primitive's traits end in the dump
  } rows[] = {
      {"color",
       [](AcGiSubEntityTraits& t, bool b) { t.setColor(b ? 5 : 3); },
       {"3", "3", "5"},
       [](auto& t, auto& s) { return t.color() == 5 && s.color == 5; },
       "fillType=2"},
      {"trueColor",
       [](AcGiSubEntityTraits& t, bool b) {
         t.setTrueColor(b ? AcCmEntityColor(4, 5, 6) : AcCmEntityColor(1, 2, 3));
       },
       {"rgb:1,2,3", "rgb:1,2,3", "rgb:4,5,6"},
       [](auto& t, auto& s) {
         return t.trueColor() == AcCmEntityColor(4, 5, 6) && s.trueColor == t.trueColor();
       },
       "fillType=2"},
      {"layer",
       [&](AcGiSubEntityTraits& t, bool b) { t.setLayer(b ? AcDbObjectId() : layer); },
       {idName(layer), idName(layer), "null"},
       [](auto& t, auto& s) { return t.layerId().isNull() && s.layer.isNull(); },
       "fillType=2"},
      {"lineType",
       [&](AcGiSubEntityTraits& t, bool b) { t.setLineType(b ? AcDbObjectId() : linetype); },
       {idName(linetype), idName(linetype), "null"},
       [](auto& t, auto& s) { return t.lineTypeId().isNull() && s.linetype.isNull(); },
       "fillType=2"},
      {"selectionMarker",
       [](AcGiSubEntityTraits& t, bool b) { t.setSelectionMarker(b ? 9 : 7); },
       {"7", "7", "9"},
       [](auto&, auto& s) { return s.marker == 9; },
       "marker=9 fillType=2"},
      {"fillType",
       [](AcGiSubEntityTraits& t, bool b) { t.setFillType(b ? kAcGiFillNever : kAcGiFillAlways); },
       {"1", "1", "2"},
       [](auto& t, auto& s) { return t.fillType() == kAcGiFillNever && s.fillType == kAcGiFillNever; },
       "fillType=2"},
      {"lineWeight",
       [](AcGiSubEntityTraits& t, bool b) { t.setLineWeight(b ? AcDb::kLnWt100 : AcDb::kLnWt050); },
       {"50", "50", "100"},
       [](auto& t, auto& s) { return t.lineWeight() == AcDb::kLnWt100 && s.lineWeight == AcDb::kLnWt100; },
       "fillType=2"},
      {"lineTypeScale",
       [](AcGiSubEntityTraits& t, bool b) { t.setLineTypeScale(b ? 0.5 : 2.0); },
       {"2", "2", "0.5"},
       [](auto& t, auto& s) { return t.lineTypeScale() == 0.5 && s.linetypeScale == 0.5; },
       "fillType=2"},
      {"thickness",
       [](AcGiSubEntityTraits& t, bool b) { t.setThickness(b ? 0.25 : 1.5); },
       {"1.5", "1.5", "0.25"},
       [](auto& t, auto& s) { return t.thickness() == 0.25 && s.thickness == 0.25; },
       "fillType=2 thickness=0.25"},
      {"transparency",
       [](AcGiSubEntityTraits& t, bool b) {
         // Starts as alpha 128 in both cases. For the second value the method is switched to
         // by-block, and the dump then prints byBlock in place of the alpha.
         AcCmTransparency value(128);
         if (b) value.setMethod(AcCmTransparency::kByBlock);
         t.setTransparency(value);
       },
       {"alpha:128", "alpha:128", "byBlock"},
       [](auto& t, auto& s) { return t.transparency().isByBlock() && s.transparency.isByBlock(); },
       "fillType=2 transparency=byBlock"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.trait);
    GiRecorder recorder;
    AcGiSubEntityTraits& traits = recorder.worldDraw().subEntityTraits();
    row.set(traits, false);
    row.set(traits, false);
    row.set(traits, true);
    // A one-point polyline is enough to produce a primitive, and with it a snapshot of the current
    // traits.
    const AcGePoint3d point;
    recorder.worldDraw().geometry().polyline(1, &point);
    EXPECT_EQ(recorder.traitCalls(row.trait), 3u);
    EXPECT_EQ(recorder.traitValues(row.trait), row.values);
    // Three setter calls and one primitive make four. This matters for the color and trueColor
    // rows, where one call changes both traits but may log only its own.
    EXPECT_EQ(recorder.records().size(), 4u);  // no other trait was logged
    EXPECT_TRUE(row.answersB(traits, recorder.primitives()[0]->traits));
    const std::string line = recorder.lines().back();
    // Searching for the ending together with " | model=identity" pins it to the end of the traits;
    // fillType=2 alone would also match a line with thickness after it.
    EXPECT_NE(line.find(row.lineEnd + " | model=identity"), std::string::npos) << line;
  }
}

TEST(GiRecorderData, PushedMatricesAndNormalsComposeAndTheWorldToModelMatrixIsTheInverse) {
  GiRecorder recorder;
  AcGiGeometry& geometry = recorder.worldDraw().geometry();
  ASSERT_TRUE(geometry.pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0))));
  // The plane of normal +x: its x axis is z x n = +y, its y axis n x (+y) = +z.
  ASSERT_TRUE(geometry.pushModelTransform(AcGeVector3d(2, 0, 0)));
  // A zero vector gives no plane. The call answers false but still leaves a line ending in
  // refused, as the outline below shows.
  EXPECT_FALSE(geometry.pushModelTransform(AcGeVector3d(0, 0, 0)));  // refused; the stack is unchanged
  AcGeMatrix3d toWorld, toModel;
  geometry.getModelToWorldTransform(toWorld);
  geometry.getWorldToModelTransform(toModel);
  // The matrix pushed last applies first. The plane takes 1,2,3 to 1 along +y, 2 along +z and 3
  // along +x, which is 3,1,2, and the translation then makes it 13,1,2. The normal's length of 2
  // does not scale the result.
  EXPECT_TRUE((toWorld * AcGePoint3d(1, 2, 3)).isEqualTo(AcGePoint3d(13, 1, 2)));
  EXPECT_TRUE((toModel * AcGePoint3d(13, 1, 2)).isEqualTo(AcGePoint3d(1, 2, 3)));
  // A default AcGeMatrix3d is the identity.
  EXPECT_TRUE((toWorld * toModel).isEqualTo(AcGeMatrix3d()));
  // The arguments are recorded as given, in model coordinates; the matrix is kept beside them in
  // the record.
  geometry.circle(AcGePoint3d(0, 0, 0), 1.0, kZ);
  EXPECT_TRUE(recorder.primitives()[0]->model.isEqualTo(toWorld));
  // Two pops match the two accepted pushes. If the refused push had left an entry, the matrix
  // after them would not be the identity.
  EXPECT_TRUE(geometry.popModelTransform());
  EXPECT_TRUE(geometry.popModelTransform());
  geometry.getModelToWorldTransform(toWorld);
  EXPECT_TRUE(toWorld.isIdentity());
  EXPECT_TRUE(recorder.transformsBalanced());

  // Outside any drawing a pop without a push is misuse at once.
  EXPECT_THROW(geometry.popModelTransform(), kvs::testing::StandInMisuse);
  ASSERT_EQ(kvs::testing::misuseLog().size(), 1u);
  EXPECT_EQ(kvs::testing::misuseLog()[0], "GiRecorder: popModelTransform without a model transform pushed");
  kvs::testing::acknowledgeMisuse();
  // Seven lines: three pushes, the circle and three pops, the refused calls among them. Reading
  // the two matrices leaves no line.
  EXPECT_EQ(Outline(recorder),
            (std::vector<std::string>{
                "pushModelTransform 1,0,0,10;0,1,0,0;0,0,1,0", "pushModelTransform normal=2,0,0",
                "pushModelTransform normal=0,0,0 refused", "circle 0,0,0 1 0,0,1", "popModelTransform",
                "popModelTransform", "popModelTransform refused"}));
  // The refused pop counts as an imbalance although nothing is left on the stack.
  EXPECT_FALSE(recorder.transformsBalanced());
}

TEST(GiRecorderData, ANestedDrawableWhoseWorldDrawAnswersFalseRunsItsViewportDrawOneLevelDeeper) {
  AcDbDatabase db(true, true);
  ScriptedEntity inner;  // not resident: drawn only through the outer one
  inner.setColorIndex(5);
  // This answer is what makes the nested draw go on to the viewport draw.
  inner.worldAnswer = false;
  AcDbLine innermost(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  innermost.setColorIndex(6);
  inner.world = [](AcGiWorldDraw& draw) {
    draw.geometry().xline(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  };
  // Sets a marker, draws the line, then draws a ray. The ray shows whether the traits of this
  // level are back after the nested draw.
  inner.viewport = [&](AcGiViewportDraw& draw) {
    draw.subEntityTraits().setSelectionMarker(2);
    draw.geometry().draw(&innermost);
    draw.geometry().ray(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0));
  };
  // Not deleted here, since the database owns it once it is appended; inner and innermost are on
  // the stack and must outlive the regen.
  auto* outer = new ScriptedEntity;
  outer->world = [&](AcGiWorldDraw& draw) {
    draw.geometry().draw(&inner);
    draw.geometry().circle(AcGePoint3d(0, 0, 0), 1.0, kZ);
  };
  const AcDbObjectId id = AppendClosed(db, outer);
  GiRecorder recorder;
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  // A resident drawable is named by its id in the dump, while the two without an id appear as
  // "new". Each nesting level indents its lines by two spaces.
  const std::string name = idName(id);
  EXPECT_EQ(Outline(recorder),
            (std::vector<std::string>{
                "worldDraw " + name, "draw", "  worldDraw new", "  xline 0,0,0 1,0,0",
                "  end worldDraw new false", "  viewportDraw new", "  selectionMarker 2", "  draw",
                "    worldDraw new", "    polyline 2 0,0,0 1,0,0 normal=0,0,1 marker=-1",
                "    end worldDraw new true", "  ray 0,0,0 0,1,0", "  end viewportDraw new",
                "circle 0,0,0 1 0,0,1", "end worldDraw " + name + " true"}));
  // Each drawable draws with its own colour, marker 0 at its start; the caller's traits come back.
  const auto primitives = recorder.primitives();
  ASSERT_EQ(primitives.size(), 4u);
  // Pairs of colour and marker in drawing order: the xline of inner (5, 0), the line innermost (6,
  // 0), the ray of inner after its marker was set (5, 2), and the circle of outer (256, 0), where
  // 256 is the by-layer index.
  const std::vector<std::pair<int, Adesk::LongPtr>> expected = {{5, 0}, {6, 0}, {5, 2}, {256, 0}};
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    EXPECT_EQ(primitives[i]->traits.color, expected[i].first) << i;
    EXPECT_EQ(primitives[i]->traits.marker, expected[i].second) << i;
  }
  // The depth counts from outer at 0, through inner at 1, to innermost at 2.
  EXPECT_EQ(primitives[1]->depth, 2);
}

TEST(GiRecorderData, TheContextIsProgrammable) {
  GiRecorder recorder;
  // Both draw objects belong to the same recorder. The test programs a value once and reads it
  // through either of them to show that they share it.
  AcGiWorldDraw& world = recorder.worldDraw();
  AcGiViewportDraw& viewport = recorder.viewportDraw();

  // Defaults.
  EXPECT_FALSE(world.context()->isPsOut());
  EXPECT_FALSE(world.isDragging());
  EXPECT_EQ(world.numberOfIsolines(), 4u);
  // This default answer is logged too, as the first of the four deviation questions counted below.
  EXPECT_EQ(world.deviation(kAcGiMaxDevForCurve, AcGePoint3d(5, 0, 0)), 0.01);
  AcGeVector3d up;
  viewport.viewport().getCameraUpVector(up);
  EXPECT_EQ(up, AcGeVector3d(0, 1, 0));

  recorder.setPsOut(true);
  recorder.setDragging(true);
  recorder.setIsolines(12);
  recorder.testViewport().up = AcGeVector3d(0, 0, 1);
  recorder.setDeviation(kAcGiMaxDevForCircle, 0.5);
  // A function makes the answer depend on the point asked about: x = 5 gives 0.5 and x = 2 gives
  // 0.2. It applies to this deviation type alone; the circle type keeps its fixed 0.5.
  recorder.setDeviation(kAcGiMaxDevForCurve, [](const AcGePoint3d& p) { return p.x / 10.0; });
  EXPECT_TRUE(viewport.context()->isPsOut());
  EXPECT_TRUE(viewport.isDragging());
  EXPECT_EQ(viewport.numberOfIsolines(), 12u);
  viewport.viewport().getCameraUpVector(up);
  EXPECT_EQ(up, AcGeVector3d(0, 0, 1));
  EXPECT_EQ(world.deviation(kAcGiMaxDevForCircle, AcGePoint3d(5, 0, 0)), 0.5);
  EXPECT_EQ(viewport.deviation(kAcGiMaxDevForCurve, AcGePoint3d(5, 0, 0)), 0.5);
  EXPECT_EQ(world.deviation(kAcGiMaxDevForCurve, AcGePoint3d(2, 7, 0)), 0.2);
  const auto& asked = recorder.deviationQuestions();
  // One question before the settings and three after them, through either draw object, so index 3
  // is the last one, asked at 2,7,0.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[3].type, kAcGiMaxDevForCurve);
  EXPECT_EQ(asked[3].point, AcGePoint3d(2, 7, 0));
  // A fixed value replaces the function again.
  recorder.setDeviation(kAcGiMaxDevForCurve, 0.125);
  EXPECT_EQ(world.deviation(kAcGiMaxDevForCurve, AcGePoint3d(2, 7, 0)), 0.125);

  // regenAbort answers true from the set call on, in either pass; clear() starts the count again.
  recorder.setRegenAbortFrom(3);
  std::vector<bool> answers;
  // Even calls go to the world draw and odd ones to the viewport draw. Calls 1 and 2 answer false,
  // calls 3 and 4 true, which takes one count shared by both.
  for (int i = 0; i < 4; ++i) answers.push_back(i % 2 ? viewport.regenAbort() : world.regenAbort());
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(recorder.regenAbortCalls(), 4);
  recorder.clear();
  EXPECT_EQ(recorder.regenAbortCalls(), 0);
  EXPECT_TRUE(recorder.deviationQuestions().empty());
  // The first call after clear() is below the third, so it answers false again.
  EXPECT_FALSE(world.regenAbort());
}

TEST(GiRecorderData, DrawingsStartFromTheInitialTraitsAndAnEntityTakesItsOwnProperties) {
  AcDbDatabase db(true, true);
  GiTraits initial;
  initial.trueColor = AcCmEntityColor(10, 20, 30);
  // In GiTraits the index and the true colour are separate plain fields, so a caller who fills one
  // has to bring the other into line.
  initial.color = static_cast<Adesk::UInt16>(initial.trueColor.colorIndex());
  initial.lineWeight = AcDb::kLnWt035;
  // Half of 255 is 127.5, and the alpha read back below is 128.
  initial.transparency.setAlphaPercent(0.5);
  initial.fillType = kAcGiFillAlways;
  // A value that must not reach the entity: inside a drawing the marker starts at 0, as checked on
  // the primitive further down.
  initial.marker = 9;
  GiRecorder recorder;
  recorder.setInitialTraits(initial);
  // Outside a drawing the current traits are the initial ones.
  const AcGiSubEntityTraits& traits = recorder.worldDraw().subEntityTraits();
  EXPECT_EQ(traits.trueColor(), AcCmEntityColor(10, 20, 30));
  EXPECT_EQ(traits.lineWeight(), AcDb::kLnWt035);
  EXPECT_TRUE(traits.transparency().isByAlpha());
  EXPECT_EQ(traits.transparency().alpha(), 128);
  EXPECT_EQ(traits.fillType(), kAcGiFillAlways);

  auto* entity = new ScriptedEntity;
  entity->setColorIndex(4);
  GiTraits seen;
  entity->world = [&](AcGiWorldDraw& draw) {
    const AcGiSubEntityTraits& t = draw.subEntityTraits();
    seen.color = t.color();
    seen.lineWeight = t.lineWeight();
    seen.transparency = t.transparency();
    seen.fillType = t.fillType();
    const AcGePoint3d point;
    draw.geometry().polyline(1, &point);
  };
  const AcDbObjectId id = AppendClosed(db, entity);
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  // The entity's own colour and line weight replace the initial ones, here 4 and by-layer in place
  // of 35. Transparency and fill type keep the initial values.
  EXPECT_EQ(seen.color, 4);
  EXPECT_EQ(seen.lineWeight, AcDb::kLnWtByLayer);
  EXPECT_EQ(seen.transparency.alpha(), 128);
  EXPECT_EQ(seen.fillType, kAcGiFillAlways);
  EXPECT_EQ(recorder.primitives()[0]->traits.marker, 0);
  // The start of the world draw, the polyline and the end of the world draw.
  EXPECT_EQ(recorder.records().size(), 3u);  // the host's setting is not recorded as calls

  // Changes the current traits outside any drawing, so that the check after clear() proves a
  // return to the programmed initial traits, not merely that nothing had changed.
  recorder.worldDraw().subEntityTraits().setColor(1);
  recorder.clear();
  EXPECT_EQ(traits.trueColor(), AcCmEntityColor(10, 20, 30));
}

}  // namespace KVS_UNITY_ID
}  // namespace
