// Tests of GUID generation (numbered in tests, random in programs) and the GUID text form.
#include <Windows/Com.h>
#include <Windows/ComTask.h>
#include <Windows/Testing/Guids.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace KVS_UNITY_ID {

// The buffer has one unit more than the text for the terminator, and the returned length counts
// that terminator too.
std::u16string Text(const GUID& guid) {
  WCHAR buffer[KVS_GUID_TEXT_LENGTH + 1];
  EXPECT_EQ(StringFromGUID2(guid, buffer, KVS_GUID_TEXT_LENGTH + 1), KVS_GUID_TEXT_LENGTH + 1);
  return buffer;
}

// Works in both modes: it gives the next numbered GUID in tests and a random one while test mode
// is off.
GUID Next() {
  GUID guid{};
  EXPECT_EQ(CoCreateGuid(&guid), S_OK);
  return guid;
}


// The number fills the last 12 hex digits of a fixed pattern, so GUIDs in expected output are the
// same on every run.
TEST(CoCreateGuid, NumbersTestGuidsFromTheSeedAndEachTestStartsAtOne) {
  EXPECT_EQ(kvs::testing::guidSeed(), 1u);
  EXPECT_EQ(Text(Next()), u"{7E570000-0000-4000-8000-000000000001}");
  EXPECT_EQ(Text(Next()), u"{7E570000-0000-4000-8000-000000000002}");
  // The seed is the number of the next GUID itself, not of the one before it: 0xABCD comes first,
  // then 0xABCE.
  kvs::testing::setGuidSeed(0xABCD);
  EXPECT_EQ(Text(Next()), u"{7E570000-0000-4000-8000-00000000ABCD}");
  EXPECT_EQ(Next(), kvs::testing::testGuid(0xABCE));
  // The largest number that fits the 12 digits. The one after it must start again at 0 and not
  // spill into the fixed part.
  kvs::testing::setGuidSeed(0xFFFFFFFFFFFF);
  EXPECT_EQ(Text(Next()), u"{7E570000-0000-4000-8000-FFFFFFFFFFFF}");
  EXPECT_EQ(Next(), kvs::testing::testGuid(0));  // wraps at 48 bits
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);

  // Brings the numbering back to 1 from wherever the test left it.
  kvs::testing::resetAll();
  EXPECT_EQ(Next(), kvs::testing::testGuid(1));
}

TEST(CoCreateGuid, ProgramsGetDistinctRandomVersion4Guids) {
  // Leaves test mode, so that CoCreateGuid behaves as it does in a program. It is switched on
  // again as soon as both GUIDs are taken.
  kvs::testing::setActive(false);
  const GUID a = Next();
  const GUID b = Next();
  kvs::testing::setActive(true);
  EXPECT_NE(a, b);
  for (const GUID& g : {a, b}) {
    // The top four bits of Data3 hold the version. In the next check, the top two bits of Data4[0]
    // must be binary 10, that is 0x80 under the mask 0xC0.
    EXPECT_EQ(g.Data3 >> 12, 4);         // version 4
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);  // RFC variant
    EXPECT_NE(g.Data1, 0x7E570000u);
  }
  EXPECT_EQ(kvs::testing::guidSeed(), 1u);  // the test numbering is untouched
}

