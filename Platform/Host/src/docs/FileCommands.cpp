// The command line's file commands: SAVEAS, CLOSE, OPEN and QUIT over the document manager's orders.
#include <Host/AcAp.h>

#include "docs/DocumentList.h"
#include "editor/CommandStack.h"
#include "editor/EditorEvents.h"

#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/FileStatusWords.h>
#include <Host/Testing/EventTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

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

// The words of a file status when reading a drawing and when writing one.
struct FileStatusWords {
  Acad::ErrorStatus status;
  const char16_t* reading;
  const char16_t* saving;
};
constexpr FileStatusWords kFileStatusWords[] = {
    {Acad::eFileAccessErr, u"not found or not a regular file", u"cannot be written there"},
    {Acad::eNotADrawingFile, u"not a drawing", u"not a drawing"},
    {Acad::eBadDrawingVersion, u"unsupported format", u"unsupported format"},
    {Acad::eDamagedDrawing, u"damaged or too large", u"damaged or too large"},
    {Acad::eInvalidInput, u"not a usable file name", u"not a usable file name"},
    {Acad::eOutOfMemory, u"out of memory", u"out of memory"},
    {Acad::eNotImplementedYet, u"failed", u"holds objects without a DXF form"},
    {Acad::eDatabaseNotEmpty, u"the drawing is not empty", u"the drawing is not empty"},
};

// Prints a refusal and notes it (channel "host.file", kind "refused", the text without its line end),
// so that a script run can tell a refused line from one that did its work.
void Refuse(const std::u16string& text) {
  acutPrintf(u"%s\n", text.c_str());
  kvs::testing::record("host.file", "refused", kvs::standin::ToUtf8(text));
}

// "<command>: cannot <verb> "<path>": <words> (status <n>)."
void RefuseFile(const char16_t* command, const char16_t* verb, const std::u16string& path,
                Acad::ErrorStatus status, bool saving) {
  Refuse(std::u16string(command) + u": cannot " + verb + u" \"" + path + u"\": " +
         fileStatusWords(status, saving) + u" (status " +
         kvs::standin::FromUtf8(std::to_string(static_cast<int>(status))) + u").");
}

// A name ending in ".dxf" (any case) asks for a DXF file.
bool NamesDxf(std::u16string_view path) {
  return kvs::standin::ToLower(path).ends_with(u".dxf");
}

AcApDocument* CurrentOrSay(const char16_t* command) {
  AcApDocument* document = DocumentList::Instance().Current();
  if (!document || !document->database()) Refuse(std::u16string(command) + u": no drawing is open.");
  return document && document->database() ? document : nullptr;
}

// A name ending in ".dxf" is written as DXF (the document keeps its own name); any other as a drawing.
void SaveAs() {
  const std::u16string path = PathInput();
  if (path.empty()) {
    Refuse(u"SAVEAS: a file name is needed.");
    return;
  }
  AcApDocument* document = CurrentOrSay(u"SAVEAS");
  if (!document) return;
  AcDbDatabase* database = document->database();
  const Acad::ErrorStatus status =
      NamesDxf(path) ? database->dxfOut(path.c_str()) : database->saveAs(path.c_str());
  if (status == Acad::eOk)
    acutPrintf(u"Saved %s as \"%s\".\n", document->fileName(), path.c_str());
  else
    RefuseFile(u"SAVEAS", u"save", path, status, true);
}

void Close() {
  AcApDocument* document = CurrentOrSay(u"CLOSE");
  if (!document) return;
  const std::u16string name = document->fileName();
  const Acad::ErrorStatus status = acDocManager->appContextCloseDocument(document);
  if (status == Acad::eOk)
    acutPrintf(u"Closed %s.\n", name.c_str());
  else
    Refuse(u"CLOSE: cannot close " + name + u" (status " +
           kvs::standin::FromUtf8(std::to_string(static_cast<int>(status))) + u").");
}

void Open() {
  const std::u16string path = PathInput();
  if (path.empty()) {
    Refuse(u"OPEN: a file name is needed.");
    return;
  }
  const Acad::ErrorStatus status = acDocManager->appContextOpenDocument(path.c_str());
  if (status == Acad::eOk)
    acutPrintf(u"Opened \"%s\".\n", path.c_str());
  else
    RefuseFile(u"OPEN", u"open", path, status, false);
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

const char16_t* fileStatusWords(Acad::ErrorStatus status, bool saving) {
  const FileStatusWords* found = std::find_if(std::begin(kFileStatusWords), std::end(kFileStatusWords),
                                              [status](const FileStatusWords& row) { return row.status == status; });
  if (found == std::end(kFileStatusWords)) return u"failed";
  return saving ? found->saving : found->reading;
}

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
