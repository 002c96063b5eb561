// Tests of the layer objects: reading a layer, the colour setter's special words and writing back.
#include "Styles/CKvLayer.h"

#include "StylesTestFixture.h"

#include <Host/AcAp.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <KvsPtr.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::StylesTest;

std::string Text(const KvsStringW& text) { return kvs::standin::ToUtf8(static_cast<const WCHAR*>(text)); }

// What a layer record holds, for comparing.
struct LayerFacts {
  AcCmColor color;
  AcDb::LineWeight lineWeight = AcDb::kLnWtByLwDefault;
  bool frozen = false, locked = false, off = false, plottable = true;
  std::string description;
  AcDbObjectId linetype;
};

class LayerTest : public StylesTest {
 protected:
  void SetUp() override {
    StylesTest::SetUp();
    m_dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
    auto* walls = new AcDbLayerTableRecord;
    AcCmColor red;
    red.setColorIndex(1);
    walls->setColor(red);
    walls->setLineWeight(AcDb::kLnWt035);
    walls->setIsFrozen(true);
    walls->setIsOff(true);
    walls->setIsPlottable(false);
    walls->setDescription(u"outer walls");
    walls->setLinetypeObjectId(m_dashed);
    m_walls = AddRecord(&AcDbDatabase::getLayerTable, walls, u"Walls");
  }

  MObjPtr<CKvLayer> Read(const char16_t* name) {
    MObjPtr<CKvLayer> layer(new CKvLayer);
    EXPECT_TRUE(layer->Load(name));
    return layer;
  }
  // The facts of the named layer of the working drawing; false when it has none.
  bool Facts(const char16_t* name, LayerFacts& facts, AcDbDatabase* database = nullptr) const {
    AcDbLayerTable* table = nullptr;
    if ((database ? database : m_db)->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
    AcDbLayerTableRecord* record = nullptr;
    const Acad::ErrorStatus es = table->getAt(name, record, AcDb::kForRead);
    table->close();
    if (es != Acad::eOk) return false;
    facts.color = record->color();
    facts.lineWeight = record->lineWeight();
    facts.frozen = record->isFrozen();
    facts.locked = record->isLocked();
    facts.off = record->isOff();
    facts.plottable = record->isPlottable();
    ACHAR* description = record->description();
    facts.description = kvs::standin::ToUtf8(description ? description : u"");
    acutDelString(description);
    facts.linetype = record->linetypeObjectId();
    record->close();
    return true;
  }

  AcDbObjectId m_dashed, m_walls;
};

TEST_F(LayerTest, ReadsTheRecordWithConvertedColourAndLineweight) {
  struct Row {
    const char16_t* name;
    const char* expectedName;
    DWORD color;
    int lineWeight;
    bool frozen, locked, off, plottable;
    const char* description;
    const char* linetype;
  } rows[] = {
      {u"walls", "Walls", 0x000000FF, 35, true, false, true, false, "outer walls", "DASHED"},
      {u"0", "0", 0x00FFFFFF, -5, false, false, false, true, "", "Continuous"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expectedName);
    MObjPtr<CKvLayer> layer = Read(row.name);
    EXPECT_EQ(Text(layer->GetName()), row.expectedName);
    EXPECT_EQ(layer->GetColor(), row.color);
    EXPECT_EQ(layer->GetLineWeight(), row.lineWeight);
    EXPECT_EQ(layer->IsFrozen(), row.frozen);
    EXPECT_EQ(layer->IsLocked(), row.locked);
    EXPECT_EQ(layer->IsOff(), row.off);
    EXPECT_EQ(layer->IsPlottable(), row.plottable);
    EXPECT_EQ(Text(layer->GetDescription()), row.description);
    EXPECT_EQ(Text(layer->GetLinetypeName()), row.linetype);
  }
  CKvLayer layer;
  EXPECT_FALSE(layer.Load(u"Missing"));
  EXPECT_FALSE(layer.Load(u""));
  EXPECT_FALSE(layer.Load(nullptr));
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_FALSE(layer.Load(u"Walls"));
}

TEST_F(LayerTest, SetColorIgnoresTheSpecialWordsAndNoColourWritesNone) {
  MObjPtr<CKvLayer> layer = Read(u"Walls");
  struct Row {
    DWORD set, expected;
  } rows[] = {
      {0xFE000000, 0x000000FF}, {0xFD000000, 0x000000FF}, {0xFC000000, 0x000000FF},
      {0xFF000000, 0x000000FF}, {0x0000FF00, 0x0000FF00}, {0xFA000000, 0xFA000000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.set);
    layer->SetColor(row.set);
    EXPECT_EQ(layer->GetColor(), row.expected);
  }
  EXPECT_EQ(layer->update(), S_OK);
  LayerFacts facts;
  ASSERT_TRUE(Facts(u"Walls", facts));
  EXPECT_EQ(facts.color.colorIndex(), 1) << "no colour written";
}

TEST_F(LayerTest, UpdateMakesAMissingLayerAndChangesAnExistingOne) {
  const std::filesystem::path support = kvs::testing::scratch() / "Support";
  std::filesystem::create_directories(support);
  std::ofstream(support / "test.lin") << "*KV_LOADME,loaded from a file\nA,1,-1\n";
  kvs::testing::host::setSupportPath(support.u16string());
  struct Row {
    const char16_t* name;
    const char16_t* linetype;
    bool existed;
  } rows[] = {
      {u"Walls", u"KV_LOADME", true},
      {u"Doors", u"DASHED", false},
      {u"Windows", u"NOWHERE", false},  // an unknown linetype leaves the record's
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.name));
    LayerFacts before;
    EXPECT_EQ(Facts(row.name, before), row.existed);
    MObjPtr<CKvLayer> layer(new CKvLayer);
    layer->SetName(row.name);
    layer->SetColor(0x000000FF);
    layer->SetLineWeight(33);  // the nearest host lineweight is 0.35 mm
    layer->SetFrozen(false);
    layer->SetLocked(true);
    layer->SetOff(false);
    layer->SetPlottable(true);
    layer->SetDescription(u"written");
    layer->SetLinetypeName(row.linetype);
    EXPECT_EQ(layer->update(), S_OK);
    LayerFacts facts;
    ASSERT_TRUE(Facts(row.name, facts));
    EXPECT_EQ(facts.color.colorIndex(), 1);
    EXPECT_EQ(facts.lineWeight, AcDb::kLnWt035);
    EXPECT_FALSE(facts.frozen);
    EXPECT_TRUE(facts.locked);
    EXPECT_FALSE(facts.off);
    EXPECT_TRUE(facts.plottable);
    EXPECT_EQ(facts.description, "written");
    const AcDbObjectId expected = CEntCvt::GetLinetypeIdByName(row.linetype, m_db, false);
    EXPECT_EQ(facts.linetype, expected.isNull() ? before.linetype : expected);
  }
  EXPECT_FALSE(CEntCvt::GetLinetypeIdByName(u"KV_LOADME", m_db, false).isNull()) << "loaded";
}

