// Documents test fixture: the gate host fixture with the documents manager emptied around each test, and
// helpers that read a document's stored identity and name scratch files.
#pragma once

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "GateHostFixture.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTypStream.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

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

}  // namespace kvs::testing::gate
