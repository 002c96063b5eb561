// The sinks, the traces and the monitor channel: what reaches a "_indebmon" window, and when nothing does.
#include <KvsDebug.h>

#include "MonitorWindow.h"

#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::CapturedRecord;
using kvs::testing::core::MonitorWindow;

struct SinkCase {
  const char* name;
  // Takes the line as an argument so that the test can give each case a number of its own. The
  // table's lambdas capture nothing and so convert to this plain pointer.
  void (*report)(int line);
  const char16_t* text;
  // Selects which counter must move and which colour is expected.
  bool warning;
};

// The code is printed in hexadecimal without padding, so E_FAIL gives 80004005 and S_FALSE gives
// 1. KVS_NO_CODE drops the brackets altogether, and a null text becomes an empty pair of quotes.
const SinkCase kSinkCases[] = {
    {"error with code", [](int line) { ReportError(E_FAIL, u"x", __FILE__, line); }, u"ERROR(80004005) 'x'", false},
    {"error without code", [](int line) { ReportError(KVS_NO_CODE, u"x", __FILE__, line); }, u"ERROR 'x'", false},
    {"error, null text", [](int line) { ReportError(S_FALSE, nullptr, __FILE__, line); }, u"ERROR(1) ''", false},
    {"warning with code", [](int line) { ReportWarning(E_POINTER, u"w", __FILE__, line); },
     u"WARNING(80004003) 'w'", true},
    {"warning without code", [](int line) { ReportWarning(KVS_NO_CODE, u"w", __FILE__, line); }, u"WARNING 'w'",
     true},
    {"8-bit error with code", [](int line) { ReportErrorA(E_FAIL, "x", __FILE__, line); }, u"ERROR(80004005) 'x'",
     false},
    // The 8-bit text is in the ANSI code page (1251): "\xCF\xF0" is "Пр".
    {"8-bit error without code", [](int line) { ReportErrorA(KVS_NO_CODE, "\xCF\xF0", __FILE__, line); },
     u"ERROR '\u041F\u0440'", false},
};

TEST(Sinks, CountAndSendTheirLineWithCodeColourCategoryFileAndLine) {
  MonitorWindow monitor;
  // Raised before each report, so the cases send 101, 102 and so on, and a line left over from an
  // earlier record would not match.
  int line = 100;
  for (const SinkCase& c : kSinkCases) {
    SCOPED_TRACE(c.name);
    // The monitor is shared by the whole loop and the counters outlive the test, so each case
    // compares with values taken just before its report.
    const std::size_t earlier = monitor.records().size();
    const std::int32_t errors = g_KtErrorCount, warnings = g_KtWarningCount;
    c.report(++line);
    EXPECT_EQ(g_KtErrorCount - errors, c.warning ? 0 : 1);
    EXPECT_EQ(g_KtWarningCount - warnings, c.warning ? 1 : 0);
    const auto records = monitor.records();
    // Stops the test if nothing arrived, since back() below would otherwise read an older record
    // or an empty list.
    ASSERT_EQ(records.size(), earlier + 1);
    const CapturedRecord& sent = records.back();
    EXPECT_EQ(sent.text, c.text);
    // Counted in UTF-16 units without the terminator: ERROR 'x' is 9.
    EXPECT_EQ(sent.record.textLength, std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(sent.record.colour, c.warning ? 0x0064BEu : 0x0000BEu);
    EXPECT_EQ(sent.record.category, 0xC080100u);
    EXPECT_EQ(sent.file, __FILE__);
    EXPECT_EQ(sent.record.fileLength, std::strlen(__FILE__));
    EXPECT_EQ(sent.record.line, static_cast<DWORD>(line));
  }
}

TEST(Sinks, RecordCarriesProcessThreadMarkAndProgramName) {
  MonitorWindow monitor;
  ReportError(E_FAIL, u"x", __FILE__, 7);
  const auto records = monitor.records();
  ASSERT_EQ(records.size(), 1u);
  const KvsMonitorRecord& r = records[0].record;
  EXPECT_EQ(r.processId, GetCurrentProcessId());
  // The process id arrives twice, in the record and as a message parameter, and both have to
  // agree.
  EXPECT_EQ(records[0].processIdParam, static_cast<LPARAM>(GetCurrentProcessId()));
  EXPECT_EQ(r.threadId, GetCurrentThreadId());
  EXPECT_EQ(r.mark, 1929u);
  // The OR is zero only if all three fields are zero.
  EXPECT_EQ(r.padding1 | r.padding2 | r.padding3, 0u);
  // Just the file name is expected, without its folder. Its length is checked below in UTF-16
  // units after conversion, which can differ from the byte count.
  const std::string program = kvs::standin::ProgramPath().filename().string();
  EXPECT_EQ(records[0].programName, kvs::standin::FromUtf8(program));
  EXPECT_EQ(r.programNameLength, records[0].programName.size());
}

TEST(Traces, SendTextCategoryAndMaskedColour) {
  MonitorWindow monitor;
  const std::string longText(5000, 'a');  // converted on the heap
  const std::string fullStack(4095, 'b');  // 4096 units with the terminator: still on the stack
  // The top byte of the colour is set on purpose; the record is expected to carry just the low 24
  // bits, 0x0000BE.
  EXPECT_TRUE(TraceToDebugMonitor("t8", KVS_CATEGORY_TRACE, 0xFF0000BE, __FILE__, 11));
  EXPECT_TRUE(TraceToDebugMonitorW(u"tw", KVS_CATEGORY_TRACE, KVS_COLOUR_NOT_IMPLEMENTED, __FILE__, 12));
  // A category of 0 arrives as 0x100, the same bit that turns up in the traces' 0x8040100.
  EXPECT_TRUE(SendLogRecord(KvsStringW(u"log"), 0, KVS_COLOUR_LOG_RECORD, __FILE__, 13));
  EXPECT_TRUE(SendLogRecordA(KvsStringA("log8"), 0, KVS_COLOUR_LOG_RECORD, __FILE__, 14));
  EXPECT_TRUE(TraceToDebugMonitor(longText.c_str(), KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, 15));
  EXPECT_TRUE(TraceToDebugMonitor(fullStack.c_str(), KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, 16));

  struct Expected {
    std::u16string text;
    DWORD category;
    DWORD colour;
  };
  const Expected expected[] = {
      {u"t8", 0x8040100, 0x0000BE},
      {u"tw", 0x8040100, 0x000050},
      {u"log", 0x100, 0x645050},
      {u"log8", 0x100, 0x645050},
      {std::u16string(5000, u'a'), 0x8040100, 0x0000BE},
      {std::u16string(4095, u'b'), 0x8040100, 0x0000BE},
  };
  const auto records = monitor.records();
  // Has to hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(records.size(), std::size(expected));
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].text, expected[i].text);
    EXPECT_EQ(records[i].record.textLength, expected[i].text.size());
    EXPECT_EQ(records[i].record.category, expected[i].category);
    EXPECT_EQ(records[i].record.colour, expected[i].colour);
    EXPECT_EQ(records[i].record.line, 11u + i);
  }
}