// Programs take their GUIDs from a pool of random bytes: every GUID of several pools is distinct and well
// formed, and a forked child never hands out the GUID its parent hands out next.
TEST(CoCreateGuid, ProgramGuidsStayDistinctAcrossPoolsAndForks) {
  kvs::testing::setActive(false);
  std::set<std::u16string> seen;
  bool wellFormed = true;
  // 1000 GUIDs use 16,000 random bytes. Bytes handed out twice after a refill would leave fewer
  // than 1000 texts in the set.
  for (int i = 0; i < 1000; ++i) {
    const GUID g = Next();
    seen.insert(Text(g));
    // Collected into one flag, so a bad GUID gives a single failure at the end instead of up to
    // 1000.
    wellFormed = wellFormed && g.Data3 >> 12 == 4 && (g.Data4[0] & 0xC0) == 0x80;
  }
  // After the fork the two processes no longer share memory, so the child's GUID has to come back
  // through a pipe.
  int pipeEnds[2] = {-1, -1};
  ASSERT_EQ(pipe(pipeEnds), 0);
  // Forking after GUIDs have been taken gives the child a copy of whatever random bytes are still
  // unused. If both went on with that copy, their next GUIDs would be equal.
  const pid_t child = fork();
  if (child == 0) {
    const GUID childNext = Next();
    const ssize_t sent = write(pipeEnds[1], &childNext, sizeof childNext);
    // _exit ends the child at once, without running the exit handlers and the rest of the test run
    // it inherited. Status 0 means the whole GUID was written.
    _exit(sent == static_cast<ssize_t>(sizeof childNext) ? 0 : 1);
  }
  // The first GUID the parent takes after the fork, and so the one the child's could collide with.
  const GUID parentNext = Next();
  kvs::testing::setActive(true);
  // Checked only once test mode is back on, since a failing ASSERT leaves the test at this line.
  ASSERT_GT(child, 0);
  GUID childNext{};
  // Waits until the child has written. Waiting for the child's end afterwards collects its exit
  // status and leaves no zombie process.
  const ssize_t got = read(pipeEnds[0], &childNext, sizeof childNext);
  int status = -1;
  waitpid(child, &status, 0);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_TRUE(wellFormed);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof childNext));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(childNext, parentNext);
}

TEST(GuidText, FormatsUpperCaseInBracesAndReadsBack) {
  // The first two bytes of the last array form the fourth group of the text, and the other six
  // form the fifth.
  const GUID guid{0x2AA298AF, 0x1AB9, 0x41B2, {0x96, 0x47, 0xFE, 0xC3, 0x26, 0x18, 0x89, 0x7F}};
  EXPECT_EQ(Text(guid), u"{2AA298AF-1AB9-41B2-9647-FEC32618897F}");
  GUID read{};
  // Lower-case digits are accepted on reading, although the output is always upper case.
  EXPECT_EQ(IIDFromString(u"{2aa298af-1ab9-41b2-9647-fec32618897f}", &read), S_OK);
  EXPECT_EQ(read, guid);
  EXPECT_EQ(CLSIDFromString(Text(guid).c_str(), &read), S_OK);
  EXPECT_EQ(read, guid);

  // StringFromCLSID allocates the text itself, and the caller has to free it with CoTaskMemFree.
  LPWSTR allocated = nullptr;
  EXPECT_EQ(StringFromCLSID(guid, &allocated), S_OK);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::u16string(allocated), Text(guid));
  CoTaskMemFree(allocated);
  EXPECT_EQ(StringFromCLSID(guid, nullptr), E_INVALIDARG);

  // One unit too small: the text would fit but not its terminator, so the call returns 0.
  WCHAR small[KVS_GUID_TEXT_LENGTH];
  EXPECT_EQ(StringFromGUID2(guid, small, KVS_GUID_TEXT_LENGTH), 0);
  EXPECT_EQ(StringFromGUID2(guid, nullptr, 100), 0);
}

TEST(GuidText, RefusesOtherFormsAndLeavesTheOutValueZero) {
  const char16_t* bad[] = {
      u"2AA298AF-1AB9-41B2-9647-FEC32618897F",     // no braces
      u"{2AA298AF-1AB9-41B2-9647-FEC32618897F",    // no closing brace
      u"{2AA298AF-1AB9-41B2-9647-FEC32618897F}x",  // trailing text
      u"{2AA298AF-1AB9-41B2-9647-FEC3261889}",     // short
      u"{2AA298AF-1AB9-41B2-9647_FEC32618897F}",   // wrong separator
      u"{2AA298AG-1AB9-41B2-9647-FEC32618897F}",   // not hex
      u"",
  };
  for (const char16_t* text : bad) {
    // Narrows each unit to a char for the failure message, which keeps the text readable because
    // all of these strings are ASCII.
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    // Starts with non-zero fields, so the check below shows that a refused text really clears the
    // value.
    GUID read{1, 2, 3, {4}};
    EXPECT_EQ(IIDFromString(text, &read), E_INVALIDARG);
    EXPECT_EQ(read, GUID_NULL);
  }
  GUID read{};
  EXPECT_EQ(IIDFromString(nullptr, &read), E_INVALIDARG);
  EXPECT_EQ(IIDFromString(u"{2AA298AF-1AB9-41B2-9647-FEC32618897F}", nullptr), E_INVALIDARG);
}

}  // namespace KVS_UNITY_ID
}  // namespace
