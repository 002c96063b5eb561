// One open database of the library: its version, the current user's role, folder and element
// lookups, and the transfers between databases and files.
#pragma once

#include <Windows/Types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Connection.h"
#include "DatabasePath.h"

namespace kvs::standin::kvsbrowser {

struct Folder {
  std::int64_t id = 0;
  std::string path;  // "\" for the root
};

class Database {
 public:
  // Opens an existing database (File or PgSql path); null when it cannot be opened, is not a
  // database or holds no version (the reason is kept).
  static std::unique_ptr<Database> Open(const DatabasePath& path, OpenMode mode);
  Database(std::unique_ptr<IConnection> connection, std::string name);

  IConnection& Connection() { return *m_db; }
  // Keeps the reason of a failed read of this database as the source of a transfer, before anything
  // the destination says after it: "the source "<name>": <its error>". Answers false.
  bool SourceFailed();
  int Version();
  bool IsReadOnly() { return m_db->IsReadOnly(); }
  // The current user's role and id. In a file the user is the operating-system user: -1 and 0 without a
  // users table; 2 and 0 for a user not listed. On a server the user is the login: its role by its
  // group roles (see KvBrowser.h), its id the server's id of the login.
  int Role();
  LONG UserId();

  // True when file is this database itself (links resolved); the reason is then kept. Every
  // operation from this database into a file, or from a file into it, refuses it.
  bool IsSource(const std::filesystem::path& file);

  // The folder with this path ("\" root; a trailing "\" ignored); nullopt when there is none or it
  // cannot be read (the database's reason is then kept).
  std::optional<Folder> FindFolder(std::string path);
  // False also when the element cannot be read (the database's reason is then kept).
  bool HasElement(std::int64_t id);

  // Export files: the folder's subtree (the folder itself under the file's root; the root's content
  // for the root), or one element at the file's root. 0 or a failure code.
  std::int32_t ExportFolder(const Folder& folder, const std::filesystem::path& file);
  std::int32_t ExportElement(std::int64_t id, const std::filesystem::path& file);
  // Merges an export file's root content under the folder; elements by id, the newer one wins.
  bool ImportInto(const Folder& folder, const std::filesystem::path& file);
  // Copies from source by the synchronisation flag word; false when nothing was asked or a step failed.
  bool Synchronize(Database& source, DWORD flags);
  // Translations from or to a file (CSV when its name ends in ".csv", otherwise a database file).
  bool ImportTranslations(const std::filesystem::path& file);
  bool ExportTranslations(const std::filesystem::path& file);

  // Adds or changes a user (creating the users table when missing); on a server, puts an existing
  // login into the group role of the role (none for a user), making the groups when missing.
  bool SetUser(const std::string& name, int role);
  // The name the database knows the current user by: the operating-system user, or the server login.
  std::string UserName();

 private:
  std::unique_ptr<IConnection> m_db;
  std::string m_name;  // the caller's text of its path
};

// The name of the user this process runs as ("" when it cannot be found).
std::string CurrentUserName();

// The path of the folder a child named name gets under parent.
std::string ChildPath(const std::string& parent, const std::string& name);

// Makes sure the folder path exists in db (with its parents); its id, or 0 on failure.
std::int64_t EnsureFolder(IConnection& db, const std::string& path);

}  // namespace kvs::standin::kvsbrowser
