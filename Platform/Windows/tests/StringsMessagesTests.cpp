// FormatMessageW: known and unknown codes, truncation, refused buffers and flags.
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

// Looks up system message texts through FormatMessageW and checks what the caller's buffer holds
// afterwards. The message helper serves the tests that want a whole text; tests about buffer
// sizes, refusals or flags call the function directly with these flags or others.
constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// Gives an empty string when the call returns 0, without looking at the buffer. Otherwise the
// returned length must equal the number of units before the terminating null.
std::u16string message(DWORD code, DWORD languageId = 0) {
  WCHAR buffer[256] = {u'x'};
  DWORD length = FormatMessageW(kFromSystem, nullptr, code, languageId, buffer, 256, nullptr);
  if (length == 0) return {};
  EXPECT_EQ(std::u16string(buffer).size(), length);
  return buffer;
}

TEST(StringsMessages, EveryTabledCodeHasOneLineText) {
  const DWORD codes[] = {
      static_cast<DWORD>(E_FAIL),
      static_cast<DWORD>(E_NOTIMPL),
      static_cast<DWORD>(E_NOINTERFACE),
      static_cast<DWORD>(E_POINTER),
      static_cast<DWORD>(E_ABORT),
      static_cast<DWORD>(E_UNEXPECTED),
      static_cast<DWORD>(E_ACCESSDENIED),
      static_cast<DWORD>(E_HANDLE),
      static_cast<DWORD>(E_OUTOFMEMORY),
      static_cast<DWORD>(E_INVALIDARG),
      static_cast<DWORD>(DISP_E_TYPEMISMATCH),
      static_cast<DWORD>(DISP_E_BADINDEX),
      2,
      3,
      5,
  };
  for (DWORD code : codes) {
    SCOPED_TRACE(code);
    std::u16string text = message(code);
    ASSERT_FALSE(text.empty());
    // A text must not end in or contain a line break, so that it can be placed inside a longer
    // line.
    EXPECT_EQ(text.find_first_of(u"\r\n"), std::u16string::npos);
    EXPECT_EQ(message(code, 0x800), text);  // the language is ignored
  }
  // A Win32 code wrapped as an HRESULT finds the plain code's text.
  EXPECT_EQ(message(static_cast<DWORD>(E_ACCESSDENIED)), message(5));
  // 0x80070002 carries the Win32 code 2 in its low 16 bits, so both lookups must end at the same
  // text.
  EXPECT_EQ(message(0x80070002u), message(2));
}

TEST(StringsMessages, UnknownCodesAndBadBuffersGiveZero) {
  WCHAR buffer[8] = {u'x'};
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, 0x12345678u, 0, buffer, 8, nullptr), 0u);
  // The wrapped form alone is not enough: its inner code 0x1234 has no text either, so the result
  // is 0.
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, 0x80071234u, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, 2, 0, nullptr, 8, nullptr), 0u);
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, 2, 0, buffer, 0, nullptr), 0u);
  // None of the refused calls may write to the buffer, not even a terminator.
  EXPECT_EQ(buffer[0], u'x');
}

TEST(StringsMessages, TruncatesWithinTheBuffer) {
  const std::u16string full = message(static_cast<DWORD>(E_FAIL));
  WCHAR buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  // The size counts the terminator: 5 units hold 4 characters and the null. The sixth element lies
  // past the stated size and must keep its "x".
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, static_cast<DWORD>(E_FAIL), 0, buffer, 5, nullptr), 4u);
  EXPECT_EQ(std::u16string(buffer), full.substr(0, 4));
  EXPECT_EQ(buffer[5], u'x');
  // One unit has room for the terminator alone, so the call returns 0 yet still leaves an empty
  // string.
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, static_cast<DWORD>(E_FAIL), 0, buffer, 1, nullptr), 0u);
  EXPECT_EQ(buffer[0], 0);
}

TEST(StringsMessages, OnlySystemTextsAreSupported) {
  // Without the system flag, or with a further flag beside it, the call counts as misuse and
  // throws instead of returning 0.
  WCHAR buffer[8];
  EXPECT_THROW(FormatMessageW(0, nullptr, 2, 0, buffer, 8, nullptr), kvs::testing::StandInMisuse);
  EXPECT_THROW(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | 0x100, nullptr, 2, 0, buffer, 8, nullptr),
               kvs::testing::StandInMisuse);
  // The misuse stays in the log after the exception is caught, and the end checks would report it
  // unless it is acknowledged here.
  kvs::testing::acknowledgeMisuse();
}

}  // namespace KVS_UNITY_ID
}  // namespace
