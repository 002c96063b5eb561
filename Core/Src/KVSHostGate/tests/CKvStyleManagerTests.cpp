// Tests of the gate's style manager over a small drawing: text and dimension styles, layers, linetypes,
// the colour dialog, the drawing values and the answers without a drawing.
#include "GateHostFixture.h"
#include "StyleManagerScope.h"

#include "Documents/CKvDocumentManager.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"
#include "Styles/CKvLinetypeComboBox.h"
#include "KVSHostGate/KvLayers.h"
#include "Styles/KvGetSysVarInt.h"
#include "Styles/KvScale.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Controls.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::StyleManagerScope;

std::u16string Text(const KvsStringW& text) {
  return std::u16string(static_cast<const WCHAR*>(text));
}

std::vector<std::u16string> Texts(const KvsArray<KvsStringW>& names) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < names.GetSize(); ++i) texts.push_back(Text(names[i]));
  return texts;
}

class StyleManagerTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_scope.emplace(u"GOST 2.304");
    CEntCvt::ResetCaches();
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    m_scope.reset();
    CEntCvt::ResetCaches();
    GateHostTest::TearDown();
  }

  IKvStyleManager& manager() { return m_scope->manager(); }

  template <class Table, class Record>
  AcDbObjectId AddNamed(Acad::ErrorStatus (AcDbDatabase::*getTable)(Table*&, AcDb::OpenMode), const ACHAR* name) {
    return AddRecord(getTable, new Record, name);
  }
  AcDbObjectId AddTextStyle(const ACHAR* name, bool shapeFile = false) {
    auto* record = new AcDbTextStyleTableRecord;
    record->setIsShapeFile(shapeFile);
    return AddRecord(&AcDbDatabase::getTextStyleTable, record, name);
  }
  AcDbObjectId AddLayer(const ACHAR* name, bool frozen = false) {
    auto* record = new AcDbLayerTableRecord;
    record->setIsFrozen(frozen);
    return AddRecord(&AcDbDatabase::getLayerTable, record, name);
  }
  // The monitor records sent as traces (the trace category, the warning colour), by text.
  std::vector<std::string> Traces() const {
    std::vector<std::string> lines;
    for (const auto& captured : m_monitor.records()) {
      if (captured.record.category == (KVS_CATEGORY_TRACE | 0x100) && captured.record.colour == 25790)
        lines.push_back(kvs::standin::ToUtf8(captured.text));
    }
    return lines;
  }

  std::optional<StyleManagerScope> m_scope;
};

// ---- Life ---------------------------------------------------------------------------------------------

TEST(StyleManagerLife, InstallsItselfAndPutsThePreviousManagerBack) {
  IKvStyleManager* const before = gpKvStyleManager;
  kvs::testing::kvtyp::RecordingStyleManager& outer = kvs::testing::kvtyp::styleManager();
  gpKvStyleManager = &outer;
  {
    CKvStyleManager manager;
    EXPECT_EQ(gpKvStyleManager, &manager);
  }
  EXPECT_EQ(gpKvStyleManager, &outer);
  gpKvStyleManager = before;
}

// ---- Text styles ------------------------------------------------------------------------------------

TEST_F(StyleManagerTest, TextStylesByNameAndTheirNames) {
  AddTextStyle(u"GOST 2.304");
  AddTextStyle(u"Shapes", true);
  AddTextStyle(u"Ref|Notes");
  AddTextStyle(u"Notes");
  IKvStyleManager::TextStylePtr standard = manager().GetTextStyle(u"");
  ASSERT_TRUE(standard.p);
  EXPECT_EQ(Text(standard->GetName()), u"GOST 2.304");
  EXPECT_EQ(Text(manager().CurrentTextStyle(true)), u"GOST 2.304");
  EXPECT_EQ(Text(manager().CurrentTextStyle(false)), u"Standard");

  KvsArray<KvsStringW> names;
  names.Add(KvsStringW(u"stale"));
  ASSERT_EQ(manager().GetTextStyleNames(names), S_OK);
  EXPECT_THAT(Texts(names), ElementsAre(u"Standard", u"GOST 2.304", u"Notes"));
}

