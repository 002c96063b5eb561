// Tests of message boxes: journaled and scripted in tests, printed with their default in programs.
#include <Windows/User.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::MessageBoxAnswer;

// Checks both modes of a message box, which setActive selects. In test mode a call adds one line
// to the "win.msgbox" journal and takes the next scripted answer, in the order the answers were
// added; with no answer left it throws. In program mode it prints to stderr and returns the
// default button. The choice of that button is also checked on its own, through a table of type
// flags.
TEST(MessageBox, JournalsAndAnswersFromTheScript) {
  kvs::testing::script().add(MessageBoxAnswer(IDNO));
  kvs::testing::script().add(MessageBoxAnswer(IDRETRY));
  kvs::testing::script().add(MessageBoxAnswer(IDOK));

  EXPECT_EQ(MessageBoxW(nullptr, u"Save changes?", u"Kavrix", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND), IDNO);
  // Windows-1251 through the ANSI form: "Файл" / "Ошибка".
  EXPECT_EQ(MessageBoxA(nullptr, "\xD4\xE0\xE9\xEB", "\xCE\xF8\xE8\xE1\xEA\xE0", MB_RETRYCANCEL), IDRETRY);
  // A null caption is journaled as "Error" and a null text as an empty field, giving "msgbox
  // Error||0x0".
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDOK);

  // Each line holds caption, text and type in hex, so the first type is 0x4 + 0x20 + 0x10000 =
  // 0x10024. Text from the ANSI call appears as UTF-8, like that of the wide call.
  EXPECT_EQ(kvs::testing::journal("win.msgbox").lines(),
            (std::vector<std::string>{"msgbox Kavrix|Save changes?|0x10024",
                                      "msgbox \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0|"
                                      "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB|0x5",
                                      "msgbox Error||0x0"}));
}

TEST(MessageBox, EmptyScriptIsMisuse) {
  EXPECT_THROW(MessageBoxW(nullptr, u"Continue?", u"Kavrix", MB_YESNO), kvs::testing::StandInMisuse);
  // The misuse is logged as well as thrown, so it has to be counted before it is acknowledged
  // below.
  EXPECT_EQ(kvs::testing::misuseLog().size(), 1u);
  EXPECT_EQ(kvs::testing::journal("win.msgbox").size(), 1u) << "journaled before the script is asked";
  // Provoked on purpose: clear what the end checks would report.
  kvs::testing::acknowledgeMisuse();
  kvs::testing::script().reset();
}

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // beyond the buttons: the first
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_TOPMOST, IDIGNORE},
      {0xE, IDOK},  // unknown button set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
    // The default-button bits pick a button by its place in the set: the second of Yes/No/Cancel
    // is IDNO. A place beyond the set falls back to the first, so the third of Retry/Cancel gives
    // IDRETRY.
    EXPECT_EQ(kvs::standin::DefaultMessageBoxAnswer(c.type), c.answer);
  }
}

// Outside the test main: no journal, no script; the box is printed and answers its default.
TEST(MessageBox, ProgramPrintsAndAnswersTheDefault) {
  // Switches back in the destructor, so test mode returns even if the call inside the block
  // throws.
  struct ProgramMode {
    ProgramMode() { kvs::testing::setActive(false); }
    ~ProgramMode() { kvs::testing::setActive(true); }
  };
  int answer = 0;
  testing::internal::CaptureStderr();
  {
    // Only the call itself runs in program mode; the block ends before the results are checked.
    ProgramMode program;
    answer = MessageBoxW(nullptr, u"Discard the changes?", u"Kavrix", MB_YESNOCANCEL | MB_DEFBUTTON3);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Kavrix: Discard the changes?\n");
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_TRUE(kvs::testing::journal("win.msgbox").empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
