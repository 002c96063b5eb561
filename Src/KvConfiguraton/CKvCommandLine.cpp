// Reading the tool's command line into CommandLineOptions.
#include "CKvCommandLine.h"

#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <cstdlib>

#include "WriteFailureLine.h"
#include "WriteOutputLine.h"

namespace {

// A key whose value is the rest of the argument.
struct ValueKey {
  const WCHAR* key;
  KvsStringW CommandLineOptions::*field;
};

// Tested before the switches.
constexpr ValueKey kLeadingKeys[] = {
    {u"dest:", &CommandLineOptions::m_strDestination},
    {u"src:", &CommandLineOptions::m_strSource},
    {u"folder:", &CommandLineOptions::m_strFolder},
    {u"translate:", &CommandLineOptions::m_strTranslatePath},
};
// Tested after the switches.
constexpr ValueKey kTrailingKeys[] = {
    {u"execcmd:", &CommandLineOptions::m_strCommandName},
    {u"cmdparam:", &CommandLineOptions::m_strCommandParameter},
};
constexpr const WCHAR* kDatabaseKey = u"database:";

// A switch; a null field is accepted and changes nothing ("progress").
struct Switch {
  const WCHAR* name;
  bool CommandLineOptions::*field;
};
constexpr Switch kSwitches[] = {
    {u"SyncEx", &CommandLineOptions::m_bSyncEx},
    {u"SyncAll", &CommandLineOptions::m_bSyncAll},
    {u"Clone", &CommandLineOptions::m_bClone},
    {u"convert", &CommandLineOptions::m_bConvert},
    {u"NoInv3d", &CommandLineOptions::m_bNoInv3d},
    {u"NoVost3d", &CommandLineOptions::m_bNoVost3d},
    {u"ForceInv3d", &CommandLineOptions::m_bForceInv3d},
    {u"ForceVost3d", &CommandLineOptions::m_bForceVost3d},
    {u"No3d", &CommandLineOptions::m_bNo3d},
    {u"backup", &CommandLineOptions::m_bBackup},
    {u"restore", &CommandLineOptions::m_bRestore},
    {u"import", &CommandLineOptions::m_bImport},
    {u"export", &CommandLineOptions::m_bExport},
    {u"progress", nullptr},
    {u"wait", &CommandLineOptions::m_bWait},
    {u"rewrite", &CommandLineOptions::m_bRewrite},
    {u"wkprates", &CommandLineOptions::m_bWkpRates},
};

// A 3D switch that conflicts with one given before it.
struct Conflict {
  bool CommandLineOptions::*reading;
  bool CommandLineOptions::*given;      // the conflict when this one is already set
  bool CommandLineOptions::*alsoGiven;  // or this one (null: none)
  const WCHAR* line;
};
// In the order they are tested: the first that applies is reported.
constexpr Conflict kConflicts[] = {
    {&CommandLineOptions::m_bNoInv3d, &CommandLineOptions::m_bForceInv3d, nullptr,
     u"ERROR in options: -NoInv3d is incompatible with -ForceInv3d\r\n"},
    {&CommandLineOptions::m_bNoVost3d, &CommandLineOptions::m_bForceVost3d, nullptr,
     u"ERROR in options: -NoVost3d is incompatible with -ForceVost3d\r\n"},
    {&CommandLineOptions::m_bForceInv3d, &CommandLineOptions::m_bNoInv3d, nullptr,
     u"ERROR in options: -ForceInv3d is incompatible with -NoInv3d\r\n"},
    {&CommandLineOptions::m_bForceInv3d, &CommandLineOptions::m_bNo3d, nullptr,
     u"ERROR in options: -ForceInv3d is incompatible with -No3d\r\n"},
    {&CommandLineOptions::m_bForceVost3d, &CommandLineOptions::m_bNoVost3d, nullptr,
     u"ERROR in options: -ForceVost3d is incompatible with -NoVost3d\r\n"},
    {&CommandLineOptions::m_bForceVost3d, &CommandLineOptions::m_bNo3d, nullptr,
     u"ERROR in options: -ForceVost3d is incompatible with -No3d\r\n"},
    {&CommandLineOptions::m_bNo3d, &CommandLineOptions::m_bForceInv3d, &CommandLineOptions::m_bForceVost3d,
     u"ERROR in options: -No3d is incompatible with -ForceInv3d and -ForceVost3d\r\n"},
};

constexpr const WCHAR* kUsageLines[] = {
    u"KVS Database synchronization tool\r\n",
    u"Valid command line options:\r\n",
    u"\r\n",
    u"KvConfiguration /dest:<destPath> /src:<srcPath> [/SyncEx [/No3d]] [/backup]\r\n",
    u"/dest:<destination path>\r\n",
    u"/src:<source path>\r\n",
    u"/translate:<translate base path>\r\n",
    u"/SyncEx - synchronize existing from src to dest\r\n",
    u"/SyncAll - synchronize All from src to dest\r\n",
    u"/Clone - clone src to dest\r\n",
    u"/No3d - skip 3d models in synchronize process,\r\n",
    u"    incompatible with /ForceVost3d and /ForceInv3d\r\n",
    u"/NoVost3d - skip Vost 3d modeles during synchronization,\r\n",
    u"    incompatible with /ForceVost3d\r\n",
    u"/NoInv3d - skip Inventor 3d modeles during synchronization,\r\n",
    u"    incompatible with /ForceInv3d\r\n",
    u"/ForceVost3d - force copying Vost 3d models during synchronization,\r\n",
    u"    incompatible with /NoVost3d\r\n",
    u"/ForceInv3d - force copying Inventor 3d modeles during synchronization,\r\n",
    u"    incompatible with /NoInv3d\r\n",
    u"/backup - create backup from src to dest\r\n",
    u"/restore - restore from src to dest\r\n",
    u"/import - import from src to dest\r\n",
    u"    [/folder:<\\\\folder\\subfolder>] - folder to import\r\n",
    u"/export - export from src to dest\r\n",
    u"    [/folder:<\\\\folder\\subfolder>|/folder:ELEMENTID] - folder for export\r\n",
    u"/rewrite - rewrite All\r\n",
    u"/wkprates - Sync GESN and ENIR base\r\n",
    u"/database:<database path> - open database in dialog\r\n",
    u"Example 1: KvConfiguration /dest:\"c:\\work\\std.kvs\" /src:\"SQL:SERVER:kv_std\" /SyncEx /No3d\r\n",
    u"Example 2: KvConfiguration /dest:\"d:\\work\\base\\kv_std.bkp\" /src:\"SQL:SERVER:kv_std\" /backup\r\n",
    u"Example 3: KvConfiguration /dest:\"SQL:SERVER:kv_std\" /src:\"d:\\work\\base\\kv_std.bkp\" "
    u"/restore\r\n",
    u"Example 4: KvConfiguration /dest:\"SQL:SERVER:kv_std\" "
    u"/translate:\"d:\\work\\base\\translate.mdb\"\r\n",
};

bool StartsWithKey(const WCHAR* option, const WCHAR* key) {
  return _wcsnicmp(option, key, static_cast<std::size_t>(lstrlenW(key))) == 0;
}

// The value of a key: the rest of the option after it, unchanged.
const WCHAR* ValueAfter(const WCHAR* option, const WCHAR* key) {
  return option + lstrlenW(key);
}

// Sets the value of the first key of the list the option begins with; false when none matches.
template <std::size_t N>
bool ReadValueKey(const ValueKey (&keys)[N], const WCHAR* option, CommandLineOptions& options) {
  for (const ValueKey& entry : keys) {
    if (!StartsWithKey(option, entry.key)) continue;
    options.*entry.field = ValueAfter(option, entry.key);
    return true;
  }
  return false;
}

// The database path without the double quotes at its ends.
KvsStringW Unquoted(const WCHAR* value) {
  int first = 0;
  int end = lstrlenW(value);
  while (first < end && value[first] == u'"') ++first;
  while (end > first && value[end - 1] == u'"') --end;
  return KvsStringW(value + first, end - first);
}

// True when the option is a key's name without its colon: "-translate de.csv" lost its value.
bool IsKeyWithoutColon(const WCHAR* option) {
  const WCHAR* const keys[] = {kDatabaseKey,        kLeadingKeys[0].key, kLeadingKeys[1].key,
                               kLeadingKeys[2].key, kLeadingKeys[3].key, kTrailingKeys[0].key,
                               kTrailingKeys[1].key};
  for (const WCHAR* key : keys) {
    const int length = lstrlenW(key) - 1;
    if (lstrlenW(option) == length && _wcsnicmp(option, key, static_cast<std::size_t>(length)) == 0)
      return true;
  }
  return false;
}

// The line for an option that matches nothing, naming it as given.
void WriteUnknownOption(const WCHAR* argument) {
  KvsStringW reason;
  if (IsKeyWithoutColon(argument + 1))
    reason.Format(u"option \"%s\" takes its value after a colon (%s:<value>); -help lists the options",
                  argument, argument);
  else
    reason.Format(u"unknown option \"%s\"; -help lists the options", argument);
  WriteFailureLine(reason);
}

// Ends the process when the switch being read conflicts with one read before it.
void CheckConflicts(bool CommandLineOptions::*reading, const CommandLineOptions& options) {
  for (const Conflict& conflict : kConflicts) {
    if (conflict.reading != reading) continue;
    const bool clash = options.*conflict.given || (conflict.alsoGiven && options.*conflict.alsoGiven);
    if (!clash) continue;
    WriteOutputLine(conflict.line);
    WriteFailureLine(u"conflicting 3D switches");
    std::exit(-1);
  }
}

}  // namespace

