// The tab manager's document-manager reactor: the tool windows learn which platform document is active
// and are disabled while no drawing is open.
#pragma once

#include <Host/AcAp.h>
#include <KVSTypes.h>

class AcApTabManagerReactor : public AcApDocManagerReactor {
 public:
  // Enables the tool windows.
  void documentCreated(AcApDocument* document) override;
  void documentToBeDestroyed(AcApDocument* document) override;
  // With the last platform document gone: disables the tool windows and notifies them (2, null).
  void documentDestroyed(const ACHAR* fileName) override;
  // Notifies 2 with the previous platform document, then 1 with the document's, when it changed.
  void documentActivated(AcApDocument* document) override;

  // Joins (leaves) the host's document manager; nothing when it is there already (not there).
  void Add();
  void Remove();

  const kvsWorkID& LastDocumentId() const { return m_lastId; }

 private:
  bool m_added = false;
  kvsWorkID m_lastId;  // the platform document that was active last; null at start
};

// The one reactor, built and destroyed with the tab manager.
extern AcApTabManagerReactor& gTabReactor;
