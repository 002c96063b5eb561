// The draw-order table of a block record: made on demand, kept up to date with the record, reordered,
// and filed with the drawing (DWG and DXF).
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/DxfTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EntityRecordDamage.h"
#include "db/HeaderVariables.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

AcDbBlockTableRecord* OpenSpace(AcDbDatabase* db, AcDb::OpenMode mode) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, db->modelSpaceId(), mode), Acad::eOk);
  return AcDbBlockTableRecord::cast(object);
}

// The model space's draw order as handles ("1F ..."); "missing" without a table.
std::string Order(AcDbDatabase* db) {
  AcDbBlockTableRecord* space = OpenSpace(db, AcDb::kForRead);
  AcDbSortentsTable* table = nullptr;
  const Acad::ErrorStatus status = space->getSortentsTable(table, AcDb::kForRead, false);
  space->close();
  if (status != Acad::eOk) return "missing";
  AcDbObjectIdArray ids;
  EXPECT_EQ(table->getFullDrawOrder(ids), Acad::eOk);
  table->close();
  std::string text;
  for (int i = 0; i < ids.length(); ++i) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(ids[i].handle().value()));
    text += (text.empty() ? "" : " ") + std::string(hex);
  }
  return text;
}

std::string Hex(const AcDbObjectId& id) {
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(id.handle().value()));
  return hex;
}

class DrawOrderTable : public ::testing::Test {
 protected:
  void SetUp() override {
    m_db = new AcDbDatabase(true, true);
    for (AcDbObjectId& id : m_lines) id = AppendLine();
  }
  void TearDown() override {
    delete m_db;
    for (const fs::path& path : m_files) fs::remove(path);
  }
  AcDbObjectId AppendLine() {
    AcDbBlockTableRecord* space = OpenSpace(m_db, AcDb::kForWrite);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, line), Acad::eOk);
    line->close();
    space->close();
    return id;
  }
  fs::path File(const char* name) {
    m_files.push_back(fs::temp_directory_path() /
                      ("kvs_sortents_" + std::to_string(::getpid()) + "_" + name));
    return m_files.back();
  }
  std::string Hexes(std::initializer_list<int> which) const {
    std::string text;
    for (const int i : which) text += (text.empty() ? "" : " ") + Hex(m_lines[i]);
    return text;
  }

  AcDbDatabase* m_db = nullptr;
  AcDbObjectId m_lines[3];
  std::vector<fs::path> m_files;
};

// Made only when asked (the record open for write); the record's order first; moveAbove puts the ids,
// in their order, right after the target; refusals change nothing; later entities follow, erased ones
// leave.
TEST_F(DrawOrderTable, MadeOnDemandAndReordered) {
  EXPECT_EQ(Order(m_db), "missing");
  AcDbBlockTableRecord* space = OpenSpace(m_db, AcDb::kForWrite);
  AcDbSortentsTable* table = nullptr;
  ASSERT_EQ(space->getSortentsTable(table, AcDb::kForWrite, true), Acad::eOk);
  space->close();
  EXPECT_EQ(table->blockId(), m_db->modelSpaceId());
  AcDbObjectIdArray moved;
  moved.append(m_lines[0]);
  EXPECT_EQ(table->moveAbove(moved, m_lines[2]), Acad::eOk);
  AcDbObjectIdArray unknown;
  unknown.append(m_db->modelSpaceId());
  EXPECT_EQ(table->moveAbove(unknown, m_lines[1]), Acad::eInvalidInput);
  EXPECT_EQ(table->moveAbove(moved, m_lines[0]), Acad::eInvalidInput) << "the target among the ids";
  EXPECT_EQ(table->moveAbove(moved, m_db->modelSpaceId()), Acad::eInvalidInput);
  table->close();
  EXPECT_EQ(Order(m_db), Hexes({1, 2, 0}));

  const AcDbObjectId fourth = AppendLine();
  AcDbObject* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, m_lines[2], AcDb::kForWrite), Acad::eOk);
  line->erase();
  line->close();
  EXPECT_EQ(Order(m_db), Hexes({1, 0}) + " " + Hex(fourth));
}

