// The documents manager interface: its two default bodies (the current-space document above all), its
// query chain and its lifetime.
#include <IKvDocuments.h>

#include <KT/Testing/KtTesting.h>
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
using kvs::testing::core::HeldRef;
using kvs::testing::core::Hr;
using kvs::testing::core::MonitorWindow;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;

// A strict manager: slot 0 answers the configured working document; any other pure slot fails the
// test.
class FakeManager : public IKvDocumentsManager {
 public:
  IKvDocument* working = nullptr;
  int workingCalls = 0;

  IKvDocumentPtr GetWorkingDocument() override {
    ++workingCalls;
    return IKvDocumentPtr(working);
  }

  HRESULT SetCurrentDocument(IKvDocument*) override { return Unexpected("SetCurrentDocument"); }
  IKvDocumentPtr GetCurrentDocument() override { return UnexpectedDocument("GetCurrentDocument"); }
  IKvDocumentPtr GetDocumentByFileName(const WCHAR*) override { return UnexpectedDocument("GetDocumentByFileName"); }
  IKvDocumentPtr GetDocumentById(const kvsWorkID&) override { return UnexpectedDocument("GetDocumentById"); }
  HRESULT GetDocuments(KvsArray<IKvDocumentPtr>&) override { return Unexpected("GetDocuments"); }
  HRESULT OpenDocument(IKvDocumentPtr&, const WCHAR*, bool, bool) override { return Unexpected("OpenDocument"); }
  HRESULT NewDocument(IKvDocumentPtr&) override { return Unexpected("NewDocument"); }
  HRESULT NewHostDrawing(IKvDocumentPtr&, const WCHAR*, bool) override { return Unexpected("NewHostDrawing"); }

 private:
  static HRESULT Unexpected(const char* slot) {
    ADD_FAILURE() << "unexpected call of " << slot;
    return E_UNEXPECTED;
  }
  static IKvDocumentPtr UnexpectedDocument(const char* slot) {
    Unexpected(slot);
    return IKvDocumentPtr();
  }
};

TEST(IKvDocumentsManager, DefaultBodiesAnswerAsTheirTableSays) {
  HeldRef<FakeManager> manager;
  const std::vector<SlotRow> rows = {
      {1, [&] { return std::string(manager->GetCurrentSpaceDocument().p ? "set" : "null"); }, "null"},
      {7,
       [&] {
         KvsStringW path = u"C:\\plans\\start.dwg";
         const HRESULT hr = manager->DrawingFileDialog(path, nullptr);
         return Hr(hr) + " " + kvs::standin::ToUtf8(path.GetString());
       },
       Hr(E_NOTIMPL) + " C:\\plans\\start.dwg"},
  };
  RunSlotTable(rows);
}

// Slot 1: the working document itself when it is empty or a sub-document, else its current space.
TEST(IKvDocumentsManager, CurrentSpaceDocumentFollowsTheWorkingDocument) {
  MonitorWindow monitor;
  HeldRef<FakeManager> manager;
  HeldRef<FakeDocument> top;
  HeldRef<FakeDocument> model;
  model->sub = true;
  top->space = model.get();

  struct Case {
    const char* name;
    IKvDocument* working;
    bool topHasSpace;
    IKvDocument* expected;
    std::vector<std::string> topCalls;
  } cases[] = {
      {"no working document: nothing else is asked", nullptr, true, nullptr, {}},
      {"a sub-document is its own space", model.get(), true, model.get(), {}},
      {"a top document gives its current space", top.get(), true, model.get(), {"isSub", "getCurrentSpace"}},
      {"a top document without a current space", top.get(), false, nullptr, {"isSub", "getCurrentSpace"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->working = c.working;
    manager->workingCalls = 0;
    top->space = c.topHasSpace ? model.get() : nullptr;
    top->calls.clear();
    model->calls.clear();
    const LONG topRefs = top->GetKtRefCount();
    const LONG modelRefs = model->GetKtRefCount();
    {
      const IKvDocumentPtr space = manager->GetCurrentSpaceDocument();
      EXPECT_EQ(space.p, c.expected);
    }
    EXPECT_EQ(manager->workingCalls, 1);
    EXPECT_EQ(top->calls, c.topCalls);
    if (c.working == model.get()) {
      EXPECT_EQ(model->calls, std::vector<std::string>{"isSub"});
    }
    EXPECT_EQ(top->GetKtRefCount(), topRefs) << "references are balanced";
    EXPECT_EQ(model->GetKtRefCount(), modelRefs) << "references are balanced";
  }
  EXPECT_TRUE(monitor.records().empty());
}

TEST(IKvDocumentsManager, AnswersItsOwnIdThenPassesQueriesToIKvObject) {
  HeldRef<FakeManager> manager;
  IKvDocumentsManager* const part = manager.get();
  IKvObject* const shared = manager.get();
  IUnknown* const unknown = manager.get();
  kvs::testing::core::RunQueryTable(manager.get(), {
      {"own id", IID_IKvDocumentsManager, part},
      {"IKvObject", IID_IKvObject, shared},
      {"IUnknown", IID_IUnknown, unknown},
      {"a document", IID_IKvDocument, nullptr},
      {"the property source", IID_IKvPropertySource, nullptr},
  });

  EXPECT_EQ(part->QueryInterface(IID_IKvDocumentsManager, nullptr), E_POINTER);
  EXPECT_EQ(*shared->getTypeID(), IID_IKvDocumentsManager);
  EXPECT_EQ(manager->GetInterfaceCount(), 1);
}

TEST(IKvDocumentsManager, LastReleaseFreesTheManagerThroughThePlatformAllocator) {
  auto managerBlocks = [] { return kvs::testing::core::CountObjectBlocks(sizeof(FakeManager)); };
  const auto before = managerBlocks();
  IKvDocumentsManager* manager = new FakeManager;
  manager->AddRef();
  EXPECT_EQ(managerBlocks(), before + 1);
  manager->Release();
  EXPECT_EQ(managerBlocks(), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
