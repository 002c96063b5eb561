// The scoped log record: composition, the colours and texts of result codes, and the line it sends.
#include <KvsDebug.h>

#include "MonitorWindow.h"

#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::MonitorWindow;

// The system's text for a code, as the record asks for it; empty when there is none.
std::u16string SystemText(HRESULT hr) {
  WCHAR buffer[256] = {};
  // No arguments are passed for inserts, so FORMAT_MESSAGE_IGNORE_INSERTS is needed to leave any
  // placeholders in the message as they are.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(hr), 0x800, buffer, 256, nullptr);
  // FormatMessageW returns 0 on failure, which makes this an empty string; otherwise length leaves
  // out the terminating null.
  return std::u16string(buffer, length);
}

TEST(KvsLogRecord, ResultCodesSetTheColourAndAppendCodeAndSystemText) {
  // Declared before the records, so it is destroyed after them and is still there when each one
  // ends and sends its line.
  MonitorWindow monitor;
  struct Case {
    HRESULT hr;
    // A COLORREF is laid out as 0x00BBGGRR, so 0x0000BE is pure red and 0xFF0A0A is mostly blue.
    COLORREF colour;
    bool appends;
  };
  const Case cases[] = {
      {S_OK, 0x645050, false},
      {S_FALSE, 0x645050, false},
      {MakeHResult(0x00070001u), 0x645050, false},  // S_FALSE with a facility
      {E_NOTIMPL, 0x64BE00, true},
      {E_FAIL, 0x0064BE, true},
      {E_UNEXPECTED, 0x0000BE, true},
      {E_INVALIDARG, 0xFF0A0A, true},
      {E_OUTOFMEMORY, 0xFF0A0A, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hr);
    // A fresh record for each row, because both colour and text accumulate in the record.
    KvsLogRecord record(__FILE__, 1);
    record.AppendResult(c.hr);
    EXPECT_EQ(record.Colour(), c.colour);
    if (!c.appends) {
      EXPECT_TRUE(record.Text().IsEmpty());
      continue;
    }
    const std::u16string system = SystemText(c.hr);
    // Without a system text the record appends other words, as the next test shows, and the
    // comparison below would not apply.
    ASSERT_FALSE(system.empty());
    KvsStringW code;
    // Eight padded hex digits: E_FAIL gives "[80004005]: ".
    code.Format(u"[%08X]: ", c.hr);
    EXPECT_EQ(std::u16string(record.Text().GetString()), std::u16string(code.GetString()) + system);
  }
}

TEST(KvsLogRecord, CodeWithoutSystemTextAppendsUnknownError) {
  const HRESULT unknown = MakeHResult(0x8FFF1234u);
  // Checks the premise first: the fallback text is reached only if the system has no message for
  // this code.
  ASSERT_TRUE(SystemText(unknown).empty());
  MonitorWindow monitor;
  KvsLogRecord record(__FILE__, 1);
  record.AppendResult(unknown);
  EXPECT_EQ(std::u16string(record.Text().GetString()), u"[8FFF1234]: Unknown error");
  EXPECT_EQ(record.Colour(), 0xFF0A0Au);
}

TEST(KvsLogRecord, SendsTheComposedLineWhenItEnds) {
  MonitorWindow monitor;
  {
    KvsLogRecord record(__FILE__, 42);
    // The calls chain on one record and their pieces join without separators: -7 becomes "-7",
    // 0xAB becomes "000000AB" through %08X, and the null text becomes the "[Wrong string ...]"
    // marker instead of being skipped.
    record.SetColour(KVS_COLOUR_ERROR)
        .Append(u"Exception in ")
        .Append(-7)
        .Format(u" 0x%08X %s", 0xABu, u"id")
        .Append(KvsStringW(u" comparasion"))
        .Append(static_cast<const WCHAR*>(nullptr));
    // Composing sends nothing; the line goes out when the block ends and destroys the record.
    EXPECT_TRUE(monitor.records().empty());
  }
  const auto records = monitor.records();
  // Stops the test here if the count is wrong, since records[0] would otherwise read past the end.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, u"Exception in -7 0x000000AB id comparasion[Wrong string 0000000000000000]");
  EXPECT_EQ(records[0].record.category, 0x100u);
  EXPECT_EQ(records[0].record.colour, 0x0000BEu);
  EXPECT_EQ(records[0].file, __FILE__);
  // The line number is the 42 given to the constructor, not the place of any Append.
  EXPECT_EQ(records[0].record.line, 42u);
}

TEST(KvsLogRecord, DefaultColourAndEmptyRecordSendsNothing) {
  MonitorWindow monitor;
  { KvsLogRecord empty(__FILE__, 1); }
  { KvsLogRecord onlySuccess(__FILE__, 2); onlySuccess.AppendResult(S_OK).Append(KvsStringW()); }
  // Neither record above gained any text: S_OK appends nothing and the string is empty, so both
  // end silently.
  EXPECT_TRUE(monitor.records().empty());
  { KvsLogRecord plain(__FILE__, 3); plain.Append(u"p"); }
  ASSERT_EQ(monitor.records().size(), 1u);
  // With no SetColour and no result code, the colour is the one the success codes leave in the
  // first test.
  EXPECT_EQ(monitor.records()[0].record.colour, 0x645050u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