void CKvCommandLine::Read(int count, const WCHAR* const* arguments, CommandLineOptions& options) {
  // The program's own path is never an option; on this system it may begin with '/'.
  for (int i = 1; i < count; ++i) {
    const WCHAR* argument = arguments[i];
    if (!argument || (argument[0] != u'-' && argument[0] != u'/')) continue;
    if (!ReadOption(argument, options)) return;
  }
}

bool CKvCommandLine::ReadOption(const WCHAR* argument, CommandLineOptions& options) {
  const WCHAR* option = argument + 1;
  if (StartsWithKey(option, kDatabaseKey)) {
    m_strDatabasePath = Unquoted(ValueAfter(option, kDatabaseKey));
    m_bOptionMark = false;
    return false;
  }
  m_bOptionMark = true;
  if (ReadValueKey(kLeadingKeys, option, options)) return true;
  if (ReadSwitch(option, options)) return true;
  if (ReadValueKey(kTrailingKeys, option, options)) return true;
  if (_wcsicmp(option, u"?") != 0 && _wcsicmp(option, u"help") != 0) {
    WriteUnknownOption(argument);
    m_bUnknownOption = true;
    return false;
  }
  ShowUsage();
  m_bUsageMark = true;
  return false;
}

bool CKvCommandLine::ReadSwitch(const WCHAR* option, CommandLineOptions& options) {
  for (const Switch& entry : kSwitches) {
    if (_wcsicmp(option, entry.name) != 0) continue;
    if (!entry.field) return true;
    CheckConflicts(entry.field, options);
    options.*entry.field = true;
    return true;
  }
  return false;
}

void CKvCommandLine::ShowUsage() {
  if (!g_hStdOutput) {
    AllocConsole();
    g_hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  }
  for (const WCHAR* line : kUsageLines) WriteOutputLine(line);
}
