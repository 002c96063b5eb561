// The gate's vectors of the current space (what each kind of entity becomes, the handles, the choice of
// space, the outside module missing) and its hatch pattern names (the headers of the standard pattern
// file chosen by MEASUREMENT, the pattern files of the support path).
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcGiTextStyle.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <KvMVGlobal.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Modules/Testing/ZEVoveTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ExplodeTestFixture.h"
#include "GateUtils/DrawingVariables.h"
#include "IGate/CKvNativeGate.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::ReceivedVector;
using kvs::testing::RecordingVectorReceiver;
using kvs::testing::gate::Num;

constexpr double kPi = 3.14159265358979323846;

// A vector as "<kind> <flags hex> h<handle> <fields of its kind> [text]", numbers rounded to 1e-6.
std::string Shown(const ReceivedVector& v) {
  const auto r = [](double value) { return Num(std::round(value * 1e6) / 1e6); };
  const auto p = [&](const KvGePoint2d& point) { return r(point.x) + "," + r(point.y); };
  char flags[16];
  std::snprintf(flags, sizeof flags, "%X", v.flags);
  std::string text = std::to_string(v.kind) + " " + flags + " h" + std::to_string(v.handle);
  if (v.kind == KVS_MV_LINE) text += " " + p(v.start) + " " + p(v.end);
  if (v.kind == KVS_MV_CIRCLE) text += " c" + p(v.center) + " r" + r(v.radius);
  if (v.kind == KVS_MV_ARC)
    text += " " + p(v.start) + " " + p(v.end) + " c" + p(v.center) + " r" + r(v.radius) + " b" + r(v.bulge);
  if (!v.text.empty()) text += " " + kvs::standin::ToUtf8(v.text);
  return text;
}
std::vector<std::string> Shown(const RecordingVectorReceiver& receiver) {
  std::vector<std::string> lines;
  for (const ReceivedVector& v : receiver.received) lines.push_back(Shown(v));
  return lines;
}

class CKvNativeGateSpaceVectors : public kvs::testing::gate::ExplodeTest {
 protected:
  void SetUp() override {
    ExplodeTest::SetUp();
    kvs::testing::journal("modules.zevove").clear();
  }
  void TearDown() override {
    kvs::testing::script().setBeforeEvent({});
    if (m_module) FreeLibrary(m_module);
    ExplodeTest::TearDown();
  }
  // Loads the module and answers its calls as they come: handles 100, 101, ... one per asking, 0 for
  // the other exports.
  void LoadModule() {
    m_module = LoadLibraryW(KVS_MV_MODULE);
    ASSERT_NE(m_module, nullptr);
    kvs::testing::script().setBeforeEvent([this] {
      const std::vector<std::string> lines = kvs::testing::journal("modules.zevove").lines();
      if (lines.size() <= m_answered) return;
      m_answered = lines.size();
      const std::string& call = lines.back();
      if (call.rfind("GetHandleByID", 0) == 0)
        kvs::testing::script().add(kvs::testing::ModuleAnswer("zevove!GetHandleByID", m_nextHandle++));
      else if (call == "CreateVector")
        kvs::testing::script().add(kvs::testing::ModuleAnswer("zevove!CreateVector", 0));
      else if (call.rfind("SetVectorText", 0) == 0)
        kvs::testing::script().add(kvs::testing::ModuleAnswer("zevove!SetVectorText", 0));
    });
  }
  static AcDbText* Text(const AcGePoint3d& position, const ACHAR* string) {
    auto* text = new AcDbText(position, string);
    text->setHeight(2.0);
    return text;
  }

  HMODULE m_module = nullptr;
  std::size_t m_answered = 0;
  std::int64_t m_nextHandle = 100;
  CKvNativeGate m_gate;
};

