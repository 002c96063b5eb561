// The event dispatcher: its journal, the fan-out to the advised sinks, method 14's scripted answer, the
// missing dispatcher and the library's exports in the module table.
#include <KvxCtl/NativeEventsDispatcher.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../Core/Src/KvsCore/tests/FakeDocument.h"

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;
using kvs::testing::KvxAnswer;

// Calls the dispatcher directly and checks two outputs: the journal, which takes a line for each
// call with its arguments, and a log shared by the test's sinks. The fixed ids make the journal
// text predictable. Sinks are advised first and then hear the calls in that order, and they may
// change the list while it is being walked. The scripted answers, the missing flag and the list of
// sinks are shared state that resetAll puts back.
constexpr GUID kDocId = {0x7E570000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x21}};
constexpr GUID kIdA = {0x7E570000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr GUID kIdB = {0x7E570000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

// A document whose work id is fixed, held for the test.
struct IdDocument : kvs::testing::core::FakeDocument {
  // Answers a reference, so the id has to be a member that lives as long as the document.
  const kvsWorkID& getWorkID() override { return id; }
  kvsWorkID id = kvsWorkID(kDocId);
};

// Takes one reference when made and gives it up when destroyed, so the document is held until the
// test's scope ends, however the test leaves it.
struct Document {
  Document() : document(new IdDocument) { document->AddRef(); }
  ~Document() { document->Release(); }
  IdDocument* document;
};

// Notes each call it gets as "<name> <method>"; may unadvise a sink or advise a late one while
// handling OnQuit.
struct Sink : NativeEventsSink {
  // The log is held by reference and shared by several sinks, which makes the order of calls
  // across sinks visible. It has to outlive them.
  Sink(std::string n, Lines& l) : name(std::move(n)), log(l) {}
  HRESULT OnCommand(const WCHAR*, std::int32_t start) override { return Note("OnCommand " + std::to_string(start)); }
  HRESULT OnSelectionChanged(const KvsArray<kvsWorkID>& ids) override {
    return Note("OnSelectionChanged " + std::to_string(ids.GetSize()));
  }
  HRESULT ResolveMissingFile(KvsStringW& path) override {
    path = u"/changed/by/sink.dwg";  // a copy: the caller's path is not touched
    return Note("ResolveMissingFile");
  }
  HRESULT OnQuit(std::int32_t code) override {
    // Noted before the list is changed, so the log shows this call even when the sink removes
    // itself.
    Note("OnQuit " + std::to_string(code));
    if (drop) GetNativeEventsDispatcher()->Unadvise(drop);
    if (late) GetNativeEventsDispatcher()->Advise(late);
    return S_OK;
  }
  HRESULT Note(const std::string& what) {
    log.push_back(name + " " + what);
    return E_FAIL;  // answers are not used
  }
  std::string name;
  Lines& log;
  // Sink to unadvise during OnQuit. It may be the sink itself or one whose turn is still to come.
  NativeEventsSink* drop = nullptr;
  // Sink to advise during OnQuit, while the dispatcher is still handing out that call.
  NativeEventsSink* late = nullptr;
};

TEST(NativeEventsDispatcher, EveryMethodIsJournaledWithItsArguments) {
  NativeEventsDispatcher* dispatcher = GetNativeEventsDispatcher();
  ASSERT_NE(dispatcher, nullptr);
  Document doc;
  KvsArray<kvsWorkID> ids;
  ids.Add(kvsWorkID(kIdA));
  ids.Add(kvsWorkID(kIdB));
  // Only its address is used: the journal writes db for a non-null pointer and null otherwise.
  int database = 0;

  dispatcher->OnCommand(u"LINE", 1);
  dispatcher->OnDocumentBound(doc.document, 1);
  dispatcher->OnDocumentToBeDestroyed(nullptr);
  dispatcher->OnDocumentActivated(doc.document);
  dispatcher->_slot4();
  dispatcher->OnBeginSave(doc.document, u"/d/a.dwg");
  dispatcher->OnSaveComplete(doc.document, u"/d/b.dwg");
  dispatcher->OnSelectionChanged(ids);
  dispatcher->OnUndo();
  dispatcher->OnRedo();
  dispatcher->OnDocumentDestroyed(u"plan.dwg");
  dispatcher->OnLayoutToBeRemoved(doc.document);
  dispatcher->OnEvent(0, &database, doc.document);
  dispatcher->OnEvent(30, nullptr, nullptr);
  dispatcher->OnQuit(2);
  // A free function and not a method of the dispatcher, yet it writes to the same journal, so its
  // line comes last.
  EXPECT_EQ(KvWriteDocumentVersion(doc.document), S_OK);

  // The text form of kDocId: the first two of its eight bytes, 80 and 00, make the group 8000, and
  // the other six make the last group, ending in 21.
  const std::string d = "{7E570000-0000-4000-8000-000000000021}";
  EXPECT_EQ(kvs::testing::journal("kvxctl.dispatcher").lines(),
            (Lines{"OnCommand \"LINE\" 1", "OnDocumentBound " + d + " 1", "OnDocumentToBeDestroyed null",
                   "OnDocumentActivated " + d, "_slot4", "OnBeginSave " + d + " \"/d/a.dwg\"",
                   "OnSaveComplete " + d + " \"/d/b.dwg\"",
                   "OnSelectionChanged 2 {7E570000-0000-4000-8000-000000000001} {7E570000-0000-4000-8000-000000000002}",
                   "OnUndo", "OnRedo", "OnDocumentDestroyed \"plan.dwg\"", "OnLayoutToBeRemoved " + d,
                   "OnEvent 0 db " + d, "OnEvent 30 null null", "OnQuit 2", "KvWriteDocumentVersion " + d}));
}

TEST(NativeEventsDispatcher, MissingFileAnswersTheScriptOrSFalseWithThePathUnchanged) {
  NativeEventsDispatcher* dispatcher = GetNativeEventsDispatcher();
  Lines log;
  Sink sink("sink", log);
  dispatcher->Advise(&sink);
  KvsStringW path(u"/x/ref.dwg");
  // The sink returned E_FAIL and changed its path, and neither shows here: the result comes from
  // the script alone.
  EXPECT_EQ(dispatcher->ResolveMissingFile(path), S_FALSE) << "nothing scripted";
  EXPECT_EQ(path, KvsStringW(u"/x/ref.dwg")) << "and a sink's change stays with its copy";

  kvs::testing::script().add(KvxAnswer(0, u"/y/found.dwg"));
  EXPECT_EQ(dispatcher->ResolveMissingFile(path), S_OK);
  EXPECT_EQ(path, KvsStringW(u"/y/found.dwg"));
  // The code of the answer is handed back as the HRESULT itself, so the constant is cast to the
  // int that KvxAnswer takes.
  kvs::testing::script().add(KvxAnswer(static_cast<int>(E_ABORT), u"/ignored.dwg"));
  EXPECT_EQ(dispatcher->ResolveMissingFile(path), E_ABORT);
  EXPECT_EQ(path, KvsStringW(u"/y/found.dwg")) << "a path is taken only with S_OK";
  EXPECT_EQ(log.size(), 3u) << "the sinks hear every request";
  // The journal shows the path as it came in with the third request, which is the one found by the
  // second.
  EXPECT_EQ(kvs::testing::journal("kvxctl.dispatcher").lines().back(), "ResolveMissingFile \"/y/found.dwg\"");
}

TEST(NativeEventsDispatcher, SinksAreCalledInAdviseOrderUnderTheSnapshotRule) {
  NativeEventsDispatcher* dispatcher = GetNativeEventsDispatcher();
  Lines log;
  Sink self("self", log), dropper("dropper", log), dropped("dropped", log), late("late", log);
  // The three roles: self leaves during its own call, dropper removes the sink after it and brings
  // in late, and dropped and late only listen.
  self.drop = &self;
  dropper.drop = &dropped;
  dropper.late = &late;
  EXPECT_EQ(dispatcher->Advise(&self), S_OK);
  EXPECT_EQ(dispatcher->Advise(&dropper), S_OK);
  EXPECT_EQ(dispatcher->Advise(&dropped), S_OK);
  // S_FALSE marks a sink that is already in the list. The log below shows self called once, not
  // twice.
  EXPECT_EQ(dispatcher->Advise(&self), S_FALSE) << "kept once";
  EXPECT_EQ(dispatcher->Advise(nullptr), E_POINTER);

  dispatcher->OnQuit(0);  // self leaves, dropped is dropped before its turn, late misses it
  dispatcher->OnCommand(u"MOVE", 0);
  // OnQuit walks the sinks advised when it began but passes over those removed meanwhile.
  // OnCommand then sees the changed list: dropper, followed by late.
  EXPECT_EQ(log, (Lines{"self OnQuit 0", "dropper OnQuit 0", "dropper OnCommand 0", "late OnCommand 0"}));
  // Self took itself out during OnQuit, so there is nothing left to remove.
  EXPECT_EQ(dispatcher->Unadvise(&self), S_FALSE) << "already gone";

  kvs::testing::resetAll();
  EXPECT_TRUE(GetNativeEventsDispatcher()->Sinks().empty()) << "the reset unadvises every sink";
}

TEST(NativeEventsDispatcher, ExportsAreFoundThroughTheModuleTableUnlessMadeMissing) {
  // Windows compares module names without regard to case, so the lower-case name finds the library
  // too.
  const HMODULE module = GetModuleHandleA("kvxctl.dll");
  ASSERT_NE(module, nullptr);
  using GetDispatcher = NativeEventsDispatcher* (*)();
  using WriteVersion = HRESULT (*)(IKvDocument*);
  // GetProcAddress returns a generic function pointer, so the type written here must match the
  // export's real signature.
  const auto get = reinterpret_cast<GetDispatcher>(reinterpret_cast<void*>(GetProcAddress(module, "GetNativeEventsDispatcher")));
  const auto write = reinterpret_cast<WriteVersion>(reinterpret_cast<void*>(GetProcAddress(module, "KvWriteDocumentVersion")));
  ASSERT_NE(get, nullptr);
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(get(), GetNativeEventsDispatcher());
  // A null document is accepted and journaled as null.
  EXPECT_EQ(write(nullptr), S_OK);
  EXPECT_EQ(kvs::testing::journal("kvxctl.dispatcher").lines(), (Lines{"KvWriteDocumentVersion null"}));

  // Affects lookups from now on. The pointer in get was fetched earlier and is still called below.
  kvs::testing::makeExportMissing(u"kvxctl.dll", "KvWriteDocumentVersion");
  EXPECT_EQ(GetProcAddress(module, "KvWriteDocumentVersion"), nullptr);
  EXPECT_NE(GetProcAddress(module, "GetNativeEventsDispatcher"), nullptr) << "only the one named";

  kvs::testing::kvxctl::dispatcherAnswers().missing = true;
  // The export is still there and callable; it is the dispatcher it answers that is null.
  EXPECT_EQ(get(), nullptr);
  kvs::testing::resetAll();
  EXPECT_NE(GetNativeEventsDispatcher(), nullptr) << "present again after the reset";
}

}  // namespace KVS_UNITY_ID
}  // namespace
