// The library's database schema: its versions, the sample content and the conversion of old files.
//
// Implementation notes: version 3 (current) holds meta(version), folders(id, parent, name, path),
// elements(id, folder, name, kind, data, model_vost, model_inv, modified), rates(code, value,
// modified) and translations(key, lang, text); users(id, name, role) exists only in multi-user files.
// Version 2 kept one "model" column per element (the "vost" model) and had no translations; version 1
// had no rates either. The root folder is id 1 with path "\"; a folder's path is its parent's path,
// "\" and its name ("\Bolts\M6"). A server database holds the same tables (version 3 only) in its own
// types.
#pragma once

#include "Connection.h"

#include <filesystem>
#include <functional>

namespace kvs::standin::kvsbrowser {

inline constexpr std::int64_t kRootFolderId = 1;

// Creates the tables of the given version (1-3; a server database only 3), without rows.
bool CreateTables(IConnection& db, int version);
// Creates the users table unless it exists.
bool CreateUsersTable(IConnection& db);
// Creates the tables of the given version with its meta row and the root folder.
bool CreateSchema(IConnection& db, int version);
// The stored version; 0 when there is none (not one of our databases).
int ReadVersion(IConnection& db);
// Why ReadVersion answered 0: the database's own error when its meta table exists and cannot be read
// (a damaged page, a login without rights), else "not a standards database".
std::string NoVersionReason(IConnection& db);
// Fills a new database of the given version with the sample standards content, in a transaction of
// its own (SeedSampleRows: inside the caller's).
bool SeedSample(IConnection& db, int version);
bool SeedSampleRows(IConnection& db, int version);
// Export files are database files of the schema marked in their header (SQLite's application id), so
// that an export is told from a whole database it must not replace. MarkExportFile sets the mark on a
// new file; IsExportFile reads it.
inline constexpr std::int64_t kExportFileMark = 0x4B564558;  // "KVEX"
bool MarkExportFile(IConnection& db);
bool IsExportFile(IConnection& db);
// Copies every row of the old-version (1-3) database source into the current-version database target.
bool ConvertContent(IConnection& source, int sourceVersion, IConnection& target);

// Makes a new database file at destination: fill runs on an empty file made beside it, which is
// renamed onto destination only when fill succeeds. An existing destination is replaced only when
// replace is set. 0 or a failure code.
std::int32_t WriteNewDatabaseFile(const std::filesystem::path& destination, bool replace,
                                  const std::function<bool(IConnection&)>& fill);

}  // namespace kvs::standin::kvsbrowser
