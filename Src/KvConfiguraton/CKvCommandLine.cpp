// Reading the tool's command line into CommandLineOptions.
#include "CKvCommandLine.h"

#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "WriteFailureLine.h"
#include "WriteOutputLine.h"

namespace {

// A key whose value is the rest of the argument.
struct ValueKey {
  const WCHAR* key;
  KvsStringW CommandLineOptions::*field;
  const WCHAR* required;  // what the value names, for a key whose value chooses an operation (else null)
};

// Tested before the switches.
constexpr ValueKey kLeadingKeys[] = {
    {u"dest:", &CommandLineOptions::m_strDestination, nullptr},
    {u"src:", &CommandLineOptions::m_strSource, nullptr},
    {u"folder:", &CommandLineOptions::m_strFolder, nullptr},
    {u"translate:", &CommandLineOptions::m_strTranslatePath, u"file"},
};
// Tested after the switches.
constexpr ValueKey kTrailingKeys[] = {
    {u"execcmd:", &CommandLineOptions::m_strCommandName, u"command"},
    {u"cmdparam:", &CommandLineOptions::m_strCommandParameter, nullptr},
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

// The argument's option name with the key's colon ("-translate:"), as the user wrote it.
KvsStringW KeyAsGiven(const WCHAR* argument, const WCHAR* key) {
  return KvsStringW(argument, 1 + lstrlenW(key));
}

enum class KeyRead { NoMatch, Read, Refused };

// Sets the value of the first key of the list the option begins with. A key whose value chooses an
// operation and is empty writes its line: an empty value would leave the line without the operation
// the user asked for. So does a key given before (in any case): its later value would silently
// replace the one named first, and the operation would work on another database than the one meant.
template <std::size_t N>
KeyRead ReadValueKey(const ValueKey (&keys)[N], const WCHAR* argument, CommandLineOptions& options,
                     std::vector<const WCHAR*>& given) {
  const WCHAR* option = argument + 1;
  for (const ValueKey& entry : keys) {
    if (!StartsWithKey(option, entry.key)) continue;
    if (std::find(given.begin(), given.end(), entry.key) != given.end()) {
      KvsStringW reason;
      reason.Format(u"option \"%s\" is given more than once; give each value once",
                    KeyAsGiven(argument, entry.key).GetString());
      WriteFailureLine(reason);
      return KeyRead::Refused;
    }
    given.push_back(entry.key);
    const WCHAR* value = ValueAfter(option, entry.key);
    if (entry.required && !*value) {
      const KvsStringW name = KeyAsGiven(argument, entry.key);
      KvsStringW reason;
      reason.Format(u"option \"%s\" has no value (%s<%s>)", name.GetString(), name.GetString(),
                    entry.required);
      WriteFailureLine(reason);
      return KeyRead::Refused;
    }
    options.*entry.field = value;
    return KeyRead::Read;
  }
  return KeyRead::NoMatch;
}

// The name of the option an argument gives: its key with the colon, else the whole argument.
KvsStringW OptionName(const WCHAR* argument) {
  const WCHAR* option = argument + 1;
  if (StartsWithKey(option, kDatabaseKey)) return KeyAsGiven(argument, kDatabaseKey);
  for (const ValueKey& entry : kLeadingKeys)
    if (StartsWithKey(option, entry.key)) return KeyAsGiven(argument, entry.key);
  for (const ValueKey& entry : kTrailingKeys)
    if (StartsWithKey(option, entry.key)) return KeyAsGiven(argument, entry.key);
  return KvsStringW(argument);
}

// True when the argument's bytes are UTF-8 (the wide form of any other turned into other text).
bool IsUtf8(const char* bytes) {
  return !*bytes || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, -1, nullptr, 0) > 0;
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

// The line for a word that is no option on a line that has options: a lost dash must not make a
// run that does nothing.
void WriteUnknownArgument(const WCHAR* word) {
  KvsStringW reason;
  reason.Format(u"unknown argument \"%s\" (options begin with - or /); -help lists the options", word);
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

void CKvCommandLine::Read(int count, const WCHAR* const* arguments, CommandLineOptions& options,
                          const char* const* bytes) {
  // The program's own path is never an option; on this system it may begin with '/'.
  const WCHAR* strayWord = nullptr;
  bool optionSeen = false;
  for (int i = 1; i < count; ++i) {
    const WCHAR* argument = arguments[i];
    if (!argument) continue;
    const bool isOption = argument[0] == u'-' || argument[0] == u'/';
    // A line of bare words only is the dialog's; beside options a bare word is refused.
    if (!isOption) {
      if (optionSeen) return Refuse([argument] { WriteUnknownArgument(argument); });
      if (!strayWord) strayWord = argument;
      continue;
    }
    optionSeen = true;
    if (strayWord) return Refuse([strayWord] { WriteUnknownArgument(strayWord); });
    // A name whose bytes are not UTF-8 would reach the file system as another name.
    if (bytes && bytes[i] && !IsUtf8(bytes[i])) {
      return Refuse([argument] {
        const KvsStringW name = OptionName(argument);
        KvsStringW reason;
        if (name.GetLength() > 1 && _wcsicmp(name.GetString() + 1, kLeadingKeys[2].key) == 0)
          reason.Format(
              u"option \"%s\" holds a folder name that is not valid UTF-8 (a folder of a "
              u"standards database is named in UTF-8)",
              name.GetString());
        else
          reason.Format(
              u"option \"%s\" holds a name that is not valid UTF-8 (such a file cannot be named; rename it)",
              name.GetString());
        WriteFailureLine(reason);
      });
    }
    if (!ReadOption(argument, options)) return;
  }
}

template <class WriteLine>
void CKvCommandLine::Refuse(WriteLine writeLine) {
  writeLine();
  m_bOptionMark = true;
  m_bRefused = true;
}

bool CKvCommandLine::ReadOption(const WCHAR* argument, CommandLineOptions& options) {
  const WCHAR* option = argument + 1;
  if (StartsWithKey(option, kDatabaseKey)) {
    m_strDatabasePath = Unquoted(ValueAfter(option, kDatabaseKey));
    m_bOptionMark = false;
    return false;
  }
  m_bOptionMark = true;
  KeyRead key = ReadValueKey(kLeadingKeys, argument, options, m_keysGiven);
  if (key == KeyRead::NoMatch && ReadSwitch(option, options)) return true;
  if (key == KeyRead::NoMatch) key = ReadValueKey(kTrailingKeys, argument, options, m_keysGiven);
  if (key == KeyRead::Refused) m_bRefused = true;
  if (key != KeyRead::NoMatch) return key == KeyRead::Read;
  if (_wcsicmp(option, u"?") != 0 && _wcsicmp(option, u"help") != 0) {
    WriteUnknownOption(argument);
    m_bRefused = true;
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
