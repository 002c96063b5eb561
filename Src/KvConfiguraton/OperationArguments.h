// What each command-line operation calls its source and destination, and the checks of both before
// the operation runs.
#pragma once

#include <Windows/Types.h>
#include <kvsbrowser/KvBrowser.h>

#include "CommandLineOptions.h"

// An operation's verb ("back up") and the roles of its two paths ("database", "backup file"); a null
// role is a path the operation does not take.
struct OperationRoles {
  const WCHAR* action;
  const WCHAR* source;
  const WCHAR* destination;
};

inline constexpr OperationRoles kBackupRoles = {u"back up", u"database", u"backup file"};
inline constexpr OperationRoles kRestoreRoles = {u"restore", u"backup file", u"database"};
inline constexpr OperationRoles kConvertRoles = {u"convert", u"database", u"new database file"};
inline constexpr OperationRoles kSyncRoles = {u"synchronise", u"source database", u"destination database"};
inline constexpr OperationRoles kCloneRoles = {u"clone", u"source database", u"destination database"};
inline constexpr OperationRoles kImportRoles = {u"import", u"export file", u"database"};
inline constexpr OperationRoles kExportRoles = {u"export", u"database", u"export file"};
inline constexpr OperationRoles kTranslateRoles = {u"translate", nullptr, u"database"};

// True when every path the operation takes is given. Otherwise writes the reason line naming the
// missing one and its option ("cannot back up: no backup file given (/dest:<path>)") and answers false.
bool HasOperationArguments(const CommandLineOptions& options, const OperationRoles& roles);

// True unless path is an existing file that writing the kind (KVB_WRITE_BACKUP: a backup or database
// file; KVB_WRITE_EXPORT: an export file) would destroy, by the library's judgement: a file that holds
// no standards database or backup of one, and for an export any file that is no export file, a whole
// database included. Then writes the reason line ("cannot back up: the backup file "x" exists and is
// not a standards database", then remedy) and answers false.
bool MayReplaceFile(const WCHAR* path, const OperationRoles& roles, int kind, const WCHAR* remedy);
// MayReplaceFile for the destination, unless -rewrite is given (which replaces such a file). A damaged
// database is replaced only with -rewrite too.
bool MayReplaceDestination(const CommandLineOptions& options, const OperationRoles& roles, int kind);
