// The command line's file commands: SAVEAS, CLOSE, OPEN and QUIT over the document manager's orders.
#include <Host/AcAp.h>

#include "container/DrawingFile.h"
#include "db/HeaderVariables.h"
#include "db/ObjectAccess.h"
#include "docs/CommandRefusal.h"
#include "docs/DocumentList.h"
#include "editor/CommandStack.h"
#include "editor/EditorEvents.h"

#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/DrawingCommands.h>
#include <Host/FileStatusWords.h>
#include <Host/Testing/EventTesting.h>
#include <Windows/FileReplace.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace kvs::standin::host {

namespace {

constexpr const ACHAR* kGroup = u"HOST_FILE";

namespace fs = std::filesystem;

// The file SAVEAS never replaces (the host run's script); empty when none is set.
fs::path& ProtectedFile() {
  static auto* file = new fs::path();  // never destroyed, like the other test support
  return *file;
}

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
    {Acad::eFilerError, u"damaged or too large", u"holds a value the file cannot hold (a number that is not finite)"},
};

// "<command>: cannot <verb> "<path>": <words>[: <system's reason>] (status <n>)."
void RefuseFile(const char16_t* command, const char16_t* verb, const std::u16string& path,
                Acad::ErrorStatus status, bool saving, int systemError = 0) {
  std::u16string words = fileStatusWords(status, saving);
  if (systemError != 0) words += u": " + kvs::standin::FromUtf8(std::strerror(systemError));
  RefuseCommandLine(std::u16string(command) + u": cannot " + verb + u" \"" + path + u"\": " + words +
                    u" (status " + kvs::standin::FromUtf8(std::to_string(static_cast<int>(status))) + u").");
}

// A name ending in ".dxf" (any case) asks for a DXF file.
bool NamesDxf(std::u16string_view path) {
  return kvs::standin::ToLower(path).ends_with(u".dxf");
}

AcApDocument* CurrentOrSay(const char16_t* command) {
  AcApDocument* document = DocumentList::Instance().Current();
  if (!document || !document->database())
    RefuseCommandLine(std::u16string(command) + u": no drawing is open.");
  return document && document->database() ? document : nullptr;
}

// The first bytes of a file (fewer when it is shorter); nullopt when it cannot be read.
std::optional<std::string> FileStart(const fs::path& file, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Whether the bytes start a DXF file as written: a "999" comment or a "0" group opening a SECTION.
bool StartsDxf(std::string_view bytes) {
  auto line = [&bytes]() {
    const std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
  };
  const std::string_view code = line();
  return code == "999" || (code == "0" && line() == "SECTION");
}

// Why SAVEAS must not replace the file at the path; empty when nothing is there or it is a drawing of
// the format being written (a drawing file, or a DXF file for a DXF save), which it replaces.
std::u16string WhyNotReplaced(const fs::path& file, bool dxf) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  if (error || !fs::exists(status)) return {};
  const fs::file_status target = fs::status(file, error);
  if (error || !fs::is_regular_file(target)) return u"it exists and is not a regular file";
  if (!ProtectedFile().empty() && fs::equivalent(file, ProtectedFile(), error)) return u"it is the script being run";
  const std::optional<std::string> start = FileStart(file, dxf ? 256 : DrawingFile::kStartSize);
  if (!start) return u"it exists and cannot be read";
  if (dxf) return StartsDxf(*start) ? std::u16string() : u"it exists and is not a DXF file";
  const auto* bytes = reinterpret_cast<const unsigned char*>(start->data());
  if (DrawingFile::CheckStart({bytes, start->size()}, AcDbDatabase::kDrawingFormat) == Acad::eNotADrawingFile)
    return u"it exists and is not a drawing";
  return {};
}

// Whether the path's last part is empty, "." or "..": it names a folder, and ".dwg" added to it would
// name a hidden file inside it.
bool NamesFolder(const fs::path& file) {
  const fs::path name = file.filename();
  return name.empty() || name == "." || name == "..";
}

// Whether the text holds nothing but blanks (or nothing).
bool OnlyBlanks(std::u16string_view text) {
  return text.find_first_not_of(u" \t") == std::u16string_view::npos;
}

// Why the path's last part names no file of its own: only blanks, or only an extension (".dwg", to which
// ".dwg" would be added for a hidden file); empty when it names one.
std::u16string WhyNoName(const fs::path& file) {
  const std::u16string name = kvs::standin::FromUtf8(file.filename().string());
  if (OnlyBlanks(name)) return u"its last part is only blanks";
  if (name.size() > 1 && name.front() == u'.' && name.find(u'.', 1) == std::u16string::npos)
    return u"its last part is only an extension, with no name before it";
  return {};
}