TEST_F(StyleManagerTest, CreatingTextStyles) {
  AddTextStyle(u"Existing");
  ASSERT_EQ(m_db->setTextsize(3.5), Acad::eOk);
  struct Row {
    const char* what;
    const char16_t* name;
    std::int32_t product;
    bool refuseAdd;
    HRESULT hr;
    double obliquing;  // of the record made; < 0: no record made
    std::vector<std::string> lines;
  } rows[] = {
      {"empty name", u"", 1, false, E_INVALIDARG, -1.0, {}},
      {"refused name", u"Bad<Name", 1, false, E_INVALIDARG, -1.0,
       {"ERROR(80070057) 'RETERRIF marco, expr: RTNORM != acdbSNValid(stName, TRUE) '"}},
      {"a pipe is allowed", u"Ref|Made", 1, false, S_OK, 0.2617993877991494, {}},
      {"existing", u"Existing", 1, false, S_FALSE, -1.0, {}},
      {"product 2", u"Upright", 2, false, S_OK, 0.0, {}},
      {"refused add", u"NotAdded", 1, true, E_FAIL, -1.0,
       {"ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != es '"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_monitor.close();
    kvs::testing::core::MonitorWindow monitor;
    kvs::testing::kvtyp::context().setProductCode(row.product);
    if (row.refuseAdd) kvs::testing::faults().failAlways("host.append", Acad::eOutOfMemory);
    const bool existed = HasTextStyle(row.name);
    IKvTextStyle* handed = nullptr;
    EXPECT_EQ(manager().CreateTextStyle(row.name, &handed), row.hr);
    kvs::testing::faults().clear();
    std::vector<std::string> lines;
    for (const std::u16string& text : monitor.texts()) lines.push_back(kvs::standin::ToUtf8(text));
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(handed != nullptr, SUCCEEDED(row.hr));
    if (handed) {
      EXPECT_EQ(Text(handed->GetName()), row.name);
      handed->Release();
    }
    if (row.obliquing < 0.0) {
      EXPECT_EQ(HasTextStyle(row.name), existed);
      continue;
    }
    AcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(m_db->getTextStyleTable(table, AcDb::kForRead), Acad::eOk);
    AcDbTextStyleTableRecord* record = nullptr;
    ASSERT_EQ(table->getAt(row.name, record, AcDb::kForRead), Acad::eOk);
    table->close();
    EXPECT_EQ(record->obliquingAngle(), row.obliquing);
    EXPECT_EQ(record->priorSize(), 3.5);
    EXPECT_EQ(record->textSize(), 0.0);
    const ACHAR* file = nullptr;
    record->fileName(file);
    EXPECT_EQ(std::u16string(file), u"QX_Gost2304.shx");
    record->close();
  }
}

// ---- Dimension styles -------------------------------------------------------------------------------

TEST_F(StyleManagerTest, DimensionStyleNamesLeaveOutChildAndDependentStyles) {
  for (const ACHAR* name : {u"Standard$0", u"Standard$4", u"Plan$5", u"Plan$44", u"Ref|Plan"})
    AddNamed<AcDbDimStyleTable, AcDbDimStyleTableRecord>(&AcDbDatabase::getDimStyleTable, name);
  KvsArray<KvsStringW> names;
  ASSERT_EQ(manager().GetDimStyleNames(names), S_OK);
  EXPECT_THAT(Texts(names), ElementsAre(u"Standard", u"Plan$5", u"Plan$44"));
  EXPECT_EQ(Text(manager().CurrentDimStyle(false)), u"Standard");
  EXPECT_EQ(Text(manager().CurrentDimStyle(true)), u"Standard");
}

// ---- Layers -----------------------------------------------------------------------------------------

TEST_F(StyleManagerTest, CurrentLayerIsSetOnlyForALayerThatCanBeCurrent) {
  AddLayer(u"Walls");
  AddLayer(u"Frozen", true);
  struct Row {
    const char16_t* name;
    HRESULT hr;
    const char16_t* current;
    const char* line;
  } rows[] = {
      {u"Missing", E_INVALIDARG, u"0", "ERROR(80070057) 'RETERRIF marco, expr: id.isNull() '"},
      {u"Frozen", E_FAIL, u"0", "ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != pDb->setClayer(id) '"},
      {u"walls", S_OK, u"Walls", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.name));
    const std::size_t before = m_monitor.texts().size();
    EXPECT_EQ(manager().SetCurrentLayer(row.name), row.hr);
    EXPECT_EQ(Text(manager().CurrentLayer()), row.current);
    const auto texts = m_monitor.texts();
    if (row.line) {
      ASSERT_EQ(texts.size(), before + 1);
      EXPECT_EQ(kvs::standin::ToUtf8(texts.back()), row.line);
    } else {
      EXPECT_EQ(texts.size(), before);
    }
  }
  resbuf value{};
  ASSERT_EQ(acedGetVar(u"CLAYER", &value), RTNORM);
  EXPECT_EQ(std::u16string(value.resval.rstring), u"Walls");
  acutDelString(value.resval.rstring);
}

TEST_F(StyleManagerTest, LayerNamesAndCreatingLayers) {
  AddLayer(u"Walls");
  AddLayer(u"Ref|Doors");
  KvsArray<KvsStringW> names;
  ASSERT_EQ(manager().GetLayerNames(names), S_OK);
  EXPECT_THAT(Texts(names), ElementsAre(u"0", u"Walls"));

  gEventsCaller.m_pDestroyingDb = m_db;
  EXPECT_EQ(manager().GetLayerNames(names), E_FAIL);
  gEventsCaller.m_pDestroyingDb = nullptr;
  EXPECT_THAT(MonitorLines(), ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: gEventsCaller.isInDestroy(pDb) '"));

  IKvLayer* layer = nullptr;
  EXPECT_EQ(manager().CreateLayer(u"Roof", &layer), S_OK);
  ASSERT_TRUE(layer);
  EXPECT_EQ(Text(layer->GetName()), u"Roof");
  layer->Release();
  EXPECT_EQ(manager().CreateLayer(u"roof", &layer), S_FALSE);
  ASSERT_TRUE(layer);
  EXPECT_EQ(Text(layer->GetName()), u"Roof");
  layer->Release();
  EXPECT_EQ(manager().CreateLayer(u"Bad<Name", &layer), E_INVALIDARG);
  EXPECT_EQ(layer, nullptr);
  EXPECT_EQ(MonitorLines().back(), "ERROR(80070057) 'ERRRET2 marco, expr:KvCreateLayer(stName, NULL, pWD->m_pDbBase) '");
  EXPECT_FALSE(manager().GetLayer(u"Missing").p);
  EXPECT_FALSE(manager().GetLayer(u"").p);
}

// A layer the style manager makes takes its definition from the working document's parameters.
TEST_F(StyleManagerTest, CreatedLayerTakesItsDefinitionFromTheDocumentParameters) {
  kvs::testing::registerSamples();
  IKvDocumentPtr document = gKvDocManager.GetWorkingDocument();
  kvs::testing::TestDocumentParams* params = kvs::testing::testDocumentParams(document);
  ASSERT_NE(params, nullptr);
  KvsLayerDefinition definition;
  definition.color = 0x00FF00;  // green, index 3
  definition.plottable = false;
  definition.description = u"doors";
  params->setLayerDefinition(u"Doors", definition);
  IKvLayer* layer = nullptr;
  EXPECT_EQ(manager().CreateLayer(u"Doors", &layer), S_OK);
  ASSERT_TRUE(layer);
  layer->Release();
  AcDbLayerTable* table = nullptr;
  ASSERT_EQ(m_db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
  AcDbLayerTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(u"Doors", record, AcDb::kForRead), Acad::eOk);
  table->close();
  EXPECT_EQ(record->color().colorIndex(), 3);
  EXPECT_FALSE(record->isPlottable());
  ACHAR* description = record->description();
  EXPECT_EQ(std::u16string(description ? description : u""), u"doors");
  acutDelString(description);
  record->close();
  document.Release();
  gKvDocManager.DropAllDocuments();
}

// ---- Linetypes --------------------------------------------------------------------------------------

TEST_F(StyleManagerTest, LinetypeNamesAndCodes) {
  AddNamed<AcDbLinetypeTable, AcDbLinetypeTableRecord>(&AcDbDatabase::getLinetypeTable, u"Dashed");
  AddNamed<AcDbLinetypeTable, AcDbLinetypeTableRecord>(&AcDbDatabase::getLinetypeTable, u"Ref|Dashed");
  KvsArray<KvsStringW> names;
  ASSERT_EQ(manager().GetLinetypeNames(names, nullptr), S_OK);
  EXPECT_THAT(Texts(names), ElementsAre(u"Continuous", u"Dashed"));

  struct Row {
    std::int32_t code;
    const char16_t* name;
  } rows[] = {{-3, u"Continuous"}, {-2, u"ByBlock"}, {-1, u"ByLayer"}, {0, u""}, {3, u""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(Text(manager().GetLinetypeName(row.code, nullptr)), row.name);
  }
}

TEST_F(StyleManagerTest, ComboBoxSlotsWorkOnlyOnTheirOwnBoxes) {
  WNDCLASSW parentClass{};
  parentClass.lpszClassName = u"Dialog";
  RegisterClassW(&parentClass);
  HWND parent = CreateWindowExW(0, u"Dialog", u"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD, 0, 0, 100, 100, parent, nullptr, nullptr, nullptr);
  HWND box = manager().CreateLinetypeCombo(0, 0, 100, 200, parent, 12, nullptr, false, false);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(manager().FillLinetypeCombo(box, nullptr, false, false), 1) << "nothing changed since creation";
  EXPECT_EQ(manager().FillLinetypeCombo(other, nullptr, false, false), E_INVALIDARG);
  EXPECT_EQ(MonitorLines().back(), "ERROR(80070057) 'RETERRIF marco, expr: !pLTCB '");
  manager().DestroyLinetypeCombo(other);
  EXPECT_TRUE(IsWindow(other));
  manager().DestroyLinetypeCombo(box);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(kvs::gate::LinetypeComboBoxOf(box), nullptr);
  DestroyWindow(parent);
}

// ---- The rest ---------------------------------------------------------------------------------------

TEST_F(StyleManagerTest, ColourDialogStartsFromTheColourAndShowsTheCurrentLayers) {
  AcDbLayerTableRecord* layer = nullptr;
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, m_db->clayer(), AcDb::kForWrite), Acad::eOk);
  layer = AcDbLayerTableRecord::cast(object);
  AcCmColor red;
  red.setColorIndex(1);
  layer->setColor(red);
  layer->close();
  AcCmColor green;
  green.setColorIndex(3);
  kvs::testing::script().add(kvs::testing::host::ColorDialogAnswer(green));
  kvs::testing::script().add(kvs::testing::host::ColorDialogAnswer());
  const DWORD start = CEntCvt::ColorFromAc(red);
  EXPECT_EQ(manager().SelectColor(start), CEntCvt::ColorFromAc(green));
  EXPECT_EQ(manager().SelectColor(start), start) << "cancelled";
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("colorDialog 0xC2000001 meta=1 layer=0xC2000001 tabs=7",
                          "colorDialog 0xC2000001 meta=1 layer=0xC2000001 tabs=7"));
}

std::vector<std::string> gCalls;

TEST_F(StyleManagerTest, DrawingValuesSnapModesAndTextUtilities) {
  ASSERT_EQ(m_db->setLuprec(6), Acad::eOk);
  ASSERT_EQ(m_db->setAuprec(2), Acad::eOk);
  ASSERT_EQ(m_db->setLtscale(2.5), Acad::eOk);
  EXPECT_EQ(manager().GetUnitsPrecision(true), 6);
  EXPECT_EQ(manager().GetUnitsPrecision(false), 2);
  EXPECT_EQ(manager().GetLinetypeScale(), 2.5);

  for (const auto& [name, value] : {std::pair{u"OSMODE", 37}, std::pair{u"AUTOSNAP", 21}}) {
    resbuf variable{};
    variable.restype = RTSHORT;
    variable.resval.rint = static_cast<Adesk::Int16>(value);
    ASSERT_EQ(acedSetVar(name, &variable), RTNORM);
  }
  std::int32_t osmode = -1, autosnap = -1;
  EXPECT_EQ(manager().GetSnapModes(osmode, autosnap), S_OK);
  EXPECT_EQ(osmode, 37);
  EXPECT_EQ(autosnap, 21);

  EXPECT_TRUE(manager().IsRtf(u"{\\rtf1 text}"));
  EXPECT_FALSE(manager().IsRtf(u"{\\RTF1 text}"));
  EXPECT_FALSE(manager().IsRtf(u"{\\rt"));
  EXPECT_FALSE(manager().IsRtf(nullptr));
  EXPECT_EQ(manager().SetExclusive(5), 0u);
  EXPECT_EQ(manager().SetExclusive(7), 1u);
  EXPECT_EQ(manager().SetExclusive(0), 0u);
  EXPECT_EQ(manager().SetExclusive(7), 0u) << "cleared, so 7 is stored";
  EXPECT_EQ(manager().SetExclusive(5), 1u);
  EXPECT_EQ(Text(manager().GetStandardStyleName()), u"DU Dizozevi");
}

HRESULT gScaleAnswer = S_OK;

TEST_F(StyleManagerTest, SettingTheScaleTellsTheDrawingScaleComponent) {
  gCalls.clear();
  const KvScale::Hook previous = KvScale::SetHook([](double scale, bool drawing, AcDbDatabase* database) {
    gCalls.push_back(kvs::testing::num(scale) + " " + std::to_string(drawing) + " " +
                     kvs::testing::host::databaseName(database));
    return gScaleAnswer;
  });
  kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(0.5, true);
  gScaleAnswer = S_OK;
  EXPECT_EQ(manager().SetCurrentScale(0.25, false), S_OK);
  EXPECT_EQ(manager().GetCurrentScale(false), 0.25);
  gScaleAnswer = E_ACCESSDENIED;
  EXPECT_EQ(manager().SetCurrentScale(0.1, true), E_ACCESSDENIED);
  EXPECT_EQ(manager().SetCurrentScale(-1.0, true), E_INVALIDARG) << "the base refuses: nothing told";
  KvScale::SetHook(previous);
  const std::string db = kvs::testing::host::databaseName(m_db);
  EXPECT_THAT(gCalls, ElementsAre("0.5 0 " + db, "0.1 1 " + db));
  const std::vector<std::string> lines = MonitorLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "ERROR(80070005) 'ERRRET2 marco, expr:KvScale::SetCurrentScale(rScale, fDrawing, KVS_WORKDB) '");
  EXPECT_EQ(lines.back(),
            "ERROR(80070057) 'ERRRET2 marco, expr:KvStyleManagerPrototype::SetCurrentScale(rScale, fDrawing) '");
}

