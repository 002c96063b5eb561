// The recording dispatcher of the forwarded host events: journal, fan-out to the advised sinks, the
// scripted answer of method 14, and the library's two event exports.
#include <KvxCtl/NativeEventsDispatcher.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <IKvDocuments.h>
#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <string>

#include "testing/KvxCtlAnswers.h"

namespace {

// Journal passes this channel for the forwarded events and for KvWriteDocumentVersion alike, so a
// test finds both under one name.
constexpr const char* kChannel = "kvxctl.dispatcher";

// A null text gives "" just as an empty string does, so the journal does not tell the two apart.
std::string Quoted(const WCHAR* text) {
  std::string quoted = "\"";
  quoted += kvs::testing::text(text ? text : u"");
  quoted += '"';
  return quoted;
}

std::string IdText(const kvsWorkID& id) {
  // The braced form of a GUID is 38 characters and the terminator makes 39, so 40 is enough for
  // StringFromGUID2.
  WCHAR buffer[40] = {};
  StringFromGUID2(id.guid, buffer, 40);
  return kvs::testing::text(buffer);
}

// A null document is journaled as null and is not dereferenced, so host events may arrive without
// a document.
std::string DocumentText(IKvDocument* document) { return document ? IdText(document->getWorkID()) : "null"; }

void Journal(const char* method, std::string arguments = {}) {
  kvs::testing::record(kChannel, method, std::move(arguments));
}

// The dispatcher is made on first use and is not deleted, so the pointer handed out by
// GetNativeEventsDispatcher stays valid until the process ends.
NativeEventsDispatcher& Dispatcher() {
  static NativeEventsDispatcher* dispatcher = new NativeEventsDispatcher;  // lives for the process
  static bool registered = false;
  // The test is repeated on each call until it succeeds: a first call made while testing is not
  // active must not lose the reset, which drops the advised sinks between tests.
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvxCtl, "kvxctl.dispatcher",
                                [] { dispatcher->UnadviseAll(); });
  }
  return *dispatcher;
}

}  // namespace

// Calls the sinks in the order they were advised. With A, B and C advised, if A's handler
// unadvises B, then B is skipped and C is still called; a sink advised by a handler first hears
// the next event. The callers' lambdas discard what the sinks return, so no sink can stop the
// round or change the answer.
template <class Call>
void NativeEventsDispatcher::FanOut(Call&& call) {
  // The loop runs over a copy because a handler may call Advise or Unadvise, and changing m_sinks
  // would invalidate iterators into it.
  const std::vector<NativeEventsSink*> snapshot = m_sinks;
  // Each sink is looked up again just before its call: one that was unadvised during this round
  // may already be destroyed.
  for (NativeEventsSink* sink : snapshot)
    if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) call(*sink);
}

// Keeps the plain pointer without taking a reference, so a sink must call Unadvise before it is
// destroyed. A second Advise of the same sink answers S_FALSE and adds nothing, which keeps a sink
// from hearing an event twice.
HRESULT NativeEventsDispatcher::Advise(NativeEventsSink* sink) {
  if (!sink) return E_POINTER;
  if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) return S_FALSE;
  m_sinks.push_back(sink);
  return S_OK;
}

// Answers S_FALSE for a sink that is not in the list, and so also for null, which Advise refuses.
// The order of the remaining sinks is kept.
HRESULT NativeEventsDispatcher::Unadvise(NativeEventsSink* sink) {
  const auto found = std::find(m_sinks.begin(), m_sinks.end(), sink);
  if (found == m_sinks.end()) return S_FALSE;
  m_sinks.erase(found);
  return S_OK;
}

