// The configuration tool run as a program: argument vectors and standard input in, the lines it
// writes and its exit code out.
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRun.h"

namespace {
namespace KVS_UNITY_ID {

// The usage text, as it is to be shown.
const char* const kUsageText = R"(KVS Database synchronization tool
Valid command line options:

KvConfiguration /dest:<destPath> /src:<srcPath> [/SyncEx [/No3d]] [/backup]
/dest:<destination path>
/src:<source path>
/translate:<translate base path>
/SyncEx - synchronize existing from src to dest
/SyncAll - synchronize All from src to dest
/Clone - clone src to dest
/No3d - skip 3d models in synchronize process,
    incompatible with /ForceVost3d and /ForceInv3d
/NoVost3d - skip Vost 3d modeles during synchronization,
    incompatible with /ForceVost3d
/NoInv3d - skip Inventor 3d modeles during synchronization,
    incompatible with /ForceInv3d
/ForceVost3d - force copying Vost 3d models during synchronization,
    incompatible with /NoVost3d
/ForceInv3d - force copying Inventor 3d modeles during synchronization,
    incompatible with /NoInv3d
/backup - create backup from src to dest
/restore - restore from src to dest
/import - import from src to dest
    [/folder:<\\folder\subfolder>] - folder to import
/export - export from src to dest
    [/folder:<\\folder\subfolder>|/folder:ELEMENTID] - folder for export
/rewrite - rewrite All
/wkprates - Sync GESN and ENIR base
/database:<database path> - open database in dialog
Example 1: KvConfiguration /dest:"c:\work\std.kvs" /src:"SQL:SERVER:kv_std" /SyncEx /No3d
Example 2: KvConfiguration /dest:"d:\work\base\kv_std.bkp" /src:"SQL:SERVER:kv_std" /backup
Example 3: KvConfiguration /dest:"SQL:SERVER:kv_std" /src:"d:\work\base\kv_std.bkp" /restore
Example 4: KvConfiguration /dest:"SQL:SERVER:kv_std" /translate:"d:\work\base\translate.mdb"
)";

std::string Usage() {
  std::string text;
  for (const char* p = kUsageText; *p; ++p) {
    if (*p == '\n') text += '\r';
    text += *p;
  }
  return text;
}

// The log line (with its own line end) and the failure line (without one) of an operation over
// databases that do not exist.
std::string LogThenFailure(const std::string& log, const std::string& name) {
  return log + "\n" + name + " Failed";
}

const std::string kMultiple = Lines({"ERROR: multiple options aren't allowed"});

struct ToolCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::string output;  // every line written, in order
  int exitCode;
  std::string reason = "";  // in the reason line on standard error
  bool dialog = false;      // the main dialog opens (and answers Cancel without a terminal)
};

