// Tests of the layer helpers: making a layer with its properties by name, finding one, symbol names and
// the list of a drawing's own layers.
#include "KVSHostGate/KvLayers.h"

#include "DocumentTestFixture.h"
#include "EntCvt/CEntCvt.h"

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::testing::gate::DocumentTest;
using ::testing::ElementsAre;

// Null becomes the text "(null)", so an expectation can tell a missing name from an empty one. The
// string is only read here; callers free it themselves.
std::string Utf8(const ACHAR* text) { return text ? kvs::standin::ToUtf8(text) : std::string("(null)"); }

// What a layer record holds, for comparing.
struct LayerFacts {
  // Stays false when the layer or its table could not be opened. The tests then skip the other
  // fields, so an expected value of {} means just "no such layer".
  bool exists = false;
  Adesk::UInt16 colorIndex = 0;
  AcDb::LineWeight lineWeight = AcDb::kLnWtByLwDefault;
  bool off = false, plottable = true;
  std::string description, linetype;
};

// The drawing holds layer "0", "Walls" (red, DASHED, not plotted) and the linetype DASHED; its platform
// document's parameters answer from the test's table.
class KvLayersTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    kvs::testing::registerSamples();
    // The linetype is added before the layer because the Walls record stores its id.
    m_dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
    auto* walls = new AcDbLayerTableRecord;
    AcCmColor red;
    red.setColorIndex(1);
    walls->setColor(red);
    walls->setIsPlottable(false);
    walls->setLinetypeObjectId(m_dashed);
    m_walls = AddRecord(&AcDbDatabase::getLayerTable, walls, u"Walls");
    // Kept in a member so that the reference lasts through the whole test; TearDown gives it up.
    m_document = gKvDocManager.GetOrCreateDocument(m_db, true);
    m_params = kvs::testing::testDocumentParams(m_document);
    ASSERT_NE(m_params, nullptr);
  }
  void TearDown() override {
    // Cleared first, so that a test that stopped early on a failed ASSERT does not leave its
    // faults in force for the rest of the teardown.
    kvs::testing::faults().clear();
    m_document.Release();
    DocumentTest::TearDown();
  }

  // Reads the layer through the host's own table and record, not through the helpers under test,
  // except for the linetype's name. Without a database it looks in the fixture's drawing.
  LayerFacts Facts(const char16_t* name, AcDbDatabase* database = nullptr) const {
    LayerFacts facts;
    AcDbLayerTable* table = nullptr;
    if ((database ? database : m_db)->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return facts;
    AcDbLayerTableRecord* record = nullptr;
    const Acad::ErrorStatus es = table->getAt(name, record, AcDb::kForRead);
    // Closed before the result is looked at, so the early return below cannot leave it open. A
    // table still open for read would make a later open for write fail.
    table->close();
    if (es != Acad::eOk) return facts;
    facts.exists = true;
    facts.colorIndex = record->color().colorIndex();
    facts.lineWeight = record->lineWeight();
    facts.off = record->isOff();
    facts.plottable = record->isPlottable();
    // The record hands out an allocated string that must be freed here. A null description is read
    // as "", whereas a missing linetype name below is read as "(null)".
    ACHAR* description = record->description();
    facts.description = description ? Utf8(description) : "";
    acutDelString(description);
    ACHAR* linetype = KvGetSymbolName(record->linetypeObjectId());
    facts.linetype = Utf8(linetype);
    acutDelString(linetype);
    record->close();
    return facts;
  }
  // Counts all records of the fixture's drawing, so it also notices a record left behind under an
  // unexpected name, which a lookup by name would miss.
  std::size_t LayerCount() const {
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(m_db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    const std::size_t count = table->kvsRecordIds().size();
    table->close();
    return count;
  }

  AcDbObjectId m_dashed, m_walls;
  IKvDocumentPtr m_document;
  kvs::testing::TestDocumentParams* m_params = nullptr;
};

// ---- KvCreateLayer ------------------------------------------------------------------------------------

TEST_F(KvLayersTest, CreateLayerAnswersAndProperties) {
  // KVS_ZIGZAG is not in the drawing, only in this file on the support path, so the "Zigzag" row
  // passes only if the linetype is loaded from there.
  const fs::path support = kvs::testing::scratch() / "Support";
  fs::create_directories(support);
  std::ofstream(support / "extra.lin") << "*KVS_ZIGZAG,zig zag\nA,.5,-.25,0,-.25\n";
  kvs::testing::host::setSupportPath(support.u16string());
  // Written in mixed case while the row asks for KV_UNPLOTTED, so the match has to ignore case.
  kvs::testing::kvxctl::layerNameAnswers().unplotted = u"Kv_Unplotted";

  KvsLayerDefinition defined;
  defined.color = 0x0000FF;  // red, index 1
  defined.lineWeight = 35;
  defined.linetype = u"DASHED";
  defined.description = u"doors and frames";
  defined.plottable = false;
  m_params->setLayerDefinition(u"Doors", defined);
  // Only the linetype is set. The colour 7 and the weight for -5 that the "Zigzag" and "Roof" rows
  // expect come from the definition's own defaults.
  KvsLayerDefinition loaded;
  loaded.linetype = u"KVS_ZIGZAG";
  m_params->setLayerDefinition(u"Zigzag", loaded);
  // Neither the drawing nor extra.lin has this linetype. The layer must still be made with S_OK,
  // just without a linetype.
  KvsLayerDefinition unknownLinetype;
  unknownLinetype.linetype = u"NOWHERE";
  m_params->setLayerDefinition(u"Roof", unknownLinetype);
  // The unplotted and invisible names never ask the parameters.
  m_params->setLayerDefinition(u"QX_INVISIBLE", defined);
  // If this definition were used, the row would show colour 1 and the description "doors and
  // frames" instead of 254 and an empty one.
  m_params->setLayerDefinition(u"KV_UNPLOTTED", defined);

  // A new record's own values: colour 256 and no linetype of its own.
  const char* const kNone = "(null)";
  // Expected weights go through the converter, so the rows check which value reaches the record
  // and not the conversion itself.
  const AcDb::LineWeight weight35 = CEntCvt::LineWeightToAc(35);
  const AcDb::LineWeight weightDefault = CEntCvt::LineWeightToAc(-5);
  struct Row {
    const char* what;
    const char16_t* name;
    bool database;
    HRESULT expected;
    LayerFacts facts;  // of the layer of that name afterwards
  } rows[] = {
      {"null name", nullptr, true, E_POINTER, {}},
      {"null database", u"New", false, E_POINTER, {}},
      {"refused name", u"a<b", true, E_INVALIDARG, {}},
      {"existing: unchanged", u"walls", true, S_FALSE, {true, 1, AcDb::kLnWtByLwDefault, false, false, "", "DASHED"}},
      {"unplotted, any case", u"KV_UNPLOTTED", true, S_OK, {true, 254, AcDb::kLnWtByLwDefault, false, false, "", kNone}},
      {"invisible", u"QX_INVISIBLE", true, S_OK, {true, 256, AcDb::kLnWtByLwDefault, true, true, "", kNone}},
      {"defined", u"Doors", true, S_OK, {true, 1, weight35, false, false, "doors and frames", "DASHED"}},
      {"defined, linetype loaded", u"Zigzag", true, S_OK, {true, 7, weightDefault, false, true, "", "KVS_ZIGZAG"}},
      {"defined, linetype missing", u"Roof", true, S_OK, {true, 7, weightDefault, false, true, "", kNone}},
      {"not defined", u"Plain", true, S_OK, {true, 256, AcDb::kLnWtByLwDefault, false, true, "", kNone}},
  };
  // The rows share one drawing and the layers they make stay in it, which the count after the loop
  // relies on.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Starts null in each row, so a null id afterwards shows that a refused call handed none out.
    AcDbObjectId id;
    EXPECT_EQ(KvCreateLayer(row.name, &id, row.database ? m_db : nullptr), row.expected);
    // Without a name or a drawing there is nothing to look up, so these rows check the return
    // value only.
    if (!row.name || !row.database) continue;
    const LayerFacts facts = Facts(row.name);
    EXPECT_EQ(facts.exists, row.facts.exists);
    // The id must be set for a layer that was already there (S_FALSE) as well as for a new one.
    EXPECT_EQ(!id.isNull(), row.facts.exists);
    if (!facts.exists) continue;
    EXPECT_EQ(facts.colorIndex, row.facts.colorIndex);
    EXPECT_EQ(facts.lineWeight, row.facts.lineWeight);
    EXPECT_EQ(facts.off, row.facts.off);
    EXPECT_EQ(facts.plottable, row.facts.plottable);
    EXPECT_EQ(facts.description, row.facts.description);
    EXPECT_EQ(facts.linetype, row.facts.linetype);
  }
  // The six are KV_UNPLOTTED, QX_INVISIBLE, Doors, Zigzag, Roof and Plain, so 2 + 6 = 8.
  EXPECT_EQ(LayerCount(), 8u) << "0, Walls and the six made; nothing left of the refused name";

  AcDbObjectId id;
  // An empty name means the current layer, unlike a null name, which the first row expects to be
  // refused with E_POINTER.
  EXPECT_EQ(KvCreateLayer(u"", &id, m_db), S_FALSE);
  EXPECT_EQ(id, m_db->clayer());
  EXPECT_EQ(KvCreateLayer(u"Walls", &id, m_db), S_FALSE);
  EXPECT_EQ(id, m_walls);
  EXPECT_EQ(KvCreateLayer(u"Other", nullptr, m_db), S_OK) << "no id wanted";
  EXPECT_TRUE(Facts(u"Other").exists);
}

