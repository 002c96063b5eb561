// The context's services: settings objects and remembered lists as views over KT's one store, absent
// sections, messages through the message box, help, commands and the program icon.
#include <IKvNativeGate.h>
#include <IKvObjects.h>
#include <KT/KT.h>
#include <KVSTypes.h>
#include <ikavrix.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypContextLog.h>
#include <KvTyp/Testing/KvTypProgress.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kvtyp::context;

// Exercises the context object that modules call for settings, remembered lists, messages, help,
// commands, event sinks, logging and progress. Calls go through the global context pointer, while
// the test object behind it scripts answers and exposes what was kept. Most checks compare
// journals, which hold the calls in order, refused ones included, so an added or moved call
// changes the expected lines. Settings and progress objects are reference counted and must be
// released by the test that obtained them.
std::string Utf8(const KvsStringW& s) { return kvs::standin::ToUtf8({s.GetString(), std::size_t(s.GetLength())}); }

std::vector<std::string> Texts(const KvsArray<KvsStringW>& values) {
  std::vector<std::string> texts;
  for (int i = 0; i < values.GetSize(); ++i) texts.push_back(Utf8(values[i]));
  return texts;
}

TEST(KvTypContextSettings, AreOneStoreWithKtWhicheverWayAValueIsWritten) {
  ASSERT_TRUE(KtWriteProfileString(u"KvConfiguraton", u"Database", u"/data/std.kvs"));
  IKvSettings* settings = gpKvContext->GetSettings(u"KvConfiguraton");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Utf8(settings->GetString(u"Database")), "/data/std.kvs");
  EXPECT_EQ(Utf8(settings->GetString(u"Missing", u"dflt")), "dflt");
  EXPECT_EQ(settings->SetString(u"BackupFile", u"/backups/std.bak"), S_OK);
  // The refusal by KT comes back as E_FAIL, and the attempt still appears in the context's journal
  // below.
  EXPECT_EQ(settings->SetString(u"Bad", u"two\nlines"), E_FAIL) << "what KT refuses";
  // One settings object is alive until the Release that follows; the count covers objects, not
  // calls made on them.
  EXPECT_EQ(kvs::testing::kvtyp::RecordingContext::liveSettings(), 1);
  settings->Release();
  // The value written through the context is read through KT with section and key in lower case,
  // so names match without regard to case.
  EXPECT_EQ(Utf8(KtGetProfileString(u"kvconfiguraton", u"backupfile", u"")), "/backups/std.bak");

  KvsArray<KvsStringW> list;
  EXPECT_TRUE(KtAddProfileListValue(u"KvsBrowserDBSelect", u"SelectDbDlgServer", u"srv1", 1, 10));
  // The newest entry goes to the front: srv1 is added through KT and srv2 through the context, and
  // the list reads srv2, srv1.
  EXPECT_EQ(gpKvContext->AddToList(u"KvsBrowserDBSelect", u"SelectDbDlgServer", u"srv2", 1, 10), S_OK);
  // An empty entry is refused and the list keeps its two entries.
  EXPECT_EQ(gpKvContext->AddToList(u"KvsBrowserDBSelect", u"SelectDbDlgServer", u"", 1, 10), E_FAIL);
  EXPECT_EQ(gpKvContext->GetList(u"KvsBrowserDBSelect", u"SelectDbDlgServer", list), S_OK);
  EXPECT_THAT(Texts(list), testing::ElementsAre("srv2", "srv1"));
  EXPECT_EQ(KtGetProfileList(u"KvsBrowserDBSelect", u"SelectDbDlgServer").size(), 2u);

  // Only calls made through the context are listed; the direct KT calls in between leave no line
  // here.
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(),
              testing::ElementsAre("GetSettings KvConfiguraton", "GetString KvConfiguraton|Database",
                                   "GetString KvConfiguraton|Missing", "SetString KvConfiguraton|BackupFile|/backups/std.bak",
                                   "SetString KvConfiguraton|Bad|two\nlines",
                                   "AddToList KvsBrowserDBSelect|SelectDbDlgServer|srv2|1|10",
                                   "AddToList KvsBrowserDBSelect|SelectDbDlgServer||1|10",
                                   "GetList KvsBrowserDBSelect|SelectDbDlgServer"));
}