TEST(KvConfigurationProgram, CommandLinesGiveTheirLinesAndExitCodes) {
  const ToolCase cases[] = {
      // What runs and whether the dialog opens.
      {"no arguments: the dialog", {}, "", "", 0, "", true},
      {"bare arguments are no options", {"work\\base", "other"}, "", "", 0, "", true},
      // An option that matches nothing fails the run before anything runs, naming the option.
      {"an unknown option", {"-xyz"}, "", "", 1, "unknown option \"-xyz\"; -help lists the options"},
      {"GNU-style help", {"--help"}, "", "", 1, "unknown option \"--help\""},
      {"a short help", {"-h"}, "", "", 1, "unknown option \"-h\""},
      {"GNU-style version", {"--version"}, "", "", 1, "unknown option \"--version\""},
      {"a GNU-style operation", {"--backup", "/src:A", "/dest:B"}, "", "", 1, "unknown option \"--backup\""},
      {"an operation the tool lacks", {"-repair", "/src:A"}, "", "", 1, "unknown option \"-repair\""},
      {"an unknown option after an operation: nothing runs",
       {"-backup", "/src:A", "/dest:B", "-bogus"},
       "",
       "",
       1,
       "unknown option \"-bogus\""},
      {"a key without its colon",
       {"-translate", "de.csv"},
       "",
       "",
       1,
       "option \"-translate\" takes its value after a colon (-translate:<value>)"},
      {"a bare absolute path", {"/data/std.kvs"}, "", "", 1, "unknown option \"/data/std.kvs\""},
      // A word beside options is a lost dash, not a word to ignore: nothing runs.
      {"a word that lost its dash",
       {"backup", "/src:a", "/dest:b"},
       "",
       "",
       1,
       "unknown argument \"backup\" (options begin with - or /); -help lists the options"},
      {"a word after options", {"/src:a", "/dest:b", "backup"}, "", "", 1, "unknown argument \"backup\""},
      {"words after database: are not read", {"-database:X", "more"}, "", "", 0, "", true},
      // A value that chooses an operation must be there.
      {"an empty translate path",
       {"-translate:"},
       "",
       "",
       1,
       "option \"-translate:\" has no value (-translate:<file>)"},
      {"an empty translate path beside a destination",
       {"/translate:", "/dest:x"},
       "",
       "",
       1,
       "option \"/translate:\" has no value (/translate:<file>)"},
      {"an empty command name", {"-execcmd:", "-cmdparam:1"}, "", "", 1, "option \"-execcmd:\" has no value"},
      // Options without an operation end with a word, not in silence.
      {"switches that are no operation",
       {"-No3d", "/NoInv3d", "-WAIT", "-progress", "-rewrite", "-wkprates"},
       "",
       "",
       1,
       "no operation given; -help lists the operations"},
      {"paths without an operation", {"/src:a", "/dest:b"}, "", "", 1, "no operation given"},
      {"a switch and paths without an operation",
       {"-No3d", "/src:a", "/dest:b"},
       "",
       "",
       1,
       "no operation given"},
      {"-rewrite alone", {"-rewrite"}, "", "", 1, "no operation given"},
      {"options before database: open the dialog", {"-No3d", "-database:X"}, "", "", 0, "", true},
      // An argument whose bytes are not UTF-8 would name another file.
      {"a destination that is not UTF-8",
       {"-backup", "/src:a", "/dest:o\xe9.bkp"},
       "",
       "",
       1,
       "option \"/dest:\" holds a name that is not valid UTF-8"},
      {"a source that is not UTF-8",
       {"-restore", "/src:o\xe9.bkp", "/dest:r.kvs"},
       "",
       "",
       1,
       "option \"/src:\""},
      {"a folder that is not UTF-8",
       {"-export", "/src:a.kvs", "/dest:b.kve", "/folder:\\o\xe9"},
       "",
       "",
       1,
       "option \"/folder:\" holds a folder name that is not valid UTF-8"},
      {"bare words that are not UTF-8: the dialog", {"o\xe9"}, "", "", 0, "", true},
      // A value given twice would silently work on another database than the one named first.
      {"a repeated source",
       {"-backup", "/src:a.kvs", "/dest:b.bkp", "-SRC:c.kvs"},
       "",
       "",
       1,
       "option \"-SRC:\" is given more than once; give each value once"},
      {"a repeated destination",
       {"/dest:a", "/dest:a", "-SyncAll"},
       "",
       "",
       1,
       "option \"/dest:\" is given more"},
      {"a repeated folder",
       {"-export", "/folder:\\Bolts", "/src:a", "/dest:b", "/folder:\\Nuts"},
       "",
       "",
       1,
       "option \"/folder:\" is given more"},
      {"an operation that cannot run fails",
       {"/dest:B", "/src:A", "/SyncAll"},
       "",
       LogThenFailure("SyncAll\tDest:B\tSrc:A", "SyncAll"),
       1,
       "KvConfiguration: cannot synchronise \"B\": the database does not exist (the destination must be an "
       "existing database"},
      {"keys and switches ignore case",
       {"-DEST:B", "-Src:A", "-syncex"},
       "",
       LogThenFailure("SyncExist\tDest:B\tSrc:A", "SyncExist"),
       1},
      // The conversion writes nothing; with no paths it fails.
      // The conversion counts as an operation: beside another it would run alone.
      {"convert and backup", {"-convert", "-backup"}, "", kMultiple, 1, "more than one operation"},
      {"backup and convert", {"-backup", "-convert", "/src:a", "/dest:b"}, "", kMultiple, 1},
      {"a translate path is an operation",
       {"-translate:d:\\base.mdb"},
       "",
       "Translate Dest: Src:d:\\base.mdb Export:0\nTranslate Failed",
       1,
       "cannot translate: no database given (/dest:<path>)"},
      // A missing path is named with its option, after the operation's own lines.
      {"backup without a destination",
       {"-backup", "/src:standards.kvs"},
       "",
       LogThenFailure("Backup\tDest:\tSrc:standards.kvs", "Backup"),
       1,
       "cannot back up: no backup file given (/dest:<path>)"},
      {"import without a folder",
       {"-import", "/src:a.kve", "/dest:b.kvs"},
       "",
       LogThenFailure("Import Dest:b.kvs Folder: Src:a.kve Wait:0", "Import"),
       1,
       "cannot import: no folder given (/folder:<folder>"},
      {"restore without a backup file",
       {"-restore", "/dest:r.kvs"},
       "",
       LogThenFailure("Restore\tDest:r.kvs\tSrc:", "Restore"),
       1,
       "cannot restore: no backup file given (/src:<path>)"},
      {"clone without a source",
       {"-Clone", "/dest:B"},
       "",
       "Clone \"\" to \"B\".\nClone failed.",
       1,
       "cannot clone: no source database given (/src:<path>)"},
      {"convert without paths: no lines",
       {"-convert"},
       "",
       "",
       1,
       "cannot convert: no database given (/src:<path>)"},
      // Help: standard input that is no terminal (a pipe here) is never waited on.
      {"help on a pipe", {"/?"}, "\n", Usage(), 0},
      {"help at the end of input", {"-HELP"}, "", Usage(), 0},
      {"help ends the reading, the operation still runs",
       {"-backup", "/src:A", "/dest:B", "-?", "-SyncEx"},
       "\n",
       Usage() + LogThenFailure("Backup\tDest:B\tSrc:A", "Backup"),
       1},
      // database: as the last option read.
      {"database: after an operation: operation, then dialog",
       {"-SyncEx", "-database:X"},
       "",
       LogThenFailure("SyncExist\tDest:\tSrc:", "SyncExist"),
       1,
       "",
       true},
      {"database: ends the reading", {"-database:X", "-SyncEx"}, "", "", 0, "", true},
      {"database: loses its quotes", {"/database:\"C:\\work\\std.kvs\""}, "", "", 0, "", true},
      {"database: loses every quote at both ends", {"/database:\"\"Q\""}, "", "", 0, "", true},
      // One operation per run.
      {"two operations", {"-SyncEx", "-backup"}, "", kMultiple, 1, "more than one operation"},
      {"a command and an operation", {"-execcmd:cmd", "-restore"}, "", kMultiple, 1},
      {"two operations, then database:", {"-Clone", "-import", "-database:Y"}, "", kMultiple, 1, "", true},
      // Registered commands: this program registers none, so a command name is a failed operation.
      {"an unknown command fails",
       {"-execcmd:_nosuch rest", "-cmdparam:42"},
       "",
       "",
       1,
       "cannot run \"_nosuch rest\": no command of that name is registered"},
      // Conflicting 3D switches end the run at once with -1.
      {"No3d then ForceVost3d",
       {"-No3d", "-ForceVost3d"},
       "",
       Lines({"ERROR in options: -ForceVost3d is incompatible with -No3d"}),
       255},
      {"ForceInv3d then No3d",
       {"-ForceInv3d", "-No3d"},
       "",
       Lines({"ERROR in options: -No3d is incompatible with -ForceInv3d and -ForceVost3d"}),
       255},
      {"No3d then ForceInv3d",
       {"-No3d", "-ForceInv3d"},
       "",
       Lines({"ERROR in options: -ForceInv3d is incompatible with -No3d"}),
       255},
      {"NoInv3d then forceinv3d",
       {"-NoInv3d", "-forceinv3d"},
       "",
       Lines({"ERROR in options: -ForceInv3d is incompatible with -NoInv3d"}),
       255},
      {"ForceInv3d then NoInv3d",
       {"-ForceInv3d", "-NoInv3d"},
       "",
       Lines({"ERROR in options: -NoInv3d is incompatible with -ForceInv3d"}),
       255},
      {"NoVost3d, No3d, then ForceVost3d: NoVost3d is named",
       {"-NoVost3d", "-No3d", "-ForceVost3d"},
       "",
       Lines({"ERROR in options: -ForceVost3d is incompatible with -NoVost3d"}),
       255},
      {"ForceVost3d then NoVost3d, before any operation runs",
       {"-backup", "-ForceVost3d", "-NoVost3d"},
       "",
       Lines({"ERROR in options: -NoVost3d is incompatible with -ForceVost3d"}),
       255},
      {"a conflict is only tested against earlier switches",
       {"-ForceVost3d", "-ForceInv3d"},
       "",
       "",
       1,
       "no operation given"},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRun(c.arguments, {c.output, c.exitCode, c.reason, c.dialog}, c.input);
  }
}

