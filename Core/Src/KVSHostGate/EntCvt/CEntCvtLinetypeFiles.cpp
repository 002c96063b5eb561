// Loading missing linetypes from the ".lin" files of the support folders.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <KvsDebug.h>
#include <KvsPlatform.h>

#include <KvTyp/KvTyp.h>
#include <Windows/Kernel.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/AcSupportPath.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Folders compare without case and without a trailing separator.
std::u16string_view FolderKey(std::u16string_view folder) {
  while (folder.size() > 1 && KvsIsPathSeparator(folder.back())) folder.remove_suffix(1);
  // The loop stops at one character, so a folder that is only a separator keeps it and does not
  // turn into an empty one.
  return folder;
}

// Keeps the first spelling and position of a folder and drops later duplicates and empty parts.
// The comparison uses the trimmed keys, but the text is stored as given.
void AddFolder(std::vector<std::u16string>& folders, std::u16string_view folder) {
  if (FolderKey(folder).empty()) return;
  for (const auto& known : folders)
    if (kvs::gate::EqualNoCase(FolderKey(known), FolderKey(folder))) return;
  folders.emplace_back(folder);
}

// extension() includes the dot, hence ".lin"; "ACAD.LIN" matches too.
bool IsLinetypeFile(const fs::path& file) {
  return kvs::gate::EqualNoCase(file.extension().u16string(), u".lin");
}

AcDbObjectId LinetypeOfName(AcDbDatabase* database, const WCHAR* name) {
  AcDbObjectId id;
  AcDbLinetypeTable* table = nullptr;
  if (database->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return id;
  if (table->getAt(name, id, true) != Acad::eOk) id.setNull();
  // Closed on the miss as well as on the hit; a table left open for reading would block a later
  // load that has to write to it.
  table->close();
  return id;
}

// Loading reports only a status, so the new record's id is fetched by name afterwards. A refusal
// gives a null id, which makes SearchFolder go on to the next entry.
AcDbObjectId LoadFromFile(const fs::path& file, const WCHAR* name, AcDbDatabase* database) {
  if (database->loadLineTypeFile(name, file.u16string().c_str()) != Acad::eOk) return {};
  return LinetypeOfName(database, name);
}

// The folder's entries in name order: files are tried and sub-folders searched in that order. Links to
// folders are not followed, so a link loop cannot make the search endless.
AcDbObjectId SearchFolder(const fs::path& folder, const WCHAR* name, AcDbDatabase* database) {
  // The error-code overloads are used throughout, so an unreadable folder ends its own listing
  // instead of throwing through the host.
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error))
    entries.push_back(*it);
  // A directory iterator has no defined order, so sorting makes the result repeatable when several
  // files define the name. Files and sub-folders are sorted together: with "a.lin", "b" and
  // "c.lin", all of "b" is searched before "c.lin".
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const auto& entry : entries) {
    AcDbObjectId id;
    if (entry.is_directory(error) && !entry.is_symlink(error))
      id = SearchFolder(entry.path(), name, database);
    else if (entry.is_regular_file(error) && IsLinetypeFile(entry.path()))
      id = LoadFromFile(entry.path(), name, database);
    // The first hit ends the search at every level of the recursion, so no later file is loaded.
    if (!id.isNull()) return id;
  }
  return {};
}

// A failed step of the automation chain is reported in the form the system's ERRTHROW2 gives, and
// the support path is then left empty.
#define KVS_REPORT_AUTOMATION_STEP_(expr) ReportError(E_FAIL, KVS_MACRO_EXPR_TEXT_(ERRTHROW2, #expr), __FILE__, __LINE__)
void ReadSupportPath(std::u16string& path) {
  using kvs::standin::host::SupportPathStep;
  // kNone means that no step failed and the path stays as read. The other values name the failed
  // step and break out to the clearing below.
  switch (kvs::standin::host::readSupportPath(path)) {
    case SupportPathStep::kNone:
      return;
    case SupportPathStep::kPreferences:
      // The macro only turns this expression into text for the report; it is not evaluated, so the
      // names in it need not exist here.
      KVS_REPORT_AUTOMATION_STEP_(pAcad.p->get_Preferences(&pPreferences.p));
      break;
    case SupportPathStep::kFiles:
      KVS_REPORT_AUTOMATION_STEP_(pPreferences.p->get_Files(&pFiles.p));
      break;
    case SupportPathStep::kSupportPath:
      KVS_REPORT_AUTOMATION_STEP_(pFiles.p->get_SupportPath(&bstrName));
      break;
  }
  path.clear();
}
#undef KVS_REPORT_AUTOMATION_STEP_

}  // namespace

// The order of the result is the search order in GetLinetypeIdByName: the parts of the support
// path first, the platform's folder last, so a file on the support path wins.
void GetSupportFolders(std::vector<std::u16string>& folders) {
  folders.clear();
  std::u16string path;
  ReadSupportPath(path);
  std::size_t start = 0;
  // For "A;;B" the passes take "A", an empty part that AddFolder drops, and "B"; start then
  // becomes 5, past the size of 4, and the loop ends. An empty path makes one harmless pass.
  while (start <= path.size()) {
    std::size_t end = path.find(u';', start);
    if (end == std::u16string::npos) end = path.size();
    AddFolder(folders, std::u16string_view(path).substr(start, end - start));
    start = end + 1;
  }
  if (gpKvContext) {
    // Held in a named local so that the view passed to AddFolder points at a living buffer.
    const KvsStringW platformFolder = gpKvContext->GetName(7);
    AddFolder(folders, std::u16string_view(static_cast<const WCHAR*>(platformFolder),
                                           static_cast<std::size_t>(platformFolder.GetLength())));
  }
}

// Changes the drawing on success: the linetype found has been loaded into the database. A folder
// without a POSIX form counts as one with no match.
AcDbObjectId FindLinetypeInFolder(const WCHAR* folder, const WCHAR* name, AcDbDatabase* database) {
  if (!folder || !name || !*name || !database) return {};
  const std::optional<fs::path> posix = kvs::standin::ToPosixPath(folder);
  if (!posix) return {};
  return SearchFolder(*posix, name, database);
}