// The entry is written before the fan-out, so it stands ahead of whatever the sinks record while
// handling the event. The other events keep the same order.
HRESULT NativeEventsDispatcher::OnCommand(const WCHAR* name, std::int32_t start) {
  Journal("OnCommand", Quoted(name) + " " + std::to_string(start));
  FanOut([&](NativeEventsSink& sink) { sink.OnCommand(name, start); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnDocumentBound(IKvDocument* document, std::int32_t isNew) {
  Journal("OnDocumentBound", DocumentText(document) + " " + std::to_string(isNew));
  FanOut([&](NativeEventsSink& sink) { sink.OnDocumentBound(document, isNew); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnDocumentToBeDestroyed(IKvDocument* document) {
  // The entry reads the document's id before any sink runs, so it does not depend on what the
  // sinks do with the document.
  Journal("OnDocumentToBeDestroyed", DocumentText(document));
  FanOut([&](NativeEventsSink& sink) { sink.OnDocumentToBeDestroyed(document); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnDocumentActivated(IKvDocument* document) {
  Journal("OnDocumentActivated", DocumentText(document));
  FanOut([&](NativeEventsSink& sink) { sink.OnDocumentActivated(document); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnBeginSave(IKvDocument* document, const WCHAR* fileName) {
  // For a file name of a.txt the entry is the document's id, a space and "a.txt" with its quotes.
  Journal("OnBeginSave", DocumentText(document) + " " + Quoted(fileName));
  FanOut([&](NativeEventsSink& sink) { sink.OnBeginSave(document, fileName); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnSaveComplete(IKvDocument* document, const WCHAR* fileName) {
  Journal("OnSaveComplete", DocumentText(document) + " " + Quoted(fileName));
  FanOut([&](NativeEventsSink& sink) { sink.OnSaveComplete(document, fileName); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnSelectionChanged(const KvsArray<kvsWorkID>& ids) {
  // The count comes first and the ids follow, each after a space: an empty selection is journaled
  // as 0, two objects as 2 and two ids.
  std::string listed = std::to_string(ids.GetSize());
  for (int i = 0; i < ids.GetSize(); ++i) {
    listed += ' ';
    listed += IdText(ids[i]);
  }
  Journal("OnSelectionChanged", listed);
  FanOut([&](NativeEventsSink& sink) { sink.OnSelectionChanged(ids); });
  return S_OK;
}

// Journals the ids as OnSelectionChanged does, with the point added, and tells the sinks before it
// looks for an answer. The result comes from the test script alone, not from the sinks.
HRESULT NativeEventsDispatcher::OnGroupEdit(const KvsArray<kvsWorkID>& ids, const KvGePoint3d& point) {
  std::string listed = std::to_string(ids.GetSize());
  for (int i = 0; i < ids.GetSize(); ++i) {
    listed += ' ';
    listed += IdText(ids[i]);
  }
  listed += ' ' + kvs::testing::num(point.x) + "," + kvs::testing::num(point.y) + "," + kvs::testing::num(point.z);
  Journal("OnGroupEdit", listed);
  FanOut([&](NativeEventsSink& sink) { sink.OnGroupEdit(ids, point); });
  // The script is asked for an answer only when it holds one; without one, or outside a test, the
  // edit counts as not implemented.
  if (!kvs::testing::active() || kvs::testing::script().empty()) return E_NOTIMPL;
  return static_cast<HRESULT>(kvs::testing::script().take<kvs::testing::KvxAnswer>().answer);
}

// The placeholders are journaled under their numbers and passed on like the others.
#define KVS_DISPATCHER_PLACEHOLDER(n)                                 \
  HRESULT NativeEventsDispatcher::_slot##n() {                        \
    Journal("_slot" #n);                                              \
    FanOut([](NativeEventsSink& sink) { sink._slot##n(); });           \
    return S_OK;                                                      \
  }
// Expands to _slot4, which journals "_slot4" and calls _slot4 on each sink. The number is pasted
// into the method name, so both the dispatcher and the sink class must declare that slot.
KVS_DISPATCHER_PLACEHOLDER(4)
KVS_DISPATCHER_PLACEHOLDER(8)
KVS_DISPATCHER_PLACEHOLDER(9)
KVS_DISPATCHER_PLACEHOLDER(10)
KVS_DISPATCHER_PLACEHOLDER(11)
#undef KVS_DISPATCHER_PLACEHOLDER

HRESULT NativeEventsDispatcher::OnUndo() {
  Journal("OnUndo");
  FanOut([](NativeEventsSink& sink) { sink.OnUndo(); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnRedo() {
  Journal("OnRedo");
  FanOut([](NativeEventsSink& sink) { sink.OnRedo(); });
  return S_OK;
}

// The path is both input and output, but only a scripted answer can change it for the caller; what
// the sinks write into theirs is dropped.
HRESULT NativeEventsDispatcher::ResolveMissingFile(KvsStringW& path) {
  Journal("ResolveMissingFile", Quoted(path.GetString()));
  const KvsStringW given = path;
  FanOut([&](NativeEventsSink& sink) {
    // Each sink gets a fresh copy of the original path, so none sees another's change.
    KvsStringW copy = given;
    sink.ResolveMissingFile(copy);
  });
  // An answer is scripted only when the test queued one; otherwise the platform supplies nothing.
  if (!kvs::testing::active() || kvs::testing::script().empty()) return S_FALSE;
  const auto answer = kvs::testing::script().take<kvs::testing::KvxAnswer>();
  const HRESULT result = static_cast<HRESULT>(answer.answer);
  // Only S_OK itself replaces the path. A scripted S_FALSE is also a success code, yet it leaves
  // the path as given.
  if (result == S_OK) path = answer.text.c_str();
  return result;
}

HRESULT NativeEventsDispatcher::OnDocumentDestroyed(const WCHAR* fileName) {
  Journal("OnDocumentDestroyed", Quoted(fileName));
  FanOut([&](NativeEventsSink& sink) { sink.OnDocumentDestroyed(fileName); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnLayoutToBeRemoved(IKvDocument* document) {
  Journal("OnLayoutToBeRemoved", DocumentText(document));
  FanOut([&](NativeEventsSink& sink) { sink.OnLayoutToBeRemoved(document); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnEvent(std::int32_t code, void* database, IKvDocument* document) {
  // The database pointer is journaled only as db or null, since an address would differ from run
  // to run. Code 7 with neither database nor document gives "7 null null".
  Journal("OnEvent", std::to_string(code) + " " + (database ? "db" : "null") + " " + DocumentText(document));
  FanOut([&](NativeEventsSink& sink) { sink.OnEvent(code, database, document); });
  return S_OK;
}

HRESULT NativeEventsDispatcher::OnQuit(std::int32_t code) {
  Journal("OnQuit", std::to_string(code));
  FanOut([&](NativeEventsSink& sink) { sink.OnQuit(code); });
  return S_OK;
}

extern "C" NativeEventsDispatcher* GetNativeEventsDispatcher() {
  // The dispatcher is fetched before the answer is read, so it exists and can register its reset
  // even when a test has it reported as missing. Callers must be ready for null.
  NativeEventsDispatcher& dispatcher = Dispatcher();
  return kvs::testing::kvxctl::dispatcherAnswers().missing ? nullptr : &dispatcher;
}

// Only journals the call: nothing is written to the document and no sink is told.
extern "C" HRESULT KvWriteDocumentVersion(IKvDocument* document) {
  Journal("KvWriteDocumentVersion", DocumentText(document));
  return S_OK;
}

namespace kvs::testing::kvxctl {

DispatcherAnswers& dispatcherAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<DispatcherAnswers>("kvxctl.dispatcherAnswers");
}

}  // namespace kvs::testing::kvxctl