// The four moves put the ids, in their own order, at the top, the bottom, above or below the target;
// a refused move changes nothing.
TEST_F(DrawOrderTable, MovesToTopBottomAboveAndBelow) {
  const AcDbObjectId fourth = AppendLine();
  const auto hex = [&](std::initializer_list<int> which) {
    std::string text;
    for (const int i : which) text += (text.empty() ? "" : " ") + (i == 3 ? Hex(fourth) : Hex(m_lines[i]));
    return text;
  };
  struct Case {
    const char* what;
    std::vector<int> ids;  // 3 is the fourth line
    int target;            // -1: none
    Acad::ErrorStatus (*move)(AcDbSortentsTable&, const AcDbObjectIdArray&, AcDbObjectId);
    Acad::ErrorStatus status;
    std::string order;
  };
  using T = AcDbSortentsTable;
  const Case cases[] = {
      {"top",
       {2, 0},
       -1,
       [](T& t, const AcDbObjectIdArray& a, AcDbObjectId) { return t.moveToTop(a); },
       Acad::eOk,
       hex({1, 3, 0, 2})},
      {"bottom",
       {3, 2},
       -1,
       [](T& t, const AcDbObjectIdArray& a, AcDbObjectId) { return t.moveToBottom(a); },
       Acad::eOk,
       hex({2, 3, 0, 1})},
      {"above",
       {0},
       2,
       [](T& t, const AcDbObjectIdArray& a, AcDbObjectId r) { return t.moveAbove(a, r); },
       Acad::eOk,
       hex({1, 2, 0, 3})},
      {"below",
       {3, 0},
       1,
       [](T& t, const AcDbObjectIdArray& a, AcDbObjectId r) { return t.moveBelow(a, r); },
       Acad::eOk,
       hex({0, 3, 1, 2})},
      {"below a null target",
       {0},
       -1,
       [](T& t, const AcDbObjectIdArray& a, AcDbObjectId r) { return t.moveBelow(a, r); },
       Acad::eInvalidInput,
       hex({0, 1, 2, 3})},
      {"below itself",
       {0, 1},
       1,
       [](T& t, const AcDbObjectIdArray& a, AcDbObjectId r) { return t.moveBelow(a, r); },
       Acad::eInvalidInput,
       hex({0, 1, 2, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbBlockTableRecord* space = OpenSpace(m_db, AcDb::kForWrite);
    AcDbSortentsTable* table = nullptr;
    ASSERT_EQ(space->getSortentsTable(table, AcDb::kForWrite, true), Acad::eOk);
    space->close();
    // Back to the order the lines were added in: each one to the bottom, the last first.
    for (const AcDbObjectId& id : {fourth, m_lines[2], m_lines[1], m_lines[0]}) {
      AcDbObjectIdArray one;
      one.append(id);
      ASSERT_EQ(table->moveToBottom(one), Acad::eOk);
    }
    AcDbObjectIdArray ids;
    for (const int i : c.ids) ids.append(i == 3 ? fourth : m_lines[i]);
    EXPECT_EQ(c.move(*table, ids, c.target < 0 ? AcDbObjectId() : m_lines[c.target]), c.status);
    table->close();
    EXPECT_EQ(Order(m_db), c.order);
  }
}

// Ids put into draw order among themselves: the table's order, or the order they were added in while
// SORTENTS lacks a bit of the mask; ids the table does not hold leave the list.
TEST_F(DrawOrderTable, RelativeOrderHonoursTheSortentsMask) {
  AcDbBlockTableRecord* space = OpenSpace(m_db, AcDb::kForWrite);
  AcDbSortentsTable* table = nullptr;
  ASSERT_EQ(space->getSortentsTable(table, AcDb::kForWrite, true), Acad::eOk);
  space->close();
  AcDbObjectIdArray bottom;
  bottom.append(m_lines[2]);
  ASSERT_EQ(table->moveToBottom(bottom), Acad::eOk);
  const auto relative = [&](Adesk::UInt8 mask, std::vector<AcDbObjectId> given) {
    AcDbObjectIdArray ids;
    for (const AcDbObjectId& id : given) ids.append(id);
    EXPECT_EQ(table->getRelativeDrawOrder(ids, mask), Acad::eOk);
    std::string text;
    for (int i = 0; i < ids.length(); ++i) text += (text.empty() ? "" : " ") + Hex(ids[i]);
    return text;
  };
  EXPECT_EQ(relative(0, {m_lines[1], m_lines[2]}), Hexes({2, 1}));
  EXPECT_EQ(relative(1, {m_lines[1], m_lines[2]}), Hexes({2, 1})) << "SORTENTS 127 at first";
  kvs::standin::host::HeaderVariables::Of(m_db).SetInt(kvs::standin::host::IntVar::Sortents, 126);
  EXPECT_EQ(relative(1, {m_lines[1], m_lines[2]}), Hexes({1, 2})) << "the bit is off: the added order";
  EXPECT_EQ(relative(2, {m_lines[1], m_lines[2]}), Hexes({2, 1}));
  EXPECT_EQ(relative(0, {m_lines[0], m_db->modelSpaceId(), AcDbObjectId()}), Hexes({0}));
  table->close();

  // A table that cannot be had answers the fault's status, nothing made.
  AcDbDatabase other(true, true);
  kvs::testing::faults().failAlways("host.sortents", Acad::eNotApplicable);
  space = OpenSpace(&other, AcDb::kForWrite);
  EXPECT_EQ(space->getSortentsTable(table, AcDb::kForWrite, true), Acad::eNotApplicable);
  EXPECT_EQ(table, nullptr);
  EXPECT_TRUE(space->extensionDictionary().isNull());
  space->close();
}

// The order survives a save and read of the drawing, and the DXF file lists it by sort handles that an
// outside reader accepts.
TEST_F(DrawOrderTable, FiledWithTheDrawing) {
  AcDbBlockTableRecord* space = OpenSpace(m_db, AcDb::kForWrite);
  AcDbSortentsTable* table = nullptr;
  ASSERT_EQ(space->getSortentsTable(table, AcDb::kForWrite, true), Acad::eOk);
  space->close();
  AcDbObjectIdArray moved;
  moved.append(m_lines[2]);
  moved.append(m_lines[0]);
  ASSERT_EQ(table->moveAbove(moved, m_lines[1]), Acad::eOk);
  table->close();
  const std::string order = Hexes({1, 0, 2});
  ASSERT_EQ(Order(m_db), order) << "the moved ids keep their own order";

  const fs::path drawing = File("order.dwg");
  ASSERT_EQ(m_db->saveAs(kvs::standin::FromUtf8(drawing.string()).c_str()), Acad::eOk);
  auto* read = new AcDbDatabase(false, true);
  ASSERT_EQ(read->readDwgFile(kvs::standin::FromUtf8(drawing.string()).c_str()), Acad::eOk);
  EXPECT_EQ(Order(read), order);
  delete read;

  const fs::path dxf = File("order.dxf");
  ASSERT_EQ(m_db->dxfOut(kvs::standin::FromUtf8(dxf.string()).c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(dxf);
  EXPECT_TRUE(check.passed) << check.report;
  EXPECT_NE(std::find(check.lines.begin(), check.lines.end(), "redraworder " + order), check.lines.end())
      << check.report;
  std::ifstream in(dxf);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string entities, sortHandles;
  bool inTable = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string code = lines[i].substr(lines[i].find_first_not_of(' '));
    if (code == "0" || code == "100") inTable = lines[i + 1] == "AcDbSortentsTable";
    if (!inTable) continue;
    std::string& list = code == "331" ? entities : sortHandles;
    if (code == "331" || code == "5") list += (list.empty() ? "" : " ") + lines[i + 1];
  }
  EXPECT_EQ(entities, order);
  EXPECT_EQ(sortHandles, Hexes({0, 1, 2})) << "the entities' own handles, ascending";
}

// Every truncation and byte flip of a filed table is refused with the table unchanged, or read.
TEST_F(DrawOrderTable, DamagedRecordRefusedWithoutChange) {
  AcDbBlockTableRecord* space = OpenSpace(m_db, AcDb::kForWrite);
  AcDbSortentsTable* table = nullptr;
  ASSERT_EQ(space->getSortentsTable(table, AcDb::kForRead, true), Acad::eOk);
  space->close();
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(*m_db, *table);
  table->close();
}

// The table's DXF groups cut after every group: read without a crash; a cut inside an entity's pair is
// refused and leaves the table as it was; the whole record reads back the order.
TEST_F(DrawOrderTable, EveryDxfTruncationReadsSafely) {
  AcDbBlockTableRecord* space = OpenSpace(m_db, AcDb::kForWrite);
  AcDbSortentsTable* table = nullptr;
  ASSERT_EQ(space->getSortentsTable(table, AcDb::kForWrite, true), Acad::eOk);
  space->close();
  AcDbObjectIdArray moved;
  moved.append(m_lines[0]);
  ASSERT_EQ(table->moveAbove(moved, m_lines[2]), Acad::eOk);
  AcDbMemoryDxfFiler written(AcDb::kFileFiler, m_db);
  ASSERT_EQ(table->dxfOutFields(&written), Acad::eOk);
  table->close();
  const auto groups = [this](const AcDbSortentsTable& t) {
    AcDbMemoryDxfFiler out(AcDb::kFileFiler, m_db);
    t.dxfOutFields(&out);
    std::string text;
    for (std::size_t i = 0; i < out.itemCount(); ++i)
      text += std::to_string(out.itemAt(i).code) + ":" +
              (out.itemAt(i).id.isNull() ? "" : Hex(out.itemAt(i).id)) +
              std::to_string(out.itemAt(i).handle.value()) + " ";
    return text;
  };
  int refused = 0;
  for (std::size_t count = 0; count <= written.itemCount(); ++count) {
    AcDbMemoryDxfFiler cut(AcDb::kFileFiler, m_db);
    for (std::size_t i = 0; i < count; ++i) {
      const AcDbMemoryDxfFiler::Item& item = written.itemAt(i);
      if (item.type == KvsDxfValueType::kText)
        cut.writeString(item.code, item.text);
      else if (item.type == KvsDxfValueType::kHandle)
        cut.writeAcDbHandle(item.code, item.handle);
      else
        cut.writeObjectId(item.code, item.id);
    }
    cut.rewind();
    AcDbSortentsTable target;
    const std::string before = groups(target);
    if (target.dxfInFields(&cut) != Acad::eOk) {
      ++refused;
      EXPECT_EQ(groups(target), before) << count;
    } else if (count == written.itemCount()) {
      AcDbObjectIdArray ids;
      target.getFullDrawOrder(ids);
      ASSERT_EQ(ids.length(), 3);
      EXPECT_EQ(ids[2], m_lines[0]);
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
