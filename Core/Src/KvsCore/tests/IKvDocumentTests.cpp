// The document interface: its default bodies (the control library's three among them), its query
// chain through the property source, the no-full-path test and its lifetime.
#include <IKvDocuments.h>

#include <KT/Testing/KtTesting.h>
#include <KvGe/kvsBoundBlock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeDocument.h"
#include "MonitorWindow.h"
#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::FakeDocument;
using kvs::testing::core::Filled;
using kvs::testing::core::Flag;
using kvs::testing::core::HeldRef;
using kvs::testing::core::Hr;
using kvs::testing::core::MonitorWindow;
using kvs::testing::core::Point;
using kvs::testing::core::Ptr;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;

// The monitor line of a logged default.
#define LINE(method) "Method IKvDocument::" method " is not implemented"

using ObjectHolder = MComQIPtr<IKvObject, &IID_IKvObject>;

// Calls a slot with a holder of another object and tells what the holder and that object's count
// were left at.
template <class Call>
std::string EmptiedHolder(Call call) {
  HeldRef<FakeDocument> other;
  const LONG before = other->GetKtRefCount();
  ObjectHolder holder(static_cast<IKvObject*>(other.get()));
  const HRESULT hr = call(holder);
  const bool released = other->GetKtRefCount() == before;
  return Hr(hr) + " " + Ptr(holder.p) + (released ? ", released" : ", still held");
}

TEST(IKvDocument, DefaultBodiesAnswerAsTheirTableSays) {
  HeldRef<FakeDocument> doc;
  const std::string e_notimpl = Hr(E_NOTIMPL);
  const std::string e_fail = Hr(E_FAIL);
  const std::string s_false = Hr(S_FALSE);
  const std::string zero = Hr(0);
  const std::vector<SlotRow> rows = {
      {2, [&] { return Hr(doc->setXrefPath(u"C:\\refs\\site.dwg")); }, e_notimpl},
      {6, [&] { return Flag(doc->hasNoFullPath()); }, "false"},
      {9, [&] { return Flag(doc->_slot9()); }, "false"},
      {10, [&] { return Flag(doc->isModel()); }, "false"},
      {11, [&] { return std::to_string(doc->GetKindFlags()); }, "8"},
      {15,
       [&] {
         doc->calls.clear();
         doc->closeAnswer = 0x00ABCDEF;
         const HRESULT saved = doc->Close(true);
         doc->closeAnswer = E_ACCESSDENIED;
         const HRESULT unsaved = doc->Close(false);
         return Hr(saved) + " " + Hr(unsaved) + " " + doc->calls[0] + " " + doc->calls[1];
       },
       "0x00ABCDEF 0x80070005 CloseWithoutSaving(true) CloseWithoutSaving(false)"},
      {19, [&] { return Hr(doc->deleteSheet(nullptr)); }, e_notimpl},
      {20, [&] { return Ptr(doc->createSubDocument(u"Detail").p); }, "null", LINE("createSubDocument")},
      {25, [&] { return Hr(doc->eraseSubDocument(doc.get())); }, e_notimpl},
      {26,
       [&] {
         KvsArray<IKvDocumentPtr> xrefs;
         return Hr(doc->getXrefDocuments(xrefs));
       },
       e_notimpl},
      {27, [&] { return Hr(doc->repathXrefs(u"C:\\old.dwg", u"C:\\new.dwg")); }, e_notimpl},
      {28,
       [&] {
         kvsWorkID id;
         return Hr(doc->attachXref(u"C:\\refs\\site.dwg", u"SITE", id));
       },
       e_notimpl},
      {29, [&] { return Hr(doc->reloadXref()); }, e_notimpl},
      {30, [&] { return Hr(doc->bindXref(true)); }, e_notimpl},
      {38, [&] { return Hr(doc->_slot38()); }, e_notimpl},
      {39, [&] { return Point(doc->getBlockOrigin()); }, "0,0,0"},
      {40,
       [&] {
         kvsBoundBlock bounds;
         return Hr(doc->getBounds(bounds));
       },
       e_notimpl},
      {42, [&] { return EmptiedHolder([&](ObjectHolder& albums) { return doc->getAlbums(albums); }); },
       s_false + " null, released"},
      {43, [&] { return Hr(doc->setAlbum(doc.get())); }, e_notimpl},
      {44, [&] { return Hr(doc->DisableUndoRecording(true)); }, e_notimpl},
      {45, [&] { return EmptiedHolder([&](ObjectHolder& history) { return doc->get3dHistory(history); }); },
       s_false + " null, released"},
      {46,
       [&] {
         KvGeMatrix3d ucs = Filled();
         const HRESULT hr = doc->GetUCS(ucs);
         return Hr(hr) + " " + Flag(ucs == Filled());
       },
       e_notimpl + " true", LINE("GetUCS")},
      {47, [&] { return Hr(doc->SetUCS(KvGeMatrix3d())); }, e_notimpl, LINE("SetUCS")},
      {48, [&] { return Hr(doc->_slot48()); }, zero},
      {49, [&] { return Hr(doc->CopyDocumentTo(doc.get(), u"PLAN", nullptr)); }, e_fail},
      {50,
       [&] {
         KvsArray<kvsWorkID> ids;
         ids.Add(kvsWorkID());
         const KvGeMatrix3d m = Filled();
         return Hr(doc->CopyObjectsTo(ids, doc.get(), nullptr, &m));
       },
       e_fail},
      {51,
       [&] {
         KvsArray<kvsWorkID> blocks;
         blocks.Add(kvsWorkID());
         blocks.Add(kvsWorkID());
         const HRESULT hr = doc->GetPreviewBlocksOfDocument(blocks);
         return Hr(hr) + " " + std::to_string(blocks.GetSize());
       },
       s_false + " 0"},
      {52, [&] { return Ptr(doc->params()); }, "null", LINE("params()")},
      {53, [&] { return Hr(doc->_slot53()); }, zero},
      {54, [&] { return Hr(doc->_slot54()); }, zero},
      {55, [&] { return Hr(doc->_slot55()); }, zero},
      {56, [&] { return Hr(doc->_slot56()); }, e_notimpl},
      {57,
       [&] {
         KvsStringW text = u"kept?";
         const HRESULT hr = doc->_slot57(3, text);
         return Hr(hr) + " [" + std::to_string(text.GetLength()) + "]";
       },
       s_false + " [0]"},
  };
  RunSlotTable(rows);
}