// At a terminal: a reason that follows an open result line starts on a line of its own, and help
// whose standard input is an open pipe returns at once.
TEST(KvConfigurationProgram, AtATerminal) {
  const std::string missing = (kvs::testing::scratch() / "missing.bkp").string();
  const std::string restored = (kvs::testing::scratch() / "r3.kvs").string();
  ToolRun run = RunToolAtTerminal({"-restore", "/src:" + missing, "/dest:" + restored}, false);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("Restore Failed\r\nKvConfiguration: cannot restore \"" + restored +
                            "\": the backup file \"" + missing + "\" does not exist\r\n"),
            std::string::npos)
      << run.output;
  // Every operation's reason follows its result line, wherever the operation found it.
  const std::string fresh = (kvs::testing::scratch() / "fresh.kvs").string();
  run = RunToolAtTerminal({"-SyncAll", "/src:" + restored, "/dest:" + fresh}, false);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("SyncAll Failed\r\nKvConfiguration: cannot synchronise \"" + fresh + "\""),
            std::string::npos)
      << run.output;
  run = RunToolAtTerminal({"-export", "/src:" + restored, "/dest:" + fresh}, false);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("Export Failed\r\nKvConfiguration: cannot export from \"" + restored +
                            "\": no folder or element named\r\n"),
            std::string::npos)
      << run.output;

  run = RunToolAtTerminal({"-help"}, true);
  EXPECT_EQ(run.exitCode, 0) << "ended by itself";
  EXPECT_NE(run.output.find("/database:<database path> - open database in dialog"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Press ENTER"), std::string::npos) << run.output;
}

}  // namespace KVS_UNITY_ID
}  // namespace