// The open document whose drawing is the file; null when none is.
AcApDocument* DocumentOfFile(const fs::path& file) {
  for (AcApDocument* document : DocumentList::Instance().Documents()) {
    const AcDbDatabase* database = document->database();
    const ACHAR* name = nullptr;
    if (!database || database->getFilename(name) != Acad::eOk || !name || !*name) continue;
    const std::optional<fs::path> open = kvs::standin::ToPosixPath(name);
    std::error_code error;
    if (open && fs::equivalent(file, *open, error)) return document;
  }
  return nullptr;
}

// A name ending in ".dxf" is written as DXF (the document keeps its own name); any other as a drawing
// (".dwg" added to a name without an extension), after which the document bears the new name. An
// existing file is replaced only when it is a drawing of the format written, never the running script
// nor another open document's drawing. Messages name the path written, "/" for each backslash.
void SaveAs() {
  const std::u16string given = PathInput();
  if (OnlyBlanks(given)) {
    RefuseCommandLine(u"SAVEAS: a file name is needed.");
    return;
  }
  AcApDocument* document = CurrentOrSay(u"SAVEAS");
  if (!document) return;
  // Checked as given: ".dwg" is added only to a name that is then written.
  std::optional<fs::path> file = kvs::standin::ToPosixPath(given);
  if (!file) {
    RefuseFile(u"SAVEAS", u"save", given, Acad::eInvalidInput, true);
    return;
  }
  std::u16string path = kvs::standin::FromUtf8(file->string());
  if (NamesFolder(*file)) {
    RefuseCommandLine(u"SAVEAS: cannot save \"" + path + u"\": it names a folder, not a file.");
    return;
  }
  if (const std::u16string why = WhyNoName(*file); !why.empty()) {
    RefuseCommandLine(u"SAVEAS: cannot save \"" + path + u"\": " + why + u".");
    return;
  }
  const bool dxf = NamesDxf(path);
  if (!dxf && !file->filename().has_extension()) {
    *file += ".dwg";
    path += u".dwg";
  }
  if (const AcApDocument* open = DocumentOfFile(*file); open && open != document) {
    RefuseCommandLine(u"SAVEAS: cannot save \"" + path + u"\": it is open already (" + open->fileName() +
                      u").");
    return;
  }
  if (const std::u16string why = WhyNotReplaced(*file, dxf); !why.empty()) {
    RefuseCommandLine(u"SAVEAS: cannot save \"" + path + u"\": " + why + u".");
    return;
  }
  AcDbDatabase* database = document->database();
  const std::u16string oldName = document->fileName();
  kvs::standin::TakeReplaceError();
  const Acad::ErrorStatus status = dxf ? database->dxfOut(path.c_str()) : database->saveAs(path.c_str());
  if (status != Acad::eOk) {
    // The system's reason where the file could not be written (a missing folder, no right, a long name).
    RefuseFile(u"SAVEAS", u"save", path, status, true,
               status == Acad::eFileAccessErr ? kvs::standin::TakeReplaceError() : 0);
    return;
  }
  if (!dxf) DocumentList::Instance().Rename(*document, path);
  acutPrintf(u"Saved %s as \"%s\".\n", oldName.c_str(), path.c_str());
}

// Whether the document's drawing changed since it was made, read or saved.
bool HasUnsavedChanges(const AcApDocument& document) {
  const AcDbDatabase* database = document.database();
  return database && ObjectAccess::Table(*database).Changed();
}

// Saves the drawing under the name it was read or saved under, its document locked around the save.
bool SaveUnderOwnName(const char16_t* command, AcApDocument& document) {
  AcDbDatabase* database = document.database();
  const ACHAR* fileName = nullptr;
  if (!HeaderVariables::Of(database).Titled() || database->getFilename(fileName) != Acad::eOk || !fileName ||
      !*fileName) {
    RefuseCommandLine(std::u16string(command) + u": " + document.fileName() +
                      u" was never saved: save it with SAVEAS <path>, or answer No to discard its changes.");
    return false;
  }
  const std::u16string path = fileName;
  const bool locked = acDocManager->lockDocument(&document, AcAp::kWrite) == Acad::eOk;
  kvs::standin::TakeReplaceError();
  const Acad::ErrorStatus status = database->saveAs(path.c_str());
  const int systemError = status == Acad::eFileAccessErr ? kvs::standin::TakeReplaceError() : 0;
  if (locked) acDocManager->unlockDocument(&document);
  if (status != Acad::eOk) {
    RefuseFile(command, u"save", path, status, true, systemError);
    return false;
  }
  acutPrintf(u"Saved %s.\n", document.fileName());
  return true;
}