TEST(IKvDocument, NoFullPathWhenThePathFailsOrHasNoFolder) {
  MonitorWindow monitor;
  HeldRef<FakeDocument> doc;
  struct Case {
    const char16_t* path;
    HRESULT answer;
    bool expected;
  } cases[] = {
      {u"C:\\a\\b.dwg", S_OK, false},
      {u"b.dwg", S_OK, true},
      {u"", S_OK, true},
      {u"/home/plans/b.dwg", S_OK, false},  // a path of this machine
      {u"C:\\a\\b.dwg", E_FAIL, true},      // a failing slot 1 decides whatever it wrote
      {u"C:\\a\\b.dwg", S_FALSE, false},    // a success code other than S_OK still counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.path) + " " + Hr(c.answer));
    doc->path = c.path;
    doc->pathAnswer = c.answer;
    doc->calls.clear();
    EXPECT_EQ(doc->hasNoFullPath(), c.expected);
    EXPECT_EQ(doc->calls, std::vector<std::string>{"getFilePath"});
  }
  EXPECT_TRUE(monitor.records().empty());
}

TEST(IKvDocument, AnswersItsOwnIdThenPassesQueriesToThePropertySource) {
  HeldRef<FakeDocument> doc;
  IKvDocument* const part = doc.get();
  IKvPropertySource* const source = doc.get();
  IKvObject* const shared = doc.get();
  IUnknown* const unknown = doc.get();
  kvs::testing::core::RunQueryTable(doc.get(), {
      {"own id", IID_IKvDocument, part},
      {"the property source, through the chain", IID_IKvPropertySource, source},
      {"IKvObject", IID_IKvObject, shared},
      {"IUnknown", IID_IUnknown, unknown},
      {"the documents manager", IID_IKvDocumentsManager, nullptr},
      {"the implementing class's id, which only that class answers", IID_IKvDocument2, nullptr},
      {"the auto-free interface", IID_IKvAutoFree, nullptr},
  });

  EXPECT_EQ(part->QueryInterface(IID_IKvDocument, nullptr), E_POINTER);
  EXPECT_EQ(*shared->getTypeID(), IID_IKvDocument);
  EXPECT_EQ(doc->GetInterfaceCount(), 2) << "the property source's entry and the document's";
}

TEST(IKvDocument, LastReleaseFreesTheDocumentThroughThePlatformAllocator) {
  auto documentBlocks = [] { return kvs::testing::core::CountObjectBlocks(sizeof(FakeDocument)); };
  const auto before = documentBlocks();
  IKvDocument* doc = new FakeDocument;
  doc->AddRef();
  EXPECT_EQ(documentBlocks(), before + 1);
  doc->Release();
  EXPECT_EQ(documentBlocks(), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace

// The next file of a compile batch may define its own.
#undef LINE
