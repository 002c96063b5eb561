// The slot-table harness for interface default bodies.
#include "SlotTable.h"

#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KT/Testing/KtTesting.h>
#include <KVSTypes.h>
#include <KvsDebug.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace kvs::testing::core {

std::string Hr(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

std::string Real(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string Flag(bool value) { return value ? "true" : "false"; }

std::string Ptr(const void* pointer) { return pointer ? "set" : "null"; }

std::string Point(const KvGePoint3d& p) { return Real(p.x) + "," + Real(p.y) + "," + Real(p.z); }

KvGeMatrix3d Filled() {
  KvGeMatrix3d m;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) m(r, c) = 7.0;
  return m;
}

void RunSlotTable(const std::vector<SlotRow>& rows) {
  MonitorWindow monitor;
  for (const SlotRow& row : rows) {
    SCOPED_TRACE("slot " + std::to_string(row.slot));
    const std::size_t before = monitor.records().size();
    const std::int32_t errors = g_KtErrorCount;
    const std::int32_t warnings = g_KtWarningCount;
    EXPECT_EQ(row.call(), row.expected);
    EXPECT_EQ(g_KtErrorCount, errors) << "a default body counted an error";
    EXPECT_EQ(g_KtWarningCount, warnings) << "a default body counted a warning";
    const std::vector<CapturedRecord> records = monitor.records();
    if (!row.monitorLine) {
      EXPECT_EQ(records.size(), before) << "unexpected monitor line";
      continue;
    }
    ASSERT_EQ(records.size(), before + 1) << "expected one monitor line: " << row.monitorLine;
    const CapturedRecord& line = records.back();
    EXPECT_EQ(kvs::standin::ToUtf8(line.text), row.monitorLine);
    EXPECT_EQ(line.record.category, KVS_CATEGORY_TRACE | 0x100u);
    EXPECT_EQ(line.record.colour, KVS_COLOUR_NOT_IMPLEMENTED);
    EXPECT_FALSE(line.file.empty());
    EXPECT_GT(line.record.line, 0u);
  }
}

std::ptrdiff_t CountBlocksAt(const char* file, int line, std::size_t size) {
  const auto blocks = kvs::testing::kt::liveBlocks();
  return std::count_if(blocks.begin(), blocks.end(), [&](const kvs::testing::kt::LiveBlock& b) {
    return b.file == file && b.line == line && b.kind == 0 && b.size == size;
  });
}

std::ptrdiff_t CountObjectBlocks(std::size_t size) {
  return CountBlocksAt("KVSTypes.h", KVS_TYPES_NEW_LINE, size);
}

void RunQueryTable(IKvObject* object, const std::vector<QueryRow>& rows) {
  for (const QueryRow& row : rows) {
    SCOPED_TRACE(row.name);
    const LONG before = object->GetKtRefCount();
    void* answer = &answer;  // anything but null, to see a refusal clear it
    const HRESULT hr = object->QueryInterface(row.id, &answer);
    if (!row.expected) {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(answer, nullptr);
      EXPECT_EQ(object->GetKtRefCount(), before);
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(answer, row.expected);
    EXPECT_EQ(object->GetKtRefCount(), before + 1);
    object->Release();
  }
}

}  // namespace kvs::testing::core