// Whether the document may close: its drawing unchanged since it was made, read or saved, or the user
// said what to do with the changes. Asks "Save changes to <name>? [Yes/No/Cancel] <Cancel>:": Yes saves
// the drawing under its own name first (one never saved is refused: SAVEAS names its file), No discards
// the changes, Cancel, Enter or Escape keeps the document open with them. Nothing is discarded unasked.
bool MayClose(const char16_t* command, AcApDocument& document) {
  if (!HasUnsavedChanges(document)) return true;
  const std::u16string name = document.fileName();
  acedInitGet(0, u"Yes No Cancel");
  ACHAR answer[kvsGetInputSize] = {};
  const int status = acedGetKword((u"Save changes to " + name + u"? [Yes/No/Cancel] <Cancel>: ").c_str(), answer,
                                  kvsGetInputSize);
  const std::u16string word = status == RTNORM ? std::u16string(answer) : std::u16string();
  if (word == u"Yes") return SaveUnderOwnName(command, document);
  if (word == u"No") {
    acutPrintf(u"Changes to %s discarded.\n", name.c_str());
    return true;
  }
  acutPrintf(u"%s: cancelled; %s stays open with its unsaved changes.\n", command, name.c_str());
  return false;
}

void Close() {
  AcApDocument* document = CurrentOrSay(u"CLOSE");
  if (!document || !MayClose(u"CLOSE", *document)) return;
  const std::u16string name = document->fileName();
  const Acad::ErrorStatus status = acDocManager->appContextCloseDocument(document);
  if (status == Acad::eOk)
    acutPrintf(u"Closed %s.\n", name.c_str());
  else
    RefuseCommandLine(u"CLOSE: cannot close " + name + u" (status " +
                      kvs::standin::FromUtf8(std::to_string(static_cast<int>(status))) + u").");
}

// Opens a drawing file; a DXF file (written, never read) and a drawing already open are refused in words.
void Open() {
  const std::u16string path = PathInput();
  if (path.empty()) {
    RefuseCommandLine(u"OPEN: a file name is needed.");
    return;
  }
  if (NamesDxf(path)) {
    RefuseCommandLine(u"OPEN: cannot open \"" + path + u"\": DXF files are written, not read.");
    return;
  }
  if (const std::optional<fs::path> file = kvs::standin::ToPosixPath(path)) {
    if (const AcApDocument* open = DocumentOfFile(*file)) {
      RefuseCommandLine(u"OPEN: \"" + path + u"\" is open already (" + open->fileName() + u").");
      return;
    }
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
// end). A scripted QuitAnswer refuses the quit. A drawing with unsaved changes is asked about first, as
// CLOSE asks; Cancel there ends the quit with that drawing and the ones after it still open.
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
    if (!MayClose(u"QUIT", *document)) {
      FireQuit("quitAborted", &AcEditorReactor::quitAborted);
      acutPrintf(u"Quit: %d drawing(s) closed; %d left open.\n", closed, list.Count());
      return;
    }
    if (acDocManager->appContextCloseDocument(document) != Acad::eOk) break;
    ++closed;
  }
  acutPrintf(u"Quit: %d drawing(s) closed.\n", closed);
}

}  // namespace

void RefuseCommandLine(const std::u16string& text) {
  acutPrintf(u"%s\n", text.c_str());
  kvs::testing::record("host.file", "refused", kvs::standin::ToUtf8(text));
}

const char16_t* fileStatusWords(Acad::ErrorStatus status, bool saving) {
  const FileStatusWords* found = std::find_if(std::begin(kFileStatusWords), std::end(kFileStatusWords),
                                              [status](const FileStatusWords& row) { return row.status == status; });
  if (found == std::end(kFileStatusWords)) return u"failed";
  return saving ? found->saving : found->reading;
}

std::vector<std::u16string> documentsWithUnsavedChanges() {
  std::vector<std::u16string> names;
  for (AcApDocument* document : DocumentList::Instance().Documents())
    if (HasUnsavedChanges(*document)) names.emplace_back(document->fileName());
  return names;
}

void setSaveAsProtectedFile(const std::u16string& path) {
  const std::optional<fs::path> file = path.empty() ? std::nullopt : kvs::standin::ToPosixPath(path);
  ProtectedFile() = file ? *file : fs::path();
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