TEST(Traces, NullFileSendsNoFileAndLineZero) {
  MonitorWindow monitor;
  // A real line number is passed with the null file, so the zero checked below shows that the line
  // is dropped along with the file.
  EXPECT_TRUE(TraceToDebugMonitorW(u"alert", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, nullptr, 55));
  EXPECT_TRUE(TraceToDebugMonitor("alert8", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, nullptr, 56));
  const auto records = monitor.records();
  ASSERT_EQ(records.size(), 2u);
  for (const CapturedRecord& r : records) {
    EXPECT_EQ(r.record.file, nullptr);
    EXPECT_EQ(r.record.fileLength, 0u);
    EXPECT_EQ(r.record.line, 0u);
  }
}

TEST(DebugMonitorChannel, SearchesOnceForANewWindowAfterLosingItsOwnThenStaysSilent) {
  // Held by pointer so that the window can be destroyed while the channel still refers to it.
  auto first = std::make_unique<MonitorWindow>();
  DebugMonitorChannel channel;
  EXPECT_EQ(channel.Window(), first->handle());
  EXPECT_EQ(channel.ProcessId(), GetCurrentProcessId());
  first.reset();

  MonitorWindow second;
  // The channel's window is gone, so this send makes the one new search, finds the second window
  // and delivers there.
  EXPECT_TRUE(channel.Send(u"to second", nullptr, 0, 0, 0));
  EXPECT_EQ(second.texts(), std::vector<std::u16string>{u"to second"});
  second.close();
  // The search is already used up: the send fails and the channel forgets its window.
  EXPECT_FALSE(channel.Send(u"lost", nullptr, 0, 0, 0));
  EXPECT_EQ(channel.Window(), nullptr);

  // A window exists again, but the channel no longer looks for one, in either the wide or the
  // 8-bit send.
  MonitorWindow third;
  EXPECT_FALSE(channel.Send(u"never", nullptr, 0, 0, 0));
  EXPECT_FALSE(channel.SendA("never", nullptr, 0, 0, 0));
  EXPECT_TRUE(third.records().empty());
}

TEST(DebugMonitorChannel, WithoutAWindowAtConstructionNeverSends) {
  DebugMonitorChannel channel;
  EXPECT_EQ(channel.Window(), nullptr);
  // Opened after the channel was built. The later search is for a channel that had a window and
  // lost it, so this one stays silent.
  MonitorWindow monitor;
  EXPECT_FALSE(channel.Send(u"late", __FILE__, 1, 0, 0));
  EXPECT_TRUE(monitor.records().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
