// The hatch's patterns read from ".pat" files on the support path, its drawing and its explode.
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HatchSamples.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Doubles;
using kvs::testing::host::GiRecorder;
using kvs::testing::host::Points2d;

constexpr const char* kNet = "*NET,Horizontal / vertical grid\n0, 0,0, 0,.125\n90, 0,0, 0,.125\n";

// Writes <scratch>/pat/<name>.pat and puts that folder on the support path.
void WritePattern(const std::string& name, const std::string& text) {
  const auto folder = kvs::testing::scratch() / "pat";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / (name + ".pat"), std::ios::binary) << text;
  kvs::testing::host::setSupportPath(kvs::standin::FromUtf8(folder.string()));
}

void AddSquare(AcDbHatch& hatch, double low, double high, Adesk::Int32 type = AcDbHatch::kExternal) {
  ASSERT_EQ(
      hatch.appendLoop(type, Points2d({{low, low}, {high, low}, {high, high}, {low, high}}), Doubles({})),
      Acad::eOk);
}

struct Lines {
  int count = 0;
  double length = 0.0;
  AcGePoint2d firstStart;
};

Lines LinesOf(const AcDbHatch& hatch) {
  Lines lines;
  lines.count = hatch.numHatchLines();
  for (int i = 0; i < lines.count; ++i) {
    AcGePoint2d start, end;
    EXPECT_EQ(hatch.getHatchLineDataAt(i, start, end), Acad::eOk);
    if (i == 0) lines.firstStart = start;
    lines.length += start.distanceTo(end);
  }
  return lines;
}

