// Binding and listing external references of the working drawing, over a saved drawing attached as a
// reference.
#include "KVSHostGate/KvXrefs.h"

#include "GateHostFixture.h"
#include "KVSHostGate/KvLayers.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/XrefTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Guids.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using Lines = std::vector<std::string>;

constexpr HRESULT kBound = 1;

// The block name the bind gives under the test GUID sequence started at 0x4242.
constexpr const char* kBoundName = "{7E570000-0000-4000-8000-000000004242}";

std::string Utf8(const ACHAR* text) { return kvs::standin::ToUtf8(text ? text : u""); }

AcDbObjectId AddLayer(AcDbDatabase& db, const ACHAR* name) {
  AcDbLayerTable* table = nullptr;
  EXPECT_EQ(db.getLayerTable(table, AcDb::kForWrite), Acad::eOk);
  auto* layer = new AcDbLayerTableRecord;
  EXPECT_EQ(layer->setName(name), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(table->add(id, layer), Acad::eOk);
  layer->close();
  table->close();
  return id;
}

AcDbLine* LineOn(const AcDbObjectId& layer, double y) {
  auto* line = new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(1, y, 0));
  if (!layer.isNull()) {
    EXPECT_EQ(line->setLayer(layer), Acad::eOk);
  }
  return line;
}

class KvXrefsTest : public GateHostTest {
 protected:
  // The referenced drawing: lines on layers "Walls", "Doors", "0" and "dep|L" (a layer of a reference
  // of its own).
  void SetUp() override {
    GateHostTest::SetUp();
    AcDbDatabase part(true, true);
    const AcDbObjectId walls = AddLayer(part, u"Walls");
    const AcDbObjectId doors = AddLayer(part, u"Doors");
    const AcDbObjectId dependent = AddLayer(part, u"dep|L");
    Append(LineOn(walls, 0), part.modelSpaceId());
    Append(LineOn(doors, 1), part.modelSpaceId());
    Append(LineOn(AcDbObjectId(), 2), part.modelSpaceId());
    Append(LineOn(dependent, 3), part.modelSpaceId());
    m_path = (kvs::testing::scratch() / "part.dwg").u16string();
    ASSERT_EQ(part.saveAs(m_path.c_str()), Acad::eOk);
  }

  AcDbObjectId Attach(const ACHAR* name, bool overlay = false, bool resolved = true) {
    AcDbObjectId id;
    EXPECT_EQ(kvs::testing::host::attachXref(m_db, name, m_path.c_str(), overlay, resolved, &id), Acad::eOk);
    return id;
  }
  AcDbObjectId Reference(const AcDbObjectId& block) {
    return Append(new AcDbBlockReference(AcGePoint3d(3, 3, 0), block), m_db->modelSpaceId());
  }
  // Binds with the GUID sequence at 0x4242 and counts the databases deleted meanwhile.
  HRESULT Bind(const ACHAR* name, bool keepLayerNames, int& deleted) {
    kvs::testing::setGuidSeed(0x4242);
    kvs::testing::journal("host.events").clear();
    const HRESULT hr = KvBindXref(nullptr, name, keepLayerNames);
    const Lines events = kvs::testing::journal("host.events").lines();
    deleted = static_cast<int>(std::count_if(events.begin(), events.end(), [](const std::string& line) {
      return line.rfind("databaseToBeDestroyed ", 0) == 0;
    }));
    return hr;
  }

