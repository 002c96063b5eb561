// Test control of the documents: silent open and close, windows, queues and the manager's presence.
#include <Host/Testing/HostTesting.h>

#include "docs/DocumentList.h"
#include "module/HostReset.h"

namespace kvs::testing::host {

using kvs::standin::host::DocumentList;
using kvs::standin::host::EnsureReset;

AcApDocument* openDocument(std::u16string fileName) {
  EnsureReset();
  return DocumentList::Instance().Open(std::move(fileName));
}

void closeDocument(AcApDocument* document) {
  EnsureReset();
  DocumentList::Instance().Close(document);
}

AcDbDatabase* takeDocumentDatabase(AcApDocument* document) {
  EnsureReset();
  return DocumentList::Instance().TakeDatabase(document);
}

HWND documentWindow(const AcApDocument* document) {
  return document ? DocumentList::WindowOf(*document) : nullptr;
}

std::vector<std::u16string> queuedLines(const AcApDocument* document) {
  return document ? DocumentList::QueuedLines(*document) : std::vector<std::u16string>{};
}

void removeDocumentManager() {
  EnsureReset();
  DocumentList::Instance().RemoveManager();
}

}  // namespace kvs::testing::host