// ---- Without a drawing, and with tables that cannot be read -----------------------------------------

TEST_F(StyleManagerTest, WithoutAWorkingDatabase) {
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  KvsArray<KvsStringW> names;
  EXPECT_FALSE(manager().GetTextStyle(u"Standard").p);
  EXPECT_EQ(Text(manager().CurrentTextStyle(false)), u"");
  EXPECT_EQ(manager().GetTextStyleNames(names), E_FAIL);
  EXPECT_EQ(manager().CreateTextStyle(u"Made", nullptr), E_FAIL);
  EXPECT_FALSE(manager().GetDimStyle(u"").p);
  EXPECT_EQ(Text(manager().CurrentDimStyle(false)), u"");
  EXPECT_EQ(manager().GetDimStyleNames(names), E_FAIL);
  EXPECT_FALSE(manager().GetLayer(u"0").p);
  EXPECT_EQ(Text(manager().CurrentLayer()), u"0");
  EXPECT_EQ(manager().SetCurrentLayer(u"0"), E_FAIL);
  EXPECT_EQ(manager().GetLayerNames(names), E_FAIL);
  EXPECT_EQ(manager().CreateLayer(u"A", nullptr), E_FAIL);
  EXPECT_EQ(manager().GetLinetypeNames(names, nullptr), E_FAIL);
  EXPECT_EQ(manager().CreateLinetypeCombo(0, 0, 10, 10, nullptr, 1, nullptr, false, false), nullptr);
  EXPECT_EQ(Text(manager().GetLinetypeName(-3, nullptr)), u"");
  EXPECT_EQ(manager().GetUnitsPrecision(true), 0);
  EXPECT_EQ(manager().GetLinetypeScale(), 1.0);
  EXPECT_EQ(names.GetSize(), 0);
  EXPECT_THAT(MonitorLines(), ElementsAre("ERROR(80004005) 'RETERRIF3 marco, expr: !pDb '",
                                   "ERROR(80004005) 'RETERRIF marco, expr: !pDb '",
                                   "ERROR(80004005) 'RETERRIF marco, expr: !pDb '",
                                   "ERROR(80004005) 'RETERRIF marco, expr: !pDb '",
                                   "ERROR(80004005) 'RETERRIF marco, expr: !pDb '",
                                   "ERROR(80004005) 'RETERRIF marco, expr: !pDb '",
                                   "ERROR(80004005) 'RETERRIF marco, expr: !pWD '",
                                   "ERROR(80004005) 'RETERRIF marco, expr: !pDoc.p || !pDoc.p->m_pDbBase '",
                                   "ERROR(80004005) 'RETERRIF3 marco, expr: !pDb '"));
}

