// Opening, creating, closing and activating documents with their editor and document events.
#include "docs/DocumentCommands.h"

#include "db/DatabaseRegistry.h"
#include "db/HeaderVariables.h"
#include "db/ObjectAccess.h"
#include "docs/DocumentList.h"
#include "editor/CommandStack.h"
#include "editor/EditorEvents.h"

#include <Host/AcDb.h>
#include <Host/AcRxApp.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

namespace kvs::standin::host {

namespace {

std::string DbName(const AcDbDatabase* database) { return DatabaseRegistry::Instance().Name(database); }

std::string Utf8(const char16_t* text) { return kvs::testing::text(text ? text : u""); }

// An order run by the command line's command of the same name (FileCommands.cpp): the command stack
// fires that command's start and end, so the order fires none of its own.
bool RunByItsCommand(const char16_t* command) {
  return CompareNoCase(CommandStack::Instance().ActiveName(), command) == 0;
}

void WillStart(const char16_t* command) {
  if (RunByItsCommand(command)) return;
  EditorEvents::FireCommand("commandWillStart", &AcEditorReactor::commandWillStart, command);
}
void Ended(const char16_t* command) {
  if (RunByItsCommand(command)) return;
  EditorEvents::FireCommand("commandEnded", &AcEditorReactor::commandEnded, command);
}
void Failed(const char16_t* command) {
  if (RunByItsCommand(command)) return;
  EditorEvents::FireCommand("commandFailed", &AcEditorReactor::commandFailed, command);
}

void FireDocument(const char* event, AcApDocument* document, void (AcApDocManagerReactor::*member)(AcApDocument*)) {
  DocumentList::Instance().Fire(event, DocumentList::Name(document),
                                [&](AcApDocManagerReactor& r) { (r.*member)(document); });
}

// Makes the document active and current (the working database switched only when it changes), then tells
// the document reactors.
void Activated(AcApDocument* document) {
  DocumentList& list = DocumentList::Instance();
  list.SetActive(document);
  if (list.Current() != document || acdbHostApplicationServices()->workingDatabase() != document->database())
    list.SetCurrent(document);
  FireDocument("documentActivated", document, &AcApDocManagerReactor::documentActivated);
}

// The loaded applications hear of the new drawing with its database working for the message (it is
// current already, so nothing switches unless a reactor changed the working database meanwhile; then it
// is put back afterwards).
void SendLoadDwg(AcApDocument* document) {
  if (kvs::standin::host::loadedApplications().empty() || !DocumentList::Instance().IsOpen(document)) return;
  AcDbHostApplicationServices* services = acdbHostApplicationServices();
  AcDbDatabase* previous = services->workingDatabase();
  if (previous != document->database()) services->setWorkingDatabase(document->database());
  kvs::standin::host::sendLoadDwgMessage();
  if (previous != document->database() && (!previous || DatabaseRegistry::Instance().IsLive(previous)))
    services->setWorkingDatabase(previous);
}

}  // namespace

AcApDocument* DocumentCommands::Build(const char16_t* command, const std::u16string& documentName,
                                      const ACHAR* readPath, Acad::ErrorStatus& status) {
  DocumentList& list = DocumentList::Instance();
  WillStart(command);
  AcApDocument* document = list.List(nullptr, documentName);
  AcDbDatabase* database = nullptr;
  {
    ConstructedHold held;  // announced below, once the document holds it
    database = new AcDbDatabase(readPath == nullptr, true);
  }
  if (!database) {  // the host heap failed
    list.Unlist(document, false);
    list.Destroy(document);
    Failed(command);
    status = Acad::eOutOfMemory;
    return nullptr;
  }
  list.SetDatabase(*document, database);
  DatabaseConstructed(database);

  // A new drawing from the default drawing reports its own name in the file events and reads nothing.
  const std::u16string eventPath = readPath ? std::u16string(readPath) : std::u16string(document->fileName());
  const std::string path = Utf8(eventPath.c_str());
  EditorEvents::Fire("beginDwgOpen", path, [&](AcEditorReactor& r) { r.beginDwgOpen(eventPath.c_str()); });
  if (readPath) {
    DocumentList::HoldOpeningLock(*document, true);
    status = database->readDwgFile(readPath);
    DocumentList::HoldOpeningLock(*document, false);
  }
  if (status != Acad::eOk) {
    DatabaseToBeDestroyed(database);
    list.Unlist(document, false);
    list.Destroy(document);
    Failed(command);
    return nullptr;
  }
  EditorEvents::Fire("endDwgOpen", path + " " + DbName(database),
                     [&](AcEditorReactor& r) { r.endDwgOpen(eventPath.c_str(), database); });
  EditorEvents::Fire("dwgFileOpened", DbName(database) + " " + path,
                     [&](AcEditorReactor& r) { r.dwgFileOpened(database, eventPath.c_str()); });
  return document;
}

// The new document is current while documentCreated runs (readers ask its DWGTITLED then); afterwards it
// is activated, or, with activation disabled, the previous current document comes back.
void DocumentCommands::Finish(const char16_t* command, AcApDocument* document) {
  DocumentList& list = DocumentList::Instance();
  AcApDocument* previous = list.Current();
  list.SetCurrent(document);
  FireDocument("documentCreated", document, &AcApDocManagerReactor::documentCreated);
  SendLoadDwg(document);
  if (list.ActivationEnabled() && list.IsOpen(document)) {
    Activated(document);
  } else if (list.IsOpen(document) && list.Current() == document) {
    list.SetCurrent(list.IsOpen(previous) ? previous : nullptr);
  }
  Ended(command);
}

// A document just made or opened has no unsaved changes, whatever the applications wrote into its drawing
// while it was set up (documentCreated, their load message): the user changed nothing yet.
void DocumentCommands::StartsUnchanged(AcApDocument* document) {
  if (DocumentList::Instance().IsOpen(document) && document->database())
    ObjectAccess::Table(*document->database()).SetChanged(false);
}

Acad::ErrorStatus DocumentCommands::Open(const ACHAR* fileName) {
  Acad::ErrorStatus status = Acad::eOk;
  AcApDocument* document = Build(u"OPEN", fileName, fileName, status);
  if (!document) return status;
  HeaderVariables::Of(document->database()).SetTitled(true);
  Finish(u"OPEN", document);
  StartsUnchanged(document);
  return Acad::eOk;
}

Acad::ErrorStatus DocumentCommands::New(const ACHAR* templateName) {
  const bool fromTemplate = templateName && *templateName;
  Acad::ErrorStatus status = Acad::eOk;
  AcApDocument* document = Build(u"NEW", {}, fromTemplate ? templateName : nullptr, status);
  if (!document) return status;
  HeaderVariables::Of(document->database()).SetTitled(false);
  Finish(u"NEW", document);
  StartsUnchanged(document);
  return Acad::eOk;
}

Acad::ErrorStatus DocumentCommands::Close(AcApDocument* document) {
  DocumentList& list = DocumentList::Instance();
  if (!list.IsOpen(document)) return Acad::eInvalidInput;
  WillStart(u"CLOSE");
  if (!list.IsOpen(document)) return Acad::eInvalidInput;  // a reactor closed it meanwhile
  FireDocument("documentToBeDestroyed", document, &AcApDocManagerReactor::documentToBeDestroyed);
  const std::u16string fileName = document->fileName();
  AcDbDatabase* database = document->database();
  if (database) DatabaseToBeDestroyed(database);
  list.Unlist(document, false);
  list.Destroy(document);
  list.Fire("documentDestroyed", kvs::testing::text(fileName),
            [&](AcApDocManagerReactor& r) { r.documentDestroyed(fileName.c_str()); });
  Ended(u"CLOSE");

  if (list.Current() || list.Count() == 0) return Acad::eOk;
  AcApDocument* successor = list.Documents().front();
  if (list.ActivationEnabled())
    Activated(successor);
  else
    list.SetCurrent(successor);
  return Acad::eOk;
}

Acad::ErrorStatus DocumentCommands::Activate(AcApDocument* document) {
  DocumentList& list = DocumentList::Instance();
  if (!list.IsOpen(document)) return Acad::eInvalidInput;
  if (!list.ActivationEnabled()) return Acad::eNotApplicable;
  if (list.Active() == document && list.Current() == document) return Acad::eOk;
  FireDocument("documentToBeActivated", document, &AcApDocManagerReactor::documentToBeActivated);
  if (!list.IsOpen(document)) return Acad::eInvalidInput;  // a reactor closed it meanwhile
  list.SetActive(document);
  MakeCurrent(document);
  FireDocument("documentActivated", document, &AcApDocManagerReactor::documentActivated);
  return Acad::eOk;
}

void DocumentCommands::MakeCurrent(AcApDocument* document) {
  DocumentList& list = DocumentList::Instance();
  const bool changes = list.Current() != document;
  list.SetCurrent(document);
  if (changes) FireDocument("documentBecameCurrent", document, &AcApDocManagerReactor::documentBecameCurrent);
}

}  // namespace kvs::standin::host