TEST(KvTypContextSettings, AnAbsentSectionIsNeitherReadNorWritten) {
  kvs::testing::kt::seedSetting(u"KvConfiguraton", u"Database", u"a.kvs");
  kvs::testing::kt::seedSetting(u"KvConfiguraton", u"List", u"x|y");
  // The section is marked in another case than the one it was seeded with, and is still found.
  context().setSectionAbsent(u"KVCONFIGURATON");
  EXPECT_EQ(gpKvContext->GetSettings(u"KvConfiguraton"), nullptr);
  EXPECT_EQ(gpKvContext->GetSettings(nullptr), nullptr);
  KvsArray<KvsStringW> list;
  // The stale entry shows that GetList empties the array even when it has nothing to answer.
  list.Add(KvsStringW(u"stale"));
  EXPECT_EQ(gpKvContext->GetList(u"KvConfiguraton", u"List", list), S_FALSE);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(gpKvContext->AddToList(u"KvConfiguraton", u"List", u"z", 1, 10), E_FAIL);
  // Seeding leaves no line in KT's journal, so an empty journal here means that the refused
  // AddToList did not reach KT.
  EXPECT_TRUE(kvs::testing::journal("kt.services").empty()) << "nothing written";
  EXPECT_EQ(kvs::testing::journal("kvtyp.context").lines().front(), "GetSettings KvConfiguraton absent");

  IKvSettings* other = gpKvContext->GetSettings(u"KVSBrowser");
  ASSERT_NE(other, nullptr) << "other sections stay";
  other->Release();
  // Absence hides the section without erasing it: once it is lifted, the seeded value is readable
  // again.
  context().setSectionAbsent(u"KvConfiguraton", false);
  IKvSettings* back = gpKvContext->GetSettings(u"KvConfiguraton");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Utf8(back->GetString(u"Database")), "a.kvs");
  back->Release();
}

TEST(KvTypContextSettings, AnUnreleasedSettingsObjectFailsTheEndCheck) {
  IKvSettings* settings = gpKvContext->GetSettings(u"KvConfiguraton");
  // This pair cancels out and leaves the reference from GetSettings, so the end check reports one
  // object.
  settings->AddRef();
  settings->Release();
  EXPECT_THAT(kvs::testing::runEndChecks(),
              testing::Contains("kvtyp.settings: 1 settings object(s) not released"));
  // The last reference goes here, and running the end checks a second time then reports nothing.
  // Without this release the test's own leak would remain.
  settings->Release();
  EXPECT_TRUE(kvs::testing::runEndChecks().empty());
}

// The context's log part formats the message and journals the text.
TEST(KvTypContextServices, TheLogFormatsItsMessage) {
  IKvContextLog* log = KvContextLog(gpKvContext);
  ASSERT_NE(log, nullptr);
  // A null context gives a null log instead of failing.
  EXPECT_EQ(KvContextLog(nullptr), nullptr);
  // Cleared so that the exact comparison below sees nothing but the three log lines.
  kvs::testing::journal("kvtyp.context").clear();
  log->LogMessage(u"Unknown dimension type %s.", u"AcDbRadialDimensionLarge");
  log->LogMessage(u"%d of %d", 2, 3);
  // A null message is accepted and journaled as the bare word, with no text after it.
  log->LogMessage(nullptr);
  EXPECT_EQ(kvs::testing::journal("kvtyp.context").lines(),
            (std::vector<std::string>{"LogMessage Unknown dimension type AcDbRadialDimensionLarge.",
                                      "LogMessage 2 of 3", "LogMessage"}));
}

TEST(KvTypContextServices, MessagesGoThroughTheMessageBoxByKind) {
  // The expected types are the Windows icon flags for information, warning and error. Kind 7
  // matches none of them and gives 0x0, a plain box with an OK button.
  const struct {
    std::int32_t kind;
    const char* type;
  } cases[] = {{KVS_MESSAGE_INFORMATION, "0x40"}, {KVS_MESSAGE_WARNING, "0x30"}, {KVS_MESSAGE_ERROR, "0x10"}, {7, "0x0"}};
  // Name 0 is what the message box shows as its caption.
  context().setName(0, KvsStringW(u"KvConfiguration"));
  for (const auto& c : cases) {
    kvs::testing::journal("win.msgbox").clear();
    // The answer is scripted before each call, and ShowMessage passes the button back to its
    // caller.
    kvs::testing::script().add(kvs::testing::MessageBoxAnswer(IDOK));
    EXPECT_EQ(gpKvContext->ShowMessage(u"Database restored successfully.", c.kind), IDOK);
    EXPECT_THAT(kvs::testing::journal("win.msgbox").lines(),
                testing::ElementsAre(std::string("msgbox KvConfiguration|Database restored successfully.|") + c.type));
  }
}