TEST_F(CKvNativeGateSpaceVectors, EachKindOfEntity) {
  LoadModule();
  auto* left = Text(AcGePoint3d(10, 20, 0), u"AB");
  left->setRotation(kPi / 2);
  Append(left);  // 100
  auto* centred = Text(AcGePoint3d(1, 1, 0), u"Mid");
  centred->setHorizontalMode(AcDb::kTextCenter);
  centred->setAlignmentPoint(AcGePoint3d(5, 5, 0));
  Append(centred);                          // 101
  Append(Text(AcGePoint3d(0, 0, 0), u""));  // 102: nothing
  auto* hatch = new AcDbHatch;
  AcGeVoidPointerArray edges;
  edges.append(new AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(4, 0)));
  edges.append(new AcGeCircArc2d(AcGePoint2d(2, 0), 2.0, 0.0, kPi));
  AcGeIntArray types;
  types.append(AcDbHatch::kLine);
  types.append(AcDbHatch::kCirArc);
  ASSERT_EQ(hatch->appendLoop(AcDbHatch::kExternal, edges, types), Acad::eOk);
  Append(hatch);  // 103
  Append(new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 0, 0), AcGePoint3d(0, 4, 0),
                       AcGePoint3d(0, 4, 0)));  // 104
  Append(new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 0, 0), AcGePoint3d(0, 4, 0),
                       AcGePoint3d(3, 4, 0)));                              // 105
  Append(new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(2, 3, 0)));         // 106
  Append(new AcDbCircle(AcGePoint3d(3, 3, 0), AcGeVector3d::kZAxis, 1.5));  // 107
  Append(
      new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0, 7 * kPi / 4, kPi / 4));  // 108: across 0°
  const AcDbObjectId block = AddBlock(u"PARTS");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), block);
  Append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.5), block);
  Append(new AcDbBlockReference(AcGePoint3d(10, 0, 0), block));  // 109

  AcGiTextStyle style;
  style.setTextSize(2.0);
  const double width = style.extents(u"AB", true, -1, false).x;
  ASSERT_GT(width, 0.0);

  const std::string s2 = Num(std::round(std::sqrt(2.0) * 1e6) / 1e6);
  {
    RecordingVectorReceiver shapes, texts;
    EXPECT_EQ(m_gate.ScanCurrentSpace(&shapes, &texts), S_OK);
    EXPECT_EQ(Shown(texts), (std::vector<std::string>{"1 2000000 h100 10,20 10," +
                                                          Num(std::round((20 + width) * 1e6) / 1e6) + " AB",
                                                      "1 2000000 h101 5,5 1,1 Mid"}));
    EXPECT_EQ(Shown(shapes), (std::vector<std::string>{
                                 "1 4000000 h103 0,0 4,0",
                                 "2 4000000 h103 c2,0 r2",
                                 "1 4000000 h104 0,0 3,0",
                                 "1 4000000 h104 3,0 0,4",
                                 "1 4000000 h104 0,4 0,0",
                                 "1 0 h106 1,1 2,3",
                                 "2 0 h107 c3,3 r1.5",
                                 "3 0 h108 " + s2 + ",-" + s2 + " " + s2 + "," + s2 + " c0,0 r2 b0.414214",
                                 "1 0 h109 10,0 11,0",
                                 "2 0 h109 c10,0 r0.5",
                             }));
    // The gate keeps no reference to what it handed over.
    for (std::size_t i = 0; i < shapes.received.size(); ++i) EXPECT_EQ(shapes.references(i), 1u);
  }
  EXPECT_EQ(m_nextHandle, 110) << "one handle per entity";
}

