// The document manager's operations that fire events: open, new, close and activation.
#pragma once

#include <Host/AcAp.h>

namespace kvs::standin::host {

// Implementation notes: editor events go through EditorEvents, document events through DocumentList's
// reactors; both journal to "host.events" first. Editor event texts: "commandWillStart OPEN",
// "databaseConstructed db<n>", "beginDwgOpen <path>", "endDwgOpen <path> db<n>", "dwgFileOpened db<n>
// <path>", "databaseToBeDestroyed db<n>". A database the manager deletes gets databaseToBeDestroyed
// while its document is still listed, also when its drawing did not read. Run by the command line's
// command of the same name (FileCommands.cpp), an order leaves its command events to the command stack.
class DocumentCommands {
 public:
  static Acad::ErrorStatus Open(const ACHAR* fileName);
  static Acad::ErrorStatus New(const ACHAR* templateName);
  static Acad::ErrorStatus Close(AcApDocument* document);
  // documentToBeActivated, the switch (documentBecameCurrent when the current document changes),
  // documentActivated; nothing when the document is active and current already.
  static Acad::ErrorStatus Activate(AcApDocument* document);
  // Makes the document current; documentBecameCurrent when that changes the current document.
  static void MakeCurrent(AcApDocument* document);

 private:
  // Lists a document, makes and announces its database, and reads the file into it (when a path is
  // given; the file events carry the new drawing's name otherwise): the shared middle of open and new. Null, with the status, when the drawing could not be made or read.
  static AcApDocument* Build(const char16_t* command, const std::u16string& documentName,
                             const ACHAR* readPath, Acad::ErrorStatus& status);
  // The new document made current, documentCreated, then activation (when enabled; else the previous
  // current document back), then commandEnded.
  static void Finish(const char16_t* command, AcApDocument* document);
  // Clears the drawing's unsaved state (DBMOD) once the document is set up, when it is still open.
  static void StartsUnchanged(AcApDocument* document);
};

}  // namespace kvs::standin::host