TEST_F(KvLayersTest, CreateLayerFailuresLeaveNoRecord) {
  const std::size_t before = LayerCount();
  // Here the table opens and only the append fails, so the new record has to be given up after it
  // was created.
  kvs::testing::faults().failAlways("host.append", 0, "AcDbLayerTable");
  AcDbObjectId id;
  EXPECT_EQ(KvCreateLayer(u"Doors", &id, m_db), E_FAIL) << "a refused add";
  EXPECT_TRUE(id.isNull());
  kvs::testing::faults().clear();

  kvs::testing::faults().failAlways("host.open", Acad::eWasOpenForWrite, kvs::testing::host::idName(m_db->layerTableId()));
  EXPECT_EQ(KvCreateLayer(u"Doors", &id, m_db), E_FAIL);
  // LayerCount below opens the same table, so the fault has to be gone by then.
  kvs::testing::faults().clear();
  // Exactly one line is expected: the failed open is reported, the refused add before it is not.
  EXPECT_THAT(MonitorLines(),
              ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != pDb->getSymbolTable(pLT, AcDb::kForWrite) '"));
  EXPECT_EQ(LayerCount(), before);
}

// A document's drawing is written under the lock, held while the layer gets its properties and given
// back after.
TEST_F(KvLayersTest, CreateLayerLocksTheDocument) {
  AcApDocument* document = kvs::testing::host::openDocument(u"Layers.dwg");
  ASSERT_NE(document, nullptr);
  AcDbDatabase* drawing = document->database();
  IKvDocumentPtr platform = gKvDocManager.GetOrCreateDocument(drawing, true);
  kvs::testing::TestDocumentParams* params = kvs::testing::testDocumentParams(platform);
  ASSERT_NE(params, nullptr);
  KvsLayerDefinition definition;
  definition.color = 0x00FF00;  // green, index 3
  params->setLayerDefinition(u"Doors", definition);
  std::vector<int> locks;
  // The callback runs while KvCreateLayer asks for the definition, which lets the test see the
  // lock count from inside the call. One entry of 1 means asked once, with one lock held.
  params->onLayerDefinition = [&](const std::u16string&) { locks.push_back(document->lockCount()); };

  EXPECT_EQ(KvCreateLayer(u"Doors", nullptr, drawing), S_OK);
  EXPECT_THAT(locks, ElementsAre(1));
  EXPECT_EQ(document->lockCount(), 0);
  EXPECT_EQ(Facts(u"Doors", drawing).colorIndex, 3);
  // The lambda refers to local variables of this test, so it is removed before they go out of
  // scope.
  params->onLayerDefinition = nullptr;
  // The platform's references to the drawing are dropped before the host document that owns it is
  // closed. The fixture's drawing then becomes the working database again.
  platform.Release();
  gKvDocManager.DropAllDocuments();
  kvs::testing::host::closeDocument(document);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

// ---- KvGetLayerId ---------------------------------------------------------------------------------------

TEST_F(KvLayersTest, LayerIdCurrentNamedOrMade) {
  // The order matters: "missing, not made" has to run before "missing, made", since both ask for
  // Doors in the same drawing.
  struct Row {
    const char* what;
    const char16_t* name;
    bool create;
    const char* expected;  // the layer's name, "(null)" for a null id
  } rows[] = {
      {"null name", nullptr, true, "0"},          {"empty name", u"", false, "0"},
      {"existing", u"walls", false, "Walls"},     {"missing, not made", u"Doors", false, "(null)"},
      {"missing, made", u"Doors", true, "Doors"}, {"refused creation", u"a<b", true, "(null)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::size_t before = LayerCount();
    // Starts as a valid id, so the "(null)" rows prove that the argument is reset and not just
    // left alone.
    AcDbObjectId id = m_walls;
    const AcDbObjectId answer = KvGetLayerId(id, row.name, row.create, m_db);
    EXPECT_EQ(answer, id);
    ACHAR* name = KvGetSymbolName(id);
    EXPECT_EQ(Utf8(name), row.expected);
    acutDelString(name);
    EXPECT_EQ(LayerCount(), before + (std::string(row.what) == "missing, made" ? 1 : 0));
  }
  // Only the refused creation is reported; a layer that is missing and not wanted is a normal
  // answer without a log line.
  EXPECT_THAT(MonitorLines(), ElementsAre("ERROR(80070057) 'ERRRET3 marco, expr:KvCreateLayer(stName, &idLayer, pDb) '"));

  AcDbObjectId id = m_walls;
  EXPECT_TRUE(KvGetLayerId(id, u"Walls", true, nullptr).isNull());
  EXPECT_TRUE(id.isNull());
  kvs::testing::faults().failAlways("host.open", Acad::eWasOpenForWrite, kvs::testing::host::idName(m_db->layerTableId()));
  // Set again because the call before has nulled it.
  id = m_walls;
  EXPECT_TRUE(KvGetLayerId(id, u"Walls", true, m_db).isNull());
  kvs::testing::faults().clear();
  // Kept in a local so that begin and end come from the same vector. Lines add up over the test,
  // so the first one, checked above, is skipped.
  const std::vector<std::string> lines = MonitorLines();
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end()),
              ElementsAre("ERROR(80070057) 'RETERRIF3 marco, expr: !pDb '",
                          "ERROR(80004005) 'RETERRIF3 marco, expr: Acad::eOk != pDb->getLayerTable(pLT, AcDb::kForRead) '"));
}

// ---- Symbol names and the layer list ----------------------------------------------------------------------

TEST_F(KvLayersTest, SymbolNamesInBothForms) {
  // A database object that is no symbol table record, for the row where both forms must answer
  // null.
  const AcDbObjectId line = Add<AcDbLine>();
  struct Row {
    const char* what;
    AcDbObjectId id;
    const char* plain;  // KvGetSymbolName(id)
    const char* layer;  // KvGetSymbolName<AcDbLayerTableRecord>(id)
  } rows[] = {
      {"layer", m_walls, "Walls", "Walls"},
      {"linetype", m_dashed, "DASHED", "(null)"},
      {"not a record", line, "(null)", "(null)"},
      {"null id", AcDbObjectId(), "(null)", "(null)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ACHAR* plain = KvGetSymbolName(row.id);
    // The typed form answers only for records of its type: DASHED has a name, but as a layer it
    // gives null.
    ACHAR* layer = KvGetSymbolName<AcDbLayerTableRecord>(row.id);
    EXPECT_EQ(Utf8(plain), row.plain);
    EXPECT_EQ(Utf8(layer), row.layer);
    acutDelString(plain);
    acutDelString(layer);
  }
  // The fault is on the record itself, not on its table. It stays set until TearDown clears it.
  kvs::testing::faults().failAlways("host.open", Acad::eWasOpenForWrite, kvs::testing::host::idName(m_walls));
  EXPECT_EQ(KvGetSymbolName(m_walls), nullptr) << "a record that does not open";
  EXPECT_EQ(KvGetSymbolName<AcDbLayerTableRecord>(m_walls), nullptr);
}

TEST_F(KvLayersTest, LayerNamesInTableOrderWithoutDependentLayers) {
  // The bar in the name marks a layer that depends on an external reference. Annex follows it to
  // show that the walk goes on after the skipped record, and that the result is not sorted: by
  // name, Annex would come before Walls.
  AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Plan|Doors");
  AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Annex");
  KvsArray<KvsStringW> names;
  // Must be gone from the result, since the list is replaced and not appended to.
  names.Add(KvsStringW(u"stale"));
  ASSERT_EQ(KvGetLayerNames(names, m_db), S_OK);
  std::vector<std::string> texts;
  for (int i = 0; i < names.GetSize(); ++i) texts.push_back(Utf8(names[i]));
  EXPECT_THAT(texts, ElementsAre("0", "Walls", "Annex"));

  // Without an iterator the call still answers S_OK; only the log line and the emptied list, which
  // held three names before, show the failure.
  kvs::testing::faults().failAlways("host.table.iterator", Acad::eOutOfMemory, "AcDbLayerTable");
  EXPECT_EQ(KvGetLayerNames(names, m_db), S_OK);
  EXPECT_EQ(names.GetSize(), 0);
  EXPECT_TRUE(Logged("Cant get Iterator"));
  kvs::testing::faults().clear();

  // The list is empty after the step above, so it gets an entry again; otherwise the size of 0
  // below would prove nothing.
  names.Add(KvsStringW(u"stale"));
  kvs::testing::faults().failAlways("host.open", Acad::eWasOpenForWrite, kvs::testing::host::idName(m_db->layerTableId()));
  EXPECT_EQ(KvGetLayerNames(names, m_db), E_FAIL);
  EXPECT_EQ(names.GetSize(), 0);
  EXPECT_TRUE(Logged("Cant get AcDbLayerTable"));
  EXPECT_EQ(KvGetLayerNames(names, nullptr), E_FAIL);
}

}  // namespace KVS_UNITY_ID
}  // namespace
