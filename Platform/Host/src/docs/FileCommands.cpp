// The command line's file commands: SAVEAS, CLOSE, OPEN and QUIT over the document manager's orders.
#include <Host/AcAp.h>

#include "docs/DocumentList.h"
#include "editor/CommandStack.h"
#include "editor/EditorEvents.h"

#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/Testing/EventTesting.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <string>

namespace kvs::standin::host {

namespace {

constexpr const ACHAR* kGroup = u"HOST_FILE";

// The rest of the command's line as one path: its words joined by single spaces, one pair of
// surrounding double quotes dropped. Empty when the line gave none.
std::u16string PathInput() {
  std::u16string path, word;
  while (CommandStack::Instance().TakeInput(word)) {
    if (!path.empty()) path += u' ';
    path += word;
  }
  if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"') path = path.substr(1, path.size() - 2);
  return path;
}

AcApDocument* CurrentOrSay(const char16_t* command) {
  AcApDocument* document = DocumentList::Instance().Current();
  if (!document || !document->database()) acutPrintf(u"%s: no drawing is open.\n", command);
  return document && document->database() ? document : nullptr;
}

void SaveAs() {
  const std::u16string path = PathInput();
  if (path.empty()) {
    acutPrintf(u"SAVEAS: a file name is needed.\n");
    return;
  }
  AcApDocument* document = CurrentOrSay(u"SAVEAS");
  if (!document) return;
  const Acad::ErrorStatus status = document->database()->saveAs(path.c_str());
  if (status == Acad::eOk)
    acutPrintf(u"Saved %s as \"%s\".\n", document->fileName(), path.c_str());
  else
    acutPrintf(u"SAVEAS: cannot save \"%s\" (status %d).\n", path.c_str(), static_cast<int>(status));
}

void Close() {
  AcApDocument* document = CurrentOrSay(u"CLOSE");
  if (!document) return;
  const std::u16string name = document->fileName();
  const Acad::ErrorStatus status = acDocManager->appContextCloseDocument(document);
  if (status == Acad::eOk)
    acutPrintf(u"Closed %s.\n", name.c_str());
  else
    acutPrintf(u"CLOSE: cannot close %s (status %d).\n", name.c_str(), static_cast<int>(status));
}

void Open() {
  const std::u16string path = PathInput();
  if (path.empty()) {
    acutPrintf(u"OPEN: a file name is needed.\n");
    return;
  }
  const Acad::ErrorStatus status = acDocManager->appContextOpenDocument(path.c_str());
  if (status == Acad::eOk)
    acutPrintf(u"Opened \"%s\".\n", path.c_str());
  else
    acutPrintf(u"OPEN: cannot open \"%s\" (status %d).\n", path.c_str(), static_cast<int>(status));
}

void FireQuit(const char* event, void (AcEditorReactor::*member)()) {
  EditorEvents::Fire(event, "", [&](AcEditorReactor& r) { (r.*member)(); });
}

// Closes every drawing through the close sequence; the program goes on (the host run ends at its script's
// end). A scripted QuitAnswer refuses the quit.
void Quit() {
  FireQuit("beginQuit", &AcEditorReactor::beginQuit);
  kvs::testing::Script& script = kvs::testing::script();
  if (kvs::testing::active() && !script.empty() && script.take<kvs::testing::host::QuitAnswer>().abort) {
    FireQuit("quitAborted", &AcEditorReactor::quitAborted);
    acutPrintf(u"QUIT: aborted.\n");
    return;
  }
  FireQuit("quitWillStart", &AcEditorReactor::quitWillStart);
  int closed = 0;
  DocumentList& list = DocumentList::Instance();
  while (list.Count() > 0) {
    AcApDocument* document = list.Documents().front();
    if (acDocManager->appContextCloseDocument(document) != Acad::eOk) break;
    ++closed;
  }
  acutPrintf(u"Quit: %d drawing(s) closed.\n", closed);
}

}  // namespace

void addFileCommands() {
  CommandStack& stack = CommandStack::Instance();
  for (const CommandStack::Group& group : stack.Groups())
    if (group.name == kGroup) return;
  // SAVEAS holds the drawing's lock while it writes; CLOSE, OPEN and QUIT change the documents themselves.
  stack.Add(kGroup, u"SAVEAS", nullptr, ACRX_CMD_MODAL, &SaveAs, nullptr, -1, nullptr, nullptr);
  stack.Add(kGroup, u"CLOSE", nullptr, ACRX_CMD_SESSION, &Close, nullptr, -1, nullptr, nullptr);
  stack.Add(kGroup, u"OPEN", nullptr, ACRX_CMD_SESSION, &Open, nullptr, -1, nullptr, nullptr);
  stack.Add(kGroup, u"QUIT", nullptr, ACRX_CMD_SESSION, &Quit, nullptr, -1, nullptr, nullptr);
}

}  // namespace kvs::standin::host