  struct Block {
    std::string name;
    bool xref = false;
    std::vector<std::string> entityLayers;
  };
  static Block Describe(const AcDbObjectId& id) {
    Block block;
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    const auto* record = AcDbBlockTableRecord::cast(object);
    const ACHAR* name = nullptr;
    record->getName(name);
    block.name = Utf8(name);
    block.xref = record->isFromExternalReference();
    for (const AcDbObjectId& entityId : record->kvsEntityIds()) {
      AcDbEntity* entity = nullptr;
      if (acdbOpenObject(entity, entityId, AcDb::kForRead) != Acad::eOk) continue;
      ACHAR* layer = entity->layer();
      block.entityLayers.push_back(Utf8(layer));
      acutDelString(layer);
      entity->close();
    }
    object->close();
    return block;
  }
  AcDbObjectId ShownBlock(const AcDbObjectId& referenceId) {
    AcDbBlockReference* reference = nullptr;
    EXPECT_EQ(acdbOpenObject(reference, referenceId, AcDb::kForRead), Acad::eOk);
    const AcDbObjectId block = reference->blockTableRecord();
    reference->close();
    return block;
  }
  bool HasLayer(const ACHAR* name) {
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(m_db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    const bool has = table->has(name);
    table->close();
    return has;
  }

  std::u16string m_path;
};

// Bound in place with the layer names kept: the block takes the GUID's name and the drawing's lines,
// both references still show it, and the read drawing is deleted once.
TEST_F(KvXrefsTest, BindKeepingLayerNames) {
  const AcDbObjectId block = Attach(u"part");
  const AcDbObjectId first = Reference(block);
  const AcDbObjectId second = Reference(block);
  int deleted = 0;
  EXPECT_EQ(Bind(u"PART", true, deleted), kBound);
  EXPECT_EQ(deleted, 1);
  const Block bound = Describe(block);
  EXPECT_EQ(bound.name, kBoundName);
  EXPECT_FALSE(bound.xref);
  EXPECT_EQ(bound.entityLayers, (std::vector<std::string>{"Walls", "Doors", "0", "dep|L"}));
  EXPECT_EQ(ShownBlock(first), block);
  EXPECT_EQ(ShownBlock(second), block);
  EXPECT_TRUE(HasLayer(u"Walls"));
}

// The layers of the reference are renamed "<xref>$<n>$<layer>", passing names the drawing holds; "0"
// and the reference's dependent layer stay. Needs the layer list of the layer helpers.
TEST_F(KvXrefsTest, BindRenamingLayers) {
  KvsArray<KvsStringW> probe;
  if (FAILED(KvGetLayerNames(probe, m_db))) GTEST_SKIP() << "the layer list is not available in this build";
  AddLayer(*m_db, u"part$0$Walls");
  const AcDbObjectId block = Attach(u"part");
  Reference(block);
  int deleted = 0;
  EXPECT_EQ(Bind(u"part", false, deleted), kBound);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Describe(block).entityLayers, (std::vector<std::string>{"part$1$Walls", "part$0$Doors", "0", "dep|L"}));
}

// With no reference left to the bound block, the reference is detached by its name and the answer
// is E_FAIL.
TEST_F(KvXrefsTest, BindWithoutReferencesDetaches) {
  Attach(u"part");
  kvs::testing::journal("host.xrefs").clear();
  int deleted = 0;
  EXPECT_EQ(Bind(u"part", true, deleted), E_FAIL);
  EXPECT_EQ(deleted, 1);
  const Lines xrefs = kvs::testing::journal("host.xrefs").lines();
  ASSERT_FALSE(xrefs.empty());
  EXPECT_EQ(xrefs.back(), "detach part");
}

TEST_F(KvXrefsTest, BindRefusals) {
  const AcDbObjectId block = Attach(u"part");
  Reference(block);
  Attach(u"lost", false, false);
  {
    // A resolved reference whose database was never read from a file.
    AcDbObjectId fileless;
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(m_db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord;
    record->setName(u"fileless");
    ASSERT_EQ(table->add(fileless, record), Acad::eOk);
    record->kvsSetExternalReference(false, AcDb::kXrfResolved, u"", new AcDbDatabase(true, true));
    record->close();
    table->close();
  }
  const std::string path = kvs::standin::ToUtf8(m_path);
  const struct {
    const char* name;
    const ACHAR* xref;
    const char* fault;
    int deleted;
  } rows[] = {
      {"null name", nullptr, nullptr, 0},         {"empty name", u"", nullptr, 0},
      {"unknown", u"other", nullptr, 0},          {"unresolved", u"lost", nullptr, 0},
      {"no file", u"fileless", nullptr, 0},       {"read fails", u"part", "host.readDwgFile", 1},
      {"insert fails", u"part", "host.insert", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.fault) kvs::testing::faults().failAlways(row.fault, Acad::eFileAccessErr);
    int deleted = -1;
    EXPECT_EQ(Bind(row.xref, true, deleted), E_FAIL);
    EXPECT_EQ(deleted, row.deleted);
    kvs::testing::faults().clear();
    const Block unchanged = Describe(block);
    EXPECT_EQ(unchanged.name, "part");
    EXPECT_TRUE(unchanged.xref);
  }
}

// Resolved attachments (true) and overlays (false), in table order; unresolved, dependent and plain
// blocks are skipped. The lists are appended to.
TEST_F(KvXrefsTest, ListLoadedXrefs) {
  Attach(u"a");
  Attach(u"lost", false, false);
  Attach(u"o", true);
  Attach(u"dep|x");
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
  auto* plain = new AcDbBlockTableRecord;
  plain->setName(u"B");
  ASSERT_EQ(table->add(plain), Acad::eOk);
  plain->close();
  table->close();

  KvsArray<KvsStringW> names;
  KvsArray<bool> flags;
  names.Add(KvsStringW(u"kept"));
  flags.Add(false);
  EXPECT_EQ(KvListLoadedXrefs(nullptr, names, flags), S_OK);
  ASSERT_EQ(names.GetSize(), 3);
  ASSERT_EQ(flags.GetSize(), 3);
  EXPECT_TRUE(names[1] == u"a");
  EXPECT_TRUE(names[2] == u"o");
  EXPECT_TRUE(flags[1]);
  EXPECT_FALSE(flags[2]);
}

}  // namespace KVS_UNITY_ID
}  // namespace