// A left-aligned text in an oblique style ends at the width of its geometric extents turned to 0,
// slant included: wider than its string measured in the style. The drawing's text is left as it was.
TEST_F(CKvNativeGateSpaceVectors, LeftAlignedObliqueTextEndsAtItsGeometricWidth) {
  LoadModule();
  constexpr double kOblique = 0.3;
  AcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(m_db->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
  auto* record = new AcDbTextStyleTableRecord;
  record->setName(u"SLANTED");
  record->setObliquingAngle(kOblique);
  AcDbObjectId styleId;
  ASSERT_EQ(table->add(styleId, record), Acad::eOk);
  record->close();
  table->close();
  auto* text = Text(AcGePoint3d(10, 20, 0), u"AB");
  text->setTextStyle(styleId);
  text->setOblique(kOblique);
  text->setRotation(kPi / 2);
  const AcDbObjectId textId = Append(text);

  AcGiTextStyle style;
  style.setTextSize(2.0);
  const double width = style.extents(u"AB", true, -1, false).x + 2.0 * std::tan(kOblique);
  RecordingVectorReceiver shapes, texts;
  EXPECT_EQ(m_gate.ScanCurrentSpace(&shapes, &texts), S_OK);
  EXPECT_EQ(Shown(texts), std::vector<std::string>{"1 2000000 h100 10,20 10," +
                                                   Num(std::round((20 + width) * 1e6) / 1e6) + " AB"});
  AcDbText* stored = nullptr;
  ASSERT_EQ(acdbOpenObject(stored, textId, AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(stored->rotation(), kPi / 2);
  stored->close();
}

// Under TILEMODE 0 and CVPORT 1 the paper space's entities are scanned, else the model space's.
TEST_F(CKvNativeGateSpaceVectors, CurrentSpace) {
  LoadModule();
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
  AcDbObjectId paper;
  ASSERT_EQ(table->getAt(ACDB_PAPER_SPACE, paper), Acad::eOk);
  table->close();
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 7, 0)), paper);

  RecordingVectorReceiver model;
  EXPECT_EQ(m_gate.ScanCurrentSpace(&model, nullptr), S_OK);
  EXPECT_EQ(Shown(model), (std::vector<std::string>{"1 0 h100 0,0 1,0"}));

  ASSERT_TRUE(KvSetDrawingShort(m_db, u"TILEMODE", 0));
  ASSERT_TRUE(KvSetDrawingShort(m_db, u"CVPORT", 1));
  RecordingVectorReceiver sheet;
  EXPECT_EQ(m_gate.ScanCurrentSpace(&sheet, nullptr), S_OK);
  EXPECT_EQ(Shown(sheet), (std::vector<std::string>{"1 0 h101 0,0 0,7"}));
}

// Without the module nothing is handed and nothing fails; a block holding a reference to itself ends.
TEST_F(CKvNativeGateSpaceVectors, ModuleMissingAndSelfReference) {
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  RecordingVectorReceiver none;
  EXPECT_EQ(m_gate.ScanCurrentSpace(&none, &none), S_OK);
  EXPECT_TRUE(none.received.empty());

  LoadModule();
  const AcDbObjectId self = AddBlock(u"SELF");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), self);
  Append(new AcDbBlockReference(AcGePoint3d(5, 0, 0), self), self);
  Append(new AcDbBlockReference(AcGePoint3d(0, 10, 0), self));
  RecordingVectorReceiver shapes;
  EXPECT_EQ(m_gate.ScanCurrentSpace(&shapes, nullptr), S_OK);
  const std::vector<std::string> shown = Shown(shapes);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), "1 0 h100 0,0 1,0");
  EXPECT_EQ(shown[1], "1 0 h101 0,10 0,11");
}

namespace fs = std::filesystem;

class CKvNativeGatePatterns : public kvs::testing::gate::GateHostTest {
 protected:
  static fs::path Folder(const char* name) {
    const fs::path folder = kvs::testing::scratch() / name;
    fs::create_directories(folder);
    return folder;
  }
  static void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::vector<std::string> Texts(const KvsArray<KvsStringW>& names) {
    std::vector<std::string> texts;
    for (int i = 0; i < names.GetSize(); ++i) texts.push_back(kvs::standin::ToUtf8(names[i].GetString()));
    return texts;
  }

  CKvNativeGate m_gate;
};

// Headers start a line and end at the first comma of it; the names are trimmed and converted from the
// ANSI code page (1251: "Песок").
TEST_F(CKvNativeGatePatterns, StandardFileHeaders) {
  const fs::path support = Folder("support");
  Write(support / "acadiso.pat",
        "*ANSI31, desc\n45, 0,0, 0,3.175\n line *not, a header\n*  SPACED ,x\r\n"
        "*\xCF\xE5\xF1\xEE\xEA,sand\n*NOCOMMA\n*,empty\n");
  Write(support / "acad.pat", "*IMPERIAL, inch\n");
  kvs::testing::host::setSupportPath(support.u16string());

  KvsArray<KvsStringW> names;
  ASSERT_TRUE(KvSetDrawingShort(m_db, u"MEASUREMENT", 1));
  EXPECT_EQ(m_gate.GetHatchPatternNames(1, names), S_OK);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"ANSI31", "SPACED", "Песок"}));

  names.RemoveAll();
  ASSERT_TRUE(KvSetDrawingShort(m_db, u"MEASUREMENT", 0));
  EXPECT_EQ(m_gate.GetHatchPatternNames(1, names), S_OK);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"IMPERIAL"}));
}

