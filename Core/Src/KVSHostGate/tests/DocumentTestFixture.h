// Documents test fixture: the gate host fixture with the documents manager emptied around each test, and
// helpers that read a document's stored identity and name scratch files.
#pragma once

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "GateHostFixture.h"
#include "KVSHostGate/ModuleState.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

#include <KvTyp/KvTypStream.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kvs::testing::gate {

class DocumentTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    // The link map outlives the test: links of records whose ids a later database may reuse must go.
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }
  // No override and no known database, so no document outlives the test.
  static void Forget() {
    gKvDocManager.SetCurrentDocument(nullptr);
    gKvDocManager.DropAllDocuments();
  }

  // The implementing document (null for none).
  static CKvDocument* Impl(IKvDocument* document) { return AsDocument(document); }

  // The work id stored in the drawing of a top document; null when none can be read.
  static kvsWorkID StoredId(IKvDocument* document) {
    KvsStreamPtr stream;
    kvsWorkID id;
    if (FAILED(kvsCreateStream(stream)) || document->readCustomData(u"KVS_DOCUMENT_ID", stream, true) != S_OK)
      return id;
    stream->readWorkID(id, 0);
    return id;
  }

  // A path in the test's scratch folder.
  static std::u16string Path(const char* name) {
    const std::u16string path = (kvs::testing::scratch() / name).u16string();
    return path;
  }
};

// The documents fixture with the gate's strings loaded under a module instance of the test's own and the
// drawing's top document made.
class TopDocumentTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kModule;
    kvs::gate::RegisterGateResources(kModule);
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(m_top);
  }
  void TearDown() override {
    m_top.Release();
    kvs::gate::UnregisterGateResources(kModule);
    TheModuleState().instance = m_previousInstance;
    DocumentTest::TearDown();
  }

  const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x5EE7});
  HINSTANCE m_previousInstance = nullptr;
  IKvDocumentPtr m_top;
};

}  // namespace kvs::testing::gate