TEST_F(LayerTest, UpdateFailures) {
  struct Row {
    const char* what;
    const char16_t* name;
    bool database;
    HRESULT expected;
  } rows[] = {
      {"empty name", u"", true, E_INVALIDARG},
      {"null name", nullptr, true, E_INVALIDARG},
      {"no working database", u"Doors", false, E_INVALIDARG},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MObjPtr<CKvLayer> layer(new CKvLayer);
    layer->SetName(row.name);
    if (!row.database) acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    EXPECT_EQ(layer->update(), row.expected);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
  }
  LayerFacts facts;
  EXPECT_FALSE(Facts(u"Doors", facts));

  kvs::testing::faults().failAlways("host.append", 0, "AcDbLayerTable");
  MObjPtr<CKvLayer> layer(new CKvLayer);
  layer->SetName(u"Doors");
  EXPECT_EQ(layer->update(), E_FAIL) << "a refused add";
  EXPECT_FALSE(Facts(u"Doors", facts));
}

TEST_F(LayerTest, UpdateRunsUnderTheDocumentLock) {
  AcApDocument* document = kvs::testing::host::openDocument(u"layers.dwg");
  ASSERT_NE(document, nullptr);
  MObjPtr<CKvLayer> layer(new CKvLayer);
  layer->SetName(u"Doors");
  kvs::testing::faults().failAlways("host.docLock", Acad::eLockViolation);
  EXPECT_EQ(layer->update(), E_FAIL) << "lock refused";
  LayerFacts facts;
  EXPECT_FALSE(Facts(u"Doors", facts, document->database()));
  kvs::testing::faults().clear();
  EXPECT_EQ(layer->update(), S_OK);
  EXPECT_TRUE(Facts(u"Doors", facts, document->database()));
  EXPECT_EQ(document->lockCount(), 0) << "the lock is given back";
  kvs::testing::host::closeDocument(document);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

TEST_F(LayerTest, AnswersItsOwnInterface) {
  MObjPtr<CKvLayer> layer(new CKvLayer);
  void* answer = nullptr;
  EXPECT_EQ(layer->QueryInterface(IID_IKvLayer, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvLayer*>(layer.p));
  static_cast<IKvLayer*>(answer)->Release();
  EXPECT_EQ(layer->QueryInterface(IID_IKvTextStyle, &answer), E_NOINTERFACE);
  EXPECT_EQ(layer->getTypeID(), &IID_IKvLayer);
}

}  // namespace KVS_UNITY_ID
}  // namespace