TEST_F(CKvNativeGatePatterns, StandardFileFailures) {
  KvsArray<KvsStringW> names;
  kvs::testing::host::setSupportPath(Folder("empty").u16string());
  EXPECT_EQ(m_gate.GetHatchPatternNames(1, names), E_FAIL);
  EXPECT_TRUE(
      Logged("RETERRIF marco, expr: Acad::eOk != acdbHostApplicationServices()->findFile(stPatPath, "
             "stPatName, pDb, AcDbHostApplicationServices::kPatternFile) || stPatPath.isEmpty() "));

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_gate.GetHatchPatternNames(1, names), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDb "));
  EXPECT_EQ(names.GetSize(), 0);
}

// Every truncation and byte flip of a small pattern file reads without a crash: S_OK, and each name
// found is one of the sample's text, trimmed, on a line of its own.
TEST_F(CKvNativeGatePatterns, DamagedFilesReadSafely) {
  const fs::path support = Folder("damaged");
  kvs::testing::host::setSupportPath(support.u16string());
  const std::string sample = "*ANSI31, iso\n45, 0,0, 0,3.175\n*BRICK,brick\r\n0, 0,0, 0,6.35\n";
  std::vector<std::string> variants;
  for (std::size_t length = 0; length <= sample.size(); ++length) variants.push_back(sample.substr(0, length));
  for (std::size_t i = 0; i < sample.size(); ++i) {
    std::string flipped = sample;
    flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
    variants.push_back(flipped);
  }
  for (const std::string& bytes : variants) {
    Write(support / "acadiso.pat", bytes);
    KvsArray<KvsStringW> names;
    ASSERT_EQ(m_gate.GetHatchPatternNames(1, names), S_OK);
    for (const std::string& name : Texts(names)) EXPECT_EQ(name.find_first_of("\n,"), std::string::npos) << name;
  }
}

// Two folders, one without a trailing separator and an empty entry between them: each ".pat" name
// once, the standard files left out, other files ignored.
TEST_F(CKvNativeGatePatterns, SupportPathFiles) {
  const fs::path first = Folder("first"), second = Folder("second");
  Write(first / "Brick.pat", "");
  Write(first / "ACAD.pat", "");
  Write(first / "notes.txt", "");
  Write(second / "brick.PAT", "");
  Write(second / "Stone.pat", "");
  Write(second / "acadiso.pat", "");
  kvs::testing::host::setSupportPath(first.u16string() + u";;" + second.u16string() + u"/");

  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_gate.GetHatchPatternNames(0, names), S_OK);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"Brick", "Stone"}));
}

// Each step of the automation chain that fails returns its code with the step's text.
TEST_F(CKvNativeGatePatterns, SupportPathAutomationSteps) {
  const struct {
    const char* member;
    const char* key;
    HRESULT status;
    const char* text;
  } steps[] = {
      {"Preferences", "Application", E_ACCESSDENIED,
       "ERRRET2 marco, expr:pAcad.p->get_Preferences(&pPreferences.p) "},
      {"Files", "Preferences", E_FAIL, "ERRRET2 marco, expr:pPreferences.p->get_Files(&pFiles.p) "},
      {"SupportPath", "Files", E_OUTOFMEMORY, "ERRRET2 marco, expr:pFiles.p->get_SupportPath(&bstrName) "},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.member);
    kvs::testing::faults().failAlways(std::string("host.automation.") + step.member, step.status, step.key);
    KvsArray<KvsStringW> names;
    EXPECT_EQ(m_gate.GetHatchPatternNames(2, names), step.status);
    EXPECT_TRUE(Logged(step.text));
    kvs::testing::faults().clear();
  }
  kvs::testing::host::setAutomationApplicationPresent(false);
  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_gate.GetHatchPatternNames(0, names), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pAcad.p "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