TEST(KvTypContextServices, HelpCommandsAndTheProgramIcon) {
  // An arbitrary handle value is enough, since it is just compared with what the context kept.
  const HWND dialog = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(gpKvContext->ShowHelp(dialog, u"KVS_HELP_CFG_DB_PALETTE"), S_OK);
  EXPECT_EQ(context().helpWindow(), dialog);

  EXPECT_EQ(gpKvContext->RunCommand(u"about", true, 0, false, false), E_FAIL) << "nothing registered";
  int runs = 0;
  // The command is registered as About and run as about, so the lookup ignores case. A name that
  // is not found answers E_FAIL and is journaled as UnknownCommand.
  context().registerCommand(u"About", [&] { ++runs; });
  EXPECT_EQ(gpKvContext->RunCommand(u"about", true, 0, false, false), S_OK);
  EXPECT_EQ(gpKvContext->RunCommand(u"scale", true, 0, false, false), E_FAIL);
  EXPECT_EQ(runs, 1);
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(),
              testing::ElementsAre("ShowHelp KVS_HELP_CFG_DB_PALETTE", "UnknownCommand about 1 0 0 0",
                                   "RunCommand about 1 0 0 0", "UnknownCommand scale 1 0 0 0"));

  const HICON icon = gpKvContext->GetIcon(KVS_CONTEXT_ICON_PROGRAM);
  EXPECT_NE(icon, nullptr);
  // The number 101 answers the same icon as the program constant, while 128 has none and gives
  // null.
  EXPECT_EQ(gpKvContext->GetIcon(101), icon);
  EXPECT_EQ(gpKvContext->GetIcon(128), nullptr);

  kvs::testing::resetAll();
  EXPECT_EQ(gpKvContext->RunCommand(u"about", true, 0, false, false), E_FAIL) << "the reset forgets commands";
}

// Records what reaches native gate slots 17 and 18.
struct CommandGate : IKvNativeGate {
  std::vector<std::string> calls;
  // Tests change this to make the gate refuse a command.
  HRESULT registerAnswer = S_OK;
  HRESULT RegisterCommand(kvsCmd* command) override {
    // The name is copied into the record during the call, because the command object may be
    // destroyed soon afterwards.
    calls.push_back("register " + kvs::testing::text(command->m_strGlobalName.GetString()));
    return registerAnswer;
  }
  HRESULT ExecuteCommand(const WCHAR* line, bool addPrefix, void* argument, bool noUnderscore) override {
    calls.push_back("execute " + kvs::testing::text(line) + " " + std::to_string(addPrefix) + " " +
                    std::to_string(reinterpret_cast<std::intptr_t>(argument)) + " " + std::to_string(noUnderscore));
    // S_FALSE is a success code distinct from S_OK, so seeing it at the caller proves that the
    // gate's answer was passed through.
    return S_FALSE;
  }
};

// A module's command goes to the native gate when added and when run; the record may go right after.
TEST(KvTypContextServices, AddedCommandsGoThroughTheNativeGate) {
  // The gate pointer is global and the gate below is local, so the pointer has to be put back
  // before the test ends. The checks in between are EXPECTs, which do not leave the function
  // early; an ASSERT among them could skip the restore.
  IKvNativeGate* const previous = gpKvNativeGate;
  gpKvNativeGate = nullptr;
  {
    // A command refused for want of a gate is not kept, so running it by name below fails as well.
    kvsCmd early(nullptr, u"Early", 4);
    EXPECT_EQ(gpKvContext->AddCommand(&early), E_FAIL) << "no native gate";
  }
  EXPECT_EQ(gpKvContext->RunCommand(u"early", true, 0, false, false), E_FAIL);
  EXPECT_EQ(gpKvContext->AddCommand(nullptr), E_FAIL);

  CommandGate gate;
  gpKvNativeGate = &gate;
  {
    // The command object is destroyed at the end of this block, yet scale still runs later: the
    // context finds it without the object.
    kvsCmd scale(nullptr, u"Scale", 0x100000);
    EXPECT_EQ(gpKvContext->AddCommand(&scale), S_OK);
  }
  gate.registerAnswer = E_ACCESSDENIED;
  kvsCmd tabs(nullptr, u"Tabs", 4);
  EXPECT_EQ(gpKvContext->AddCommand(&tabs), E_ACCESSDENIED) << "the gate's answer is the context's";
  // The name is passed on as the caller typed it, scale and not Scale, and the integer 7 arrives
  // at the gate as the pointer argument.
  EXPECT_EQ(gpKvContext->RunCommand(u"scale", true, 7, true, true), S_FALSE);
  EXPECT_EQ(gpKvContext->RunCommand(u"other", true, 0, false, false), E_FAIL);
  gpKvNativeGate = previous;

  // The gate hears nothing of early or other: the first came while there was no gate, and the
  // second was never added.
  EXPECT_EQ(gate.calls, (std::vector<std::string>{"register Scale", "register Tabs", "execute scale 1 7 1"}));
  EXPECT_EQ(context().addedCommands(), (std::vector<std::u16string>{u"Scale"})) << "refused ones are not kept";
  // Each AddCommand line ends with the result: 0x80004005 is E_FAIL and 0x80070005 is
  // E_ACCESSDENIED. A null command is journaled with an empty name and zero flags.
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(),
              testing::ElementsAre("AddCommand Early 0x4 0x80004005", "UnknownCommand early 1 0 0 0",
                                   "AddCommand  0x0 0x80004005", "AddCommand Scale 0x100000 0x0",
                                   "AddCommand Tabs 0x4 0x80070005", "RunCommand scale 1 7 1 1",
                                   "UnknownCommand other 1 0 0 0"));
}

