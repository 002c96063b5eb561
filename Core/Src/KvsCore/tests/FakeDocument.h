// A strict document for the document interface tests: it answers the few pure slots a test configures
// (file path, isSub, current space, close without saving) and fails the test on any other.
#pragma once

#include <IKvDocuments.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::core {

class FakeDocument : public IKvDocument {
 public:
  // Slot 1's answer.
  KvsStringW path = u"C:\\drawings\\plan.dwg";
  HRESULT pathAnswer = S_OK;
  // Slot 5's answer.
  bool sub = false;
  // Slot 17's answer (may be null).
  IKvDocument* space = nullptr;
  // Slot 16's answer.
  HRESULT closeAnswer = S_FALSE;
  // The configured slots that were called, in order, with their flag where they take one.
  std::vector<std::string> calls;

  HRESULT getFilePath(KvsStringW& out) override {
    calls.push_back("getFilePath");
    out = path;
    return pathAnswer;
  }
  bool isSub() override {
    calls.push_back("isSub");
    return sub;
  }
  HRESULT getCurrentSpace(IKvDocumentPtr& out) override {
    calls.push_back("getCurrentSpace");
    out = space;
    return space ? S_OK : S_FALSE;
  }
  HRESULT CloseWithoutSaving(bool flag) override {
    calls.push_back(flag ? "CloseWithoutSaving(true)" : "CloseWithoutSaving(false)");
    return closeAnswer;
  }

  HRESULT getName(KvsStringW&) override { return Unexpected("getName"); }
  IKvDocumentPtr GetParentDocument() override {
    Unexpected("GetParentDocument");
    return IKvDocumentPtr();
  }
  kvsWorkID getKey() override {
    Unexpected("getKey");
    return kvsWorkID();
  }
  bool IsLayoutSpace() override { return Unexpected("IsLayoutSpace") == S_OK; }
  bool ownsDatabase() override { return Unexpected("ownsDatabase") == S_OK; }
  HRESULT getObjByFilter(KvsArray<kvsWorkID>&, KvsObjectFilter&, void*) override {
    return Unexpected("getObjByFilter");
  }
  HRESULT Activate() override { return Unexpected("Activate"); }
  HRESULT Save(const WCHAR*) override { return Unexpected("Save"); }
  HRESULT CreateSheetDocument(IKvDocumentPtr*, const WCHAR*) override { return Unexpected("CreateSheetDocument"); }
  HRESULT createBlock(IKvDocumentPtr*, const WCHAR*, bool) override { return Unexpected("createBlock"); }
  HRESULT getSubDocumentIds(KvsArray<kvsWorkID>&, bool) override { return Unexpected("getSubDocumentIds"); }
  HRESULT getSubDocuments(KvsArray<IKvDocumentPtr>&, bool) override { return Unexpected("getSubDocuments"); }
  HRESULT getBlockId(kvsWorkID&, const WCHAR*, IKvDocument*) override { return Unexpected("getBlockId"); }
  HRESULT writeData(const WCHAR*, const void*, DWORD) override { return Unexpected("writeData"); }
  HRESULT writeCustomData(const WCHAR*, IKvsStream*, bool) override { return Unexpected("writeCustomData"); }
  HRESULT readData(const WCHAR*, KvsArray<BYTE>&) override { return Unexpected("readData"); }
  HRESULT readCustomData(const WCHAR*, IKvsStream*, bool) override { return Unexpected("readCustomData"); }
  HRESULT getCustomDataNames(KvsArray<KvsStringW>&, bool) override { return Unexpected("getCustomDataNames"); }
  bool CheckLayerWritable(const WCHAR*) override { return Unexpected("CheckLayerWritable") == S_OK; }
  HRESULT CreateView(IKvsNativeViewPtr&) override { return Unexpected("CreateView"); }
  HRESULT AddObjectToDocument(IKvObject*) override { return Unexpected("AddObjectToDocument"); }

 private:
  static HRESULT Unexpected(const char* slot) {
    ADD_FAILURE() << "unexpected call of " << slot;
    return E_UNEXPECTED;
  }
};

}  // namespace kvs::testing::core