// Predefined and custom patterns from their files: the families turned and scaled, dashes cut with
// each line's shift; a missing file, a name with a folder and a bad definition refused.
TEST(AcDbHatchPatternFile, PatternsFromTheSupportPath) {
  WritePattern("NET", kNet);
  WritePattern("DASH", "; dashes shifted by half a dash per line\n*DASH,\n0, 0,0, 0.5,1, 0.5,-0.5\n");
  WritePattern("FLAT", "*FLAT,\n0, 0,0, 0,0\n");
  struct Row {
    const char* name;
    AcDbHatch::HatchPatternType type;
    const char16_t* pattern;
    double scale;
    double angle;
    Acad::ErrorStatus status;
    int count;
    double length;
  } rows[] = {
      {"grid", AcDbHatch::kPreDefined, u"NET", 1.0, 0.0, Acad::eOk, 16, 16.0},
      {"grid in lower case, custom", AcDbHatch::kCustomDefined, u"net", 1.0, 0.0, Acad::eOk, 16, 16.0},
      {"grid at scale 2", AcDbHatch::kPreDefined, u"NET", 2.0, 0.0, Acad::eOk, 8, 8.0},
      {"grid turned a quarter", AcDbHatch::kPreDefined, u"NET", 1.0, 1.5707963267948966, Acad::eOk, 16, 16.0},
      {"dashes, clipped at the loop", AcDbHatch::kPreDefined, u"DASH", 0.25, 0.0, Acad::eOk, 18, 2.0},
      {"no file", AcDbHatch::kPreDefined, u"MISSING", 1.0, 0.0, Acad::eFileNotFound, 0, 0.0},
      {"a folder in the name", AcDbHatch::kPreDefined, u"../pat/NET", 1.0, 0.0, Acad::eInvalidInput, 0, 0.0},
      {"lines 0 apart", AcDbHatch::kPreDefined, u"FLAT", 1.0, 0.0, Acad::eInvalidInput, 0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbHatch hatch;
    hatch.setPatternScale(row.scale);
    hatch.setPatternAngle(row.angle);
    hatch.setPattern(row.type, row.pattern);
    hatch.setOriginPoint(AcGePoint2d(0.0625, 0.0625));
    AddSquare(hatch, 0.0, 1.0);
    EXPECT_EQ(hatch.evaluateHatch(), row.status);
    const Lines lines = LinesOf(hatch);
    EXPECT_EQ(lines.count, row.count);
    EXPECT_NEAR(lines.length, row.length, 1e-9);
  }

  // Line k of the dashes starts its first dash k half dashes along (scale 1, lines y = 0.5 + k).
  AcDbHatch dashed;
  dashed.setPattern(AcDbHatch::kPreDefined, u"DASH");
  dashed.setOriginPoint(AcGePoint2d(0.0, 0.5));
  AddSquare(dashed, 0.0, 4.0);
  ASSERT_EQ(dashed.evaluateHatch(), Acad::eOk);
  ASSERT_EQ(dashed.numHatchLines(), 16);
  AcGePoint2d start, end;
  ASSERT_EQ(dashed.getHatchLineDataAt(4, start, end), Acad::eOk);
  EXPECT_NEAR(start.x, 0.5, 1e-9);
  EXPECT_NEAR(start.y, 1.5, 1e-9);
  EXPECT_NEAR(end.x, 1.0, 1e-9);
}

// Every truncation and byte flip of a pattern file: each evaluation ends, a refusal keeps no lines and
// a success keeps lines inside the loop.
TEST(AcDbHatchPatternFile, DamagedFilesAreRefusedOrStayInside) {
  const std::string sample = kNet;
  std::vector<std::string> damaged;
  for (std::size_t size = 0; size < sample.size(); ++size) damaged.push_back(sample.substr(0, size));
  for (std::size_t i = 0; i < sample.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      std::string copy = sample;
      copy[i] = static_cast<char>(copy[i] ^ (1 << bit));
      damaged.push_back(copy);
    }
  for (std::size_t n = 0; n < damaged.size(); ++n) {
    WritePattern("NET", damaged[n]);
    AcDbHatch hatch;
    hatch.setPattern(AcDbHatch::kPreDefined, u"NET");
    AddSquare(hatch, 0.0, 1.0);
    const Acad::ErrorStatus status = hatch.evaluateHatch();
    if (status != Acad::eOk) {
      EXPECT_EQ(hatch.numHatchLines(), 0) << n;
      continue;
    }
    for (int i = 0; i < hatch.numHatchLines(); ++i) {
      AcGePoint2d start, end;
      ASSERT_EQ(hatch.getHatchLineDataAt(i, start, end), Acad::eOk);
      for (const AcGePoint2d& p : {start, end}) {
        ASSERT_TRUE(p.x > -1e-9 && p.x < 1 + 1e-9 && p.y > -1e-9 && p.y < 1 + 1e-9) << n << " line " << i;
      }
    }
  }
}

// A SOLID hatch draws one filled shell, a hole (given first) after the loop holding it with a negative
// count; a pattern draws its lines; a SOLID hatch does not explode, a pattern explodes into its lines.
TEST(AcDbHatchDrawing, SolidAsShellPatternAsLines) {
  GiRecorder recorder;
  AcDbHatch solid;
  AddSquare(solid, 1.0, 2.0, 0);
  AddSquare(solid, 0.0, 3.0);
  ASSERT_TRUE(solid.isSolidFill());
  solid.worldDraw(&recorder.worldDraw());
  const auto shells = recorder.primitives("shell");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0]->faceList, (std::vector<Adesk::Int32>{4, 4, 5, 6, 7, -4, 0, 1, 2, 3}));
  EXPECT_EQ(shells[0]->traits.fillType, kAcGiFillAlways);
  EXPECT_EQ(recorder.traitValues("fillType"), (std::vector<std::string>{"1", "2"})) << "always, then never";
  AcDbVoidPtrArray pieces;
  EXPECT_EQ(solid.explode(pieces), Acad::eNotApplicable);
  EXPECT_EQ(pieces.length(), 0);

  recorder.clear();
  AcDbHatch pattern;
  pattern.setPattern(AcDbHatch::kUserDefined, u"_USER");
  pattern.setPatternSpace(1.0);
  pattern.setOriginPoint(AcGePoint2d(0.5, 0.5));
  AddSquare(pattern, 0.0, 3.0);
  ASSERT_EQ(pattern.evaluateHatch(), Acad::eOk);
  ASSERT_EQ(pattern.numHatchLines(), 3);
  pattern.worldDraw(&recorder.worldDraw());
  const auto lines = recorder.primitives("polyline");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(recorder.primitives("shell").empty());
  ASSERT_EQ(pattern.explode(pieces), Acad::eOk);
  ASSERT_EQ(pieces.length(), 3);
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<AcDbLine> line(static_cast<AcDbLine*>(pieces[i]));
    AcGePoint2d start, end;
    ASSERT_EQ(pattern.getHatchLineDataAt(i, start, end), Acad::eOk);
    EXPECT_EQ(line->startPoint(), AcGePoint3d(start.x, start.y, 0.0));
    EXPECT_EQ(line->endPoint(), AcGePoint3d(end.x, end.y, 0.0));
    EXPECT_EQ(lines[static_cast<std::size_t>(i)]->points,
              (std::vector<AcGePoint3d>{line->startPoint(), line->endPoint()}));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