// Nothing is overridden, because the tests depend just on the sinks' addresses.
struct Sink : IKvEventsSink {};

TEST(KvTypContextServices, SinksAreAdvisedOnceAndUnadviseAnswersTheScriptedResult) {
  Sink first, second;
  const DWORD cookie = KtGetAdviseCookie(0);
  EXPECT_EQ(cookie, 0x4B540000u);
  EXPECT_EQ(gpKvContext->Advise(&first, 0, cookie), S_OK);
  EXPECT_EQ(gpKvContext->Advise(&second, 0, cookie), S_OK);
  // Advising a sink that is already present succeeds but does not add it again, so two sinks
  // remain after three successful calls.
  EXPECT_EQ(gpKvContext->Advise(&first, 0, cookie), S_OK);
  EXPECT_EQ(gpKvContext->Advise(nullptr, 0, cookie), E_POINTER);
  ASSERT_EQ(context().advisedSinks().size(), 2u);
  EXPECT_EQ(context().advisedSinks()[0].first, &first);

  context().setUnadviseResult(E_UNEXPECTED);
  // The scripted failure does not keep the sink in place: it is removed all the same, and a second
  // attempt answers E_INVALIDARG instead of the scripted result.
  EXPECT_EQ(gpKvContext->Unadvise(&first, 0), E_UNEXPECTED);
  EXPECT_EQ(gpKvContext->Unadvise(&first, 0), E_INVALIDARG) << "already gone";
  context().setUnadviseResult(S_OK);
  EXPECT_EQ(gpKvContext->Unadvise(&second, 0), S_OK);
  EXPECT_TRUE(context().advisedSinks().empty());
  EXPECT_EQ(kvs::testing::journal("kvtyp.context").lines().front(), "Advise 0 0x4B540000");
  EXPECT_EQ(kvs::testing::journal("kvtyp.context").lines().back(), "Unadvise 0 0x0");

  context().setModulePath(KvsStringW(u"/opt/kv/lib.so"));
  // A sink and a module path are set again so that the reset has something to forget.
  ASSERT_EQ(gpKvContext->Advise(&first, 0, cookie), S_OK);
  kvs::testing::resetAll();
  EXPECT_TRUE(context().advisedSinks().empty());
  EXPECT_EQ(Utf8(gpKvContext->GetModulePath()), "") << "the reset forgets sinks and the path";
}

// Slot 25 hands out a new progress object each time; its calls are journaled until it is released.
TEST(KvTypContextProgress, RecordsEachCallUntilReleased) {
  // Starts from an empty journal, since the whole sequence is compared below.
  kvs::testing::journal("kvtyp.context").clear();
  IKvsProgress* progress = gpKvContext->GetProgress(0, 0);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(kvs::testing::kvtyp::liveProgress(), 1);
  progress->SetRange(0, 200);
  EXPECT_TRUE(progress->SetPos(50));
  EXPECT_TRUE(progress->Step(2.5));
  // The Cyrillic caption also checks that text beyond ASCII reaches the journal intact as UTF-8.
  EXPECT_EQ(progress->SetCaption(u"Разбивка"), S_OK);
  progress->Stop();
  // Stop leaves the object alive. It is this release that ends it, which adds the final journal
  // line and brings the live count back to 0.
  progress->Release();
  EXPECT_EQ(kvs::testing::kvtyp::liveProgress(), 0);
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(),
              ::testing::ElementsAre("GetProgress 0 0", "progress SetRange 0 200", "progress SetPos 50",
                                     "progress Step 2.5", "progress SetCaption Разбивка", "progress Stop",
                                     "progress released"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
