// What each command-line operation calls its source and destination, and the checks of both before
// the operation runs.
#pragma once

#include <Windows/Types.h>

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

// True unless the destination is an existing file that holds neither a standards database nor a backup
// of one (the library's judgement) and -rewrite is not given: then writes the reason line ("cannot
// back up: the backup file "x" exists and is not a standards database (-rewrite replaces it)") and
// answers false. A damaged database is replaced only with -rewrite too.
bool MayReplaceDestination(const CommandLineOptions& options, const OperationRoles& roles);