TEST_F(StyleManagerTest, TablesThatCannotBeReadOrIterated) {
  KvsArray<KvsStringW> names;
  kvs::testing::host::failOpen(m_db->textStyleTableId(), Acad::eWasOpenForWrite);
  kvs::testing::host::failOpen(m_db->dimStyleTableId(), Acad::eWasOpenForWrite);
  EXPECT_EQ(manager().GetTextStyleNames(names), E_FAIL);
  EXPECT_EQ(manager().GetDimStyleNames(names), E_FAIL);
  EXPECT_THAT(Traces(), ElementsAre("Cant get AcDbTextStyleTable", "Cant get pDimStyleTable"));
  EXPECT_THAT(MonitorLines(), ElementsAre("Cant get AcDbTextStyleTable", "Cant get pDimStyleTable"));
  kvs::testing::faults().clear();

  m_monitor.close();
  kvs::testing::core::MonitorWindow monitor;
  for (const char* table : {"AcDbTextStyleTable", "AcDbDimStyleTable", "AcDbLayerTable", "AcDbLinetypeTable"})
    kvs::testing::faults().failAlways("host.table.iterator", Acad::eOutOfMemory, table);
  EXPECT_EQ(manager().GetTextStyleNames(names), S_OK);
  EXPECT_EQ(manager().GetDimStyleNames(names), S_OK);
  EXPECT_EQ(manager().GetLayerNames(names), S_OK);
  EXPECT_EQ(manager().GetLinetypeNames(names, nullptr), E_FAIL);
  EXPECT_EQ(names.GetSize(), 0);
  std::vector<std::string> lines;
  for (const std::u16string& text : monitor.texts()) lines.push_back(kvs::standin::ToUtf8(text));
  EXPECT_THAT(lines, ElementsAre("Cant get Iterator", "Cant get Iterator", "Cant get Iterator",
                                 "ERROR(80004005) 'RETERRIF marco, expr: es != Acad::eOk '"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
