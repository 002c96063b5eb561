// The headless host run as a whole: the program on the sample script with each gate build, the runs
// that must fail cleanly, and how the script file is read.
#include "ScriptFile.h"

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/DxfTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptFile.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::standin::host::run::ScriptFile;
using kvs::standin::host::run::ScriptLine;

struct Outcome {
  int exitCode = -1;  // 128 + the signal when the program was killed
  std::string out, err;
};

// Runs the program with the arguments in the scratch folder; a run still going after 110 seconds (the
// test's own limit is 120) is killed.
Outcome RunHost(const std::vector<std::string>& arguments, const fs::path& program = KVS_HOST_PROGRAM) {
  kvs::testing::ProgramOptions options;
  options.folder = kvs::testing::scratch();
  options.limit = std::chrono::seconds(110);
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(program, arguments, options);
  return {run.signal ? 128 + run.signal : run.exitCode, run.output, run.errors};
}

// Each marker is found in a later line of the output than the one before it; the first one missing.
std::string FirstMissing(const std::string& output, const std::vector<std::string>& markers) {
  std::istringstream lines(output);
  std::string line;
  std::size_t next = 0;
  while (next < markers.size() && std::getline(lines, line))
    if (line.find(markers[next]) != std::string::npos) ++next;
  return next < markers.size() ? markers[next] : std::string();
}

// What a command of the sample prints when it runs, by its first word (the platform's commands and the
// gate's own carry the platform's prefix on the command line); "<word> <n>" for the word's n-th line
// when it differs from the first. Markers of the journal's channels (host., kvtyp., modules.) show only
// with --journal; "print " marks what the host printed.
const std::map<std::string, std::vector<std::string>> kOutputOf = {
    {"KVDEMOBLOB", {"DEMOBLOB: blob KvsDemoBlob written"}},
    {"KVDEMOSTREAM", {"DEMOSTREAM: stream KvsDemoStream written"}},
    {"KVDEMOLAYER", {"DEMOLAYER: layer KvsDemo"}},
    {"KVDEMOMESSAGE", {"DEMOMESSAGE: hello from the platform"}},
    // The nested command runs inside, the queued one after it.
    {"KVDEMORUN", {"DEMORUN: running", "DEMOMESSAGE: hello", "DEMORUN: done", "DEMOLAYER: layer KvsDemo"}},
    {"SAVEAS", {"host.events beginSave", "host.events saveComplete", "print Saved Drawing1.dwg as"}},
    // A name ending in ".dxf" is written as DXF; the drawing bears the name it was saved under.
    {"SAVEAS DXF", {"print Saved demo.dwg as"}},
    {"CLOSE", {"host.events documentDestroyed demo.dwg", "print Closed demo.dwg."}},
    {"OPEN", {"host.events dwgFileOpened", "host.apps kLoadDwgMsg", "print Opened"}},
    {"KVDEMOREAD", {"DEMOREAD: blob KvsDemoBlob = \"platform data written by DEMOBLOB\""}},
    // The gate's own commands.
    {"KVFORCEDRAW", {"print Forced draw is Switched ON"}},
    {"KVFORCEDRAW 2", {"print Forced draw is Switched OFF"}},
    {"KVPERP", {"print This command available in insert phase only"}},
    // The text style, the text size and the dimension style refreshed.
    {"KVSETGOST",
     {"host.events commandWillStart KVSETGOST", "host.events headerSysVarChanged db2 TEXTSIZE",
      "host.events headerSysVarChanged db2 TEXTSTYLE", "host.events headerSysVarChanged db2 DIMSTYLE",
      "host.events commandEnded KVSETGOST"}},
    // A rotated dimension appended to the reopened drawing (its block follows it).
    {"DIMROTATED", {"host.events commandWillStart DIMROTATED", "host.events objectAppended db2:",
                    "host.events commandEnded DIMROTATED"}},
    // The drawing's dimension modified under the command's own lock (which one: see the test), then the
    // platform's regeneration.
    {"KVREGEN",
     {"host.events commandWillStart KVREGEN", "host.locks lock demo.dwg", "host.events objectModified db2:",
      "kvtyp.objmgr RegenerateObjects", "host.events commandEnded KVREGEN"}},
    {"KVTESTSOLID", {"host.events commandWillStart KVTESTSOLID", "host.events objectAppended db2:",
                     "host.events commandEnded KVTESTSOLID"}},
    // The scale bar shown (and the setting kept), then hidden.
    {"KVSCALE", {"host.ui FloatControlBar Scale", "kvtyp.context SetString KVSHostGate|ShowScaleDialog|1"}},
    {"KVSCALE 2", {"host.ui ShowControlBar Scale 0 0", "kvtyp.context SetString KVSHostGate|ShowScaleDialog|0"}},
    // The platform's menu group, and its toolbar made visible.
    {"KVTOOLBAR", {"kvtyp.context GetName 61", "host.automation get_Name MenuGroup KvsDemo",
                   "host.automation put_Visible Toolbar KvsDemo/KvsDemoTools -1"}},
    // The sketch symbols module is not loaded in the host run.
    {"KVTRELMARK", {"host.events commandWillStart kvtrelmark", "Trelmark.dll not loaded."}},
};

// Whether a marker is a journal line, which the default output leaves out.
bool IsJournalMarker(const std::string& marker) {
  for (const char* channel : {"host.", "kvtyp.", "modules."})
    if (marker.rfind(channel, 0) == 0) return true;
  return false;
}

// The line's key in kOutputOf: its first word upper-cased, "SAVEAS DXF" for a save to a ".dxf" name.
std::string OutputKey(const std::u16string& line) {
  std::string text = kvs::standin::ToUtf8(line);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string word = text.substr(0, text.find(' '));
  return word == "SAVEAS" && text.ends_with(".DXF") ? "SAVEAS DXF" : word;
}

// What the line prints, by its key and how often the key came before (counted in seen).
const std::vector<std::string>* OutputOf(const std::u16string& line, std::map<std::string, int>& seen) {
  const std::string key = OutputKey(line);
  const int count = ++seen[key];
  auto output = kOutputOf.find(key + " " + std::to_string(count));
  if (output == kOutputOf.end()) output = kOutputOf.find(key);
  return output == kOutputOf.end() ? nullptr : &output->second;
}

// The journal lines of the first run of the command: from its start to its end (both left out).
std::vector<std::string> CommandJournal(const std::string& output, const std::string& command) {
  std::istringstream lines(output);
  std::vector<std::string> inside;
  bool running = false;
  for (std::string line; std::getline(lines, line);) {
    if (!running) {
      running = line == "host.events commandWillStart " + command;
      continue;
    }
    if (line == "host.events commandEnded " + command) return inside;
    inside.push_back(line);
  }
  return {};
}

struct GateBuild {
  const char* gate;  // the module name given to the program
  const char* file;  // the module's own file name, as it registers with the parser
};

void PrintTo(const GateBuild& build, std::ostream* out) { *out << build.gate; }

class HostRunTest : public testing::TestWithParam<GateBuild> {};

// The whole run in order: entry sequence, platform start, each script line with what it printed, the
// save, the blob read back from the reopened drawing, the gate's own commands, the platform stop, the
// unload, the end checks.
TEST_P(HostRunTest, RunsTheSampleScriptEndToEnd) {
  const std::string gate = GetParam().gate;
  std::string error;
  const auto script = ScriptFile::Read(KVS_HOST_SAMPLE_SCRIPT, error);
  ASSERT_TRUE(script) << error;

  std::vector<std::string> markers = {
      "win.debug debug KVSHOSTGATE.DLL process attach",
      "host.apps kInitAppMsg " + gate,
      "host.events commandWillStart NEW",
      "host.events databaseConstructed db",
      "host.events beginDwgOpen Drawing1.dwg",
      "host.events endDwgOpen Drawing1.dwg db",
      "host.events dwgFileOpened db",
      "host.events setWorkingDatabase db",
      "host.events documentCreated Drawing1.dwg",
      "host.apps kLoadDwgMsg " + gate,
      "modules.kvsplatform start " + gate,
      std::string("modules.kvsparser RegisterStdFunction EnableORTOMode|EnableORTOMode|") + GetParam().file,
  };
  bool reopened = false, readBack = false, ownAfterRead = false;
  std::map<std::string, int> seen;
  for (const ScriptLine& line : *script) {
    markers.push_back("host.run line " + std::to_string(line.number) + " " + kvs::standin::ToUtf8(line.text));
    const std::string word = OutputKey(line.text);
    reopened |= word == "OPEN";
    readBack |= reopened && word == "KVDEMOREAD";
    ownAfterRead |= readBack && word == "KVTRELMARK";
    if (const auto* output = OutputOf(line.text, seen)) markers.insert(markers.end(), output->begin(), output->end());
  }
  ASSERT_TRUE(readBack) << "the sample reads the blob back after reopening the drawing";
  ASSERT_TRUE(ownAfterRead) << "the gate's own commands run after the blob is read back";
  markers.insert(markers.end(), {"modules.kvsplatform stop " + gate, "host.apps kUnloadAppMsg " + gate,
                                 "win.debug debug KVSHOSTGATE.DLL process detach", "host run: end checks passed",
                                 "host run: done"});

  const Outcome run = RunHost({"--gate", gate, "--journal", KVS_HOST_SAMPLE_SCRIPT});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FirstMissing(run.out, markers), "") << run.out;
  EXPECT_EQ(run.out.find("Unknown command"), std::string::npos) << run.out;
  // KVregen modifies the very dimension DIMROTATED appended (the command's first append), so that the
  // host regenerates it.
  std::string dimension;
  for (const std::string& line : CommandJournal(run.out, "DIMROTATED"))
    if (dimension.empty() && line.rfind("host.events objectAppended ", 0) == 0) dimension = line.substr(27);
  ASSERT_FALSE(dimension.empty()) << run.out;
  const std::vector<std::string> regen = CommandJournal(run.out, "KVREGEN");
  EXPECT_NE(std::find(regen.begin(), regen.end(), "host.events objectModified " + dimension), regen.end())
      << dimension << " in\n" << run.out;
  // Pointer values are named ("ptr1", ...), so that two runs compare.
  EXPECT_FALSE(std::regex_search(run.out, std::regex("0x[0-9A-Fa-f]{9}"))) << run.out;
  EXPECT_NE(run.out.find("ptr1"), std::string::npos) << run.out;
}

// Without the journal option the run shows what a user of the host sees: each script line as a command
// and what the host printed, then the summary; no journal line.
TEST_P(HostRunTest, ShowsTheUsersLinesByDefault) {
  std::string error;
  const auto script = ScriptFile::Read(KVS_HOST_SAMPLE_SCRIPT, error);
  ASSERT_TRUE(script) << error;
  std::vector<std::string> markers;
  std::map<std::string, int> seen;
  for (const ScriptLine& line : *script) {
    markers.push_back("Command: " + kvs::standin::ToUtf8(line.text));
    const auto* output = OutputOf(line.text, seen);
    if (!output) continue;
    for (const std::string& marker : *output)
      if (!IsJournalMarker(marker)) markers.push_back(marker.rfind("print ", 0) == 0 ? marker.substr(6) : marker);
  }
  markers.insert(markers.end(), {"host run: gate " + std::string(GetParam().gate) + ", " +
                                     std::to_string(script->size()) + " commands, 0 answers, 0 refused",
                                 "host run: end checks passed", "host run: done"});
  const Outcome run = RunHost({"--gate", GetParam().gate, KVS_HOST_SAMPLE_SCRIPT});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FirstMissing(run.out, markers), "") << run.out;
  for (const char* journalLine : {"host.", "win.debug", "modules.", "kvtyp."})
    EXPECT_EQ(run.out.find(journalLine), std::string::npos) << run.out;
  // The sample also writes its drawing as DXF, which ezdxf reads and audits.
  const kvs::testing::host::DxfCheck dxf =
      kvs::testing::host::checkDxfFile(kvs::testing::scratch() / "demo.dxf");
  EXPECT_TRUE(dxf.passed) << dxf.report;
}

INSTANTIATE_TEST_SUITE_P(Gates, HostRunTest,
                         testing::Values(GateBuild{"KVSHostGate2021", "kvsHostGate2021.dll"},
                                         GateBuild{"KVSHostGate2022", "kvsHostGate2022.dll"}),
                         [](const auto& info) { return std::string(info.param.gate); });

// A run that cannot go on, or whose script lines the host refused, ends with one clear message per
// fault, exit code 1, no crash and nothing left loaded (the end checks still run and pass). A script
// that cannot be read is refused before the host starts.
TEST(HostRunFailures, EndWithAClearMessageAndNothingLeftLoaded) {
  const fs::path folder = kvs::testing::scratch();
  const auto script = [&](const char* name, const std::string& text) {
    const fs::path file = folder / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  };
  const std::string comment = script("one.scr", "# nothing but a comment\n");
  const std::string pipe = (folder / "pipe.dwg").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string unwritable = (folder / "none" / "a.dwg").string();
  // A sparse script of a gibibyte, refused from its size before it is read.
  const std::string big = (folder / "big.scr").string();
  std::ofstream(big) << "KVDEMOMESSAGE\n";
  fs::resize_file(big, std::uintmax_t{1} << 30);

  // The program and the platform-side module in a folder without a gate.
  const fs::path bare = folder / "bare";
  fs::create_directory(bare);
  fs::copy_file(KVS_HOST_PROGRAM, bare / "kvshost");
  fs::copy_file(fs::path(KVS_HOST_PROGRAM).parent_path() / "kvsplatform.so", bare / "kvsplatform.so");

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    fs::path program;
    std::string message;
    bool started = true;  // the host came up: the end checks ran
    int exitCode = 1;     // 2 for wrong arguments
  } cases[] = {
      {"gate missing from the folder",
       {comment},
       bare / "kvshost",
       "kvshost: the gate module \"KVSHostGate2021\" is missing: no file " +
           (bare / "kvshostgate2021.so").string(),
       true, 2},
      {"gate name mapping to no file",
       {"--gate", "KVSHostGate2099", comment},
       KVS_HOST_PROGRAM,
       "kvshost: the gate module \"KVSHostGate2099\" is missing",
       true, 2},
      {"gate given as a path",
       {"--gate", "../bin/kvshostgate2021", comment},
       KVS_HOST_PROGRAM,
       "kvshost: the gate \"../bin/kvshostgate2021\" is not a module name",
       true, 2},
      {"module without an entry point",
       {"--gate", "zr", comment},
       KVS_HOST_PROGRAM,
       "kvshost: the gate module \"zr\""},
      // The gate is loaded by then: it is unloaded again.
      {"drawing that does not open",
       {"--open", (folder / "none.dwg").string(), comment},
       KVS_HOST_PROGRAM,
       "kvshost: cannot open the drawing \"" + (folder / "none.dwg").string() +
           "\": not found or not a regular file (status 9010)\n"},
      {"drawing that is a DXF file",
       {"--open", "plan.DXF", comment},
       KVS_HOST_PROGRAM,
       "kvshost: cannot open the drawing \"plan.DXF\": DXF files are written, not read\n"},
      {"drawing that is a named pipe",
       {"--open", pipe, comment},
       KVS_HOST_PROGRAM,
       "kvshost: cannot open the drawing \"" + pipe + "\": not found or not a regular file (status 9010)\n"},
      // Lines the host refuses: the other lines still run, the run fails.
      {"unknown command",
       {script("unknown.scr", "KVDEMOMESSAGE\nNOSUCHCOMMAND\n")},
       KVS_HOST_PROGRAM,
       "kvshost: line 2: Unknown command \"NOSUCHCOMMAND\".\n"},
      {"refused save",
       {script("save.scr", "SAVEAS " + unwritable + "\nKVDEMOMESSAGE\n")},
       KVS_HOST_PROGRAM,
       "kvshost: line 1: SAVEAS: cannot save \"" + unwritable +
           "\": cannot be written there: No such file or directory (status 9010).\n"},
      // A failed OPEN in a script, with the gate loaded; the leak check at exit runs as everywhere.
      {"open that fails in the script",
       {script("open.scr", "OPEN none.dwg\nKVDEMOMESSAGE\n")},
       KVS_HOST_PROGRAM,
       "kvshost: line 1: OPEN: cannot open \"none.dwg\": not found or not a regular file (status 9010).\n"},
      {"script missing",
       {(folder / "none.scr").string()},
       KVS_HOST_PROGRAM,
       "kvshost: cannot read the script file \"" + (folder / "none.scr").string() + "\"",
       false, 2},
      {"script larger than the cap",
       {big},
       KVS_HOST_PROGRAM,
       "kvshost: cannot read the script file \"" + big + "\": larger than 16 MiB\n",
       false},
      // A second value would silently replace the first.
      {"--open given twice",
       {"--open", "a.dwg", "--open", "b.dwg", comment},
       KVS_HOST_PROGRAM,
       "kvshost: --open is given twice\n",
       false, 2},
      {"--gate given twice",
       {"--gate", "KVSHostGate2021", "--gate", "KVSHostGate2022", comment},
       KVS_HOST_PROGRAM,
       "kvshost: --gate is given twice\n",
       false,
       2},
      {"drawing name not UTF-8",
       {"--open", "pl\xE4n.dwg", comment},
       KVS_HOST_PROGRAM,
       "kvshost: the drawing name after --open is not valid UTF-8\n",
       false,
       2},
      // Two names differing in one byte that is not UTF-8 would become one file.
      {"script line not UTF-8",
       {script("latin.scr", "KVDEMOMESSAGE\nSAVEAS a\xE9.dwg\n")},
       KVS_HOST_PROGRAM,
       "kvshost: cannot read the script file \"" + (folder / "latin.scr").string() +
           "\": line 2 is not valid UTF-8\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = RunHost(c.arguments, c.program);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (c.started) {
      EXPECT_NE(run.out.find("host run: end checks passed\nhost run: failed\n"), std::string::npos)
          << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
  }
}

// A drawing of many lines, saved by this process's host layer: writing it again takes long enough to be
// interrupted.
void WriteLargeDrawing(const fs::path& file, int lines) {
  auto* database = new AcDbDatabase(true, true);
  AcDbBlockTable* table = nullptr;
  AcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(database->getBlockTable(table, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite), Acad::eOk);
  table->close();
  for (int i = 0; i < lines; ++i) {
    auto* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0));
    ASSERT_EQ(model->appendAcDbEntity(line), Acad::eOk);
    line->close();
  }
  model->close();
  EXPECT_EQ(database->saveAs(kvs::standin::FromUtf8(file.string()).c_str()), Acad::eOk);
  delete database;
}

// The names in the folder holding the text.
std::vector<std::string> NamesWith(const fs::path& folder, const std::string& text) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(text) != std::string::npos)
      names.push_back(entry.path().filename());
  return names;
}

// Runs kvshost on the drawing with the script (run from folder) and sends it the signals when the first
// write into a temporary named "copy.dwg.saving-…" is seen. ignoring: it starts with SIGINT, SIGTERM and
// SIGHUP ignored, as under nohup; otherwise with their default actions, whatever this process does with
// them. Its wait status; sent tells whether the signals went while it wrote.
int SaveWhileSignalled(const fs::path& folder, const fs::path& drawing, const fs::path& script,
                       const std::vector<int>& signals, bool ignoring, bool& sent) {
  sent = false;
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_MODIFY) < 0) return -1;
  const int child = kvs::testing::startSignalTarget(KVS_HOST_PROGRAM, {"--open", drawing.string(), script.string()},
                                                   ignoring, folder);
  if (child < 0) {
    close(watch);
    return -1;
  }
  int status = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(100);
  while (!sent && std::chrono::steady_clock::now() < limit && waitpid(child, &status, WNOHANG) == 0) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    alignas(inotify_event) char events[4096];
    const ssize_t size = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < size && !sent;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len && std::string(event->name).starts_with("copy.dwg.saving-")) {
        sent = true;
        for (int signal : signals) sent = kill(child, signal) == 0 && sent;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  if (!sent) kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return status;
}

// SIGINT, SIGTERM or SIGHUP while SAVEAS writes its temporary: the temporary is removed and the program
// ends by the signal, as a caller expects of it; the drawing named is not written. Started with the three
// ignored, the program leaves them ignored: the save completes.
TEST(HostRunFailures, InterruptedSaveLeavesNoTemporary) {
  const fs::path folder = kvs::testing::scratch();
  const fs::path big = folder / "big.dwg";
  WriteLargeDrawing(big, 20000);
  const fs::path script = folder / "save.scr";
  std::ofstream(script) << "SAVEAS copy.dwg\n";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    bool sent = false;
    const int status = SaveWhileSignalled(folder, big, script, {signal}, false, sent);
    ASSERT_TRUE(sent) << "the save was never seen writing";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(NamesWith(folder, ".saving-"), std::vector<std::string>());
    EXPECT_FALSE(fs::exists(folder / "copy.dwg"));
  }
  bool sent = false;
  const int status = SaveWhileSignalled(folder, big, script, {SIGINT, SIGTERM, SIGHUP}, true, sent);
  ASSERT_TRUE(sent) << "the save was never seen writing";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(NamesWith(folder, ".saving-"), std::vector<std::string>());
  EXPECT_TRUE(fs::is_regular_file(folder / "copy.dwg"));
}

// A save the system refuses while it writes gives the system's reason: a file larger than the program
// may write (it does not end on the size limit's signal), and a folder the user may not write (run as the
// user nobody when this process is root, who may write anywhere). Nothing is left behind.
TEST(HostRunFailures, ASaveTheSystemRefusesGivesItsReason) {
  const fs::path folder = kvs::testing::scratch() / "shared";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all);
  const fs::path big = folder / "big.dwg";
  WriteLargeDrawing(big, 5000);
  const fs::path script = folder / "save.scr";
  std::ofstream(script) << "SAVEAS copy.dwg\nSAVEAS locked/plan.dwg\n";
  fs::permissions(script, fs::perms(0644));
  const fs::path locked = folder / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms(0555));

  kvs::testing::ProgramOptions options;
  options.folder = folder;
  options.limit = std::chrono::seconds(110);
  // A size limit of 64 KiB (ulimit counts blocks of 1 KiB in bash, 512 bytes in dash).
  const std::string limited = "ulimit -f 64; exec \"$0\" \"$@\"";
  std::vector<std::string> arguments = {"-c", limited, KVS_HOST_PROGRAM};
  arguments.insert(arguments.end(), {"--open", big.string(), script.string()});
  bool asNobody = false;
  if (geteuid() == 0) {
    const std::vector<std::string> prefix = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> test = prefix;
    test.insert(test.end(), {"/usr/bin/test", "-x", KVS_HOST_PROGRAM});
    if (kvs::testing::runProgram("/usr/bin/setpriv", test).exitCode != 0)
      GTEST_SKIP() << "the user nobody cannot run the program where it was built";
    std::vector<std::string> full = prefix;
    full.push_back("/bin/sh");
    full.insert(full.end(), arguments.begin(), arguments.end());
    arguments = full;
    asNobody = true;
  }
  const kvs::testing::ProgramRun run =
      kvs::testing::runProgram(asNobody ? "/usr/bin/setpriv" : "/bin/sh", arguments, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "kvshost: line 1: SAVEAS: cannot save \"copy.dwg\": cannot be written there: File too large "
            "(status 9010).\n"
            "kvshost: line 2: SAVEAS: cannot save \"locked/plan.dwg\": cannot be written there: Permission "
            "denied (status 9010).\n");
  EXPECT_FALSE(fs::exists(folder / "copy.dwg"));
  EXPECT_EQ(NamesWith(folder, ".saving-"), std::vector<std::string>());
  EXPECT_TRUE(fs::is_empty(locked));
}

// The options a user types first: the usage on standard output with exit 0, an option without its
// value named with what it needs, exit 2.
TEST(HostRunArguments, HelpAndOptionsWithoutTheirValue) {
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out, err;  // how each starts
  } cases[] = {
      {{"--help"}, 0, "usage: kvshost [--gate <module name>] [--open <drawing>] [--journal] <script>\n", ""},
      {{"--gate"}, 2, "", "kvshost: --gate needs a module name\nusage: kvshost"},
      {{"x.scr", "--open"}, 2, "", "kvshost: --open needs a drawing\nusage: kvshost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const Outcome run = RunHost(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_EQ(run.out.empty(), c.out.empty()) << run.out;
    EXPECT_EQ(run.err.empty(), c.err.empty()) << run.err;
  }
}

TEST(HostRunScript, KeepsCommandLinesAndEmptyLinesWithoutComments) {
  struct Case {
    const char* line;
    std::optional<std::u16string> command;  // nullopt: the line is refused
  } cases[] = {
      {"DEMOBLOB", u"DEMOBLOB"},
      {"  SAVEAS out/plan.dwg  \r", u"SAVEAS out/plan.dwg"},
      {"OPEN plan.dwg # reopen", u"OPEN plan.dwg"},
      {"OPEN plan.dwg\t# reopen", u"OPEN plan.dwg"},
      // A "#" inside a word is part of it.
      {"SAVEAS job#2.dwg", u"SAVEAS job#2.dwg"},
      {"# a comment", u""},
      {"\t \r", u""},
      {"", u""},
      {"SAVEAS pl\xC3\xA4n.dwg", u"SAVEAS pl\u00E4n.dwg"},
      // Bytes that are not UTF-8, in the command or its comment, and a NUL byte.
      {"SAVEAS a\xE9.dwg", std::nullopt},
      {"KVDEMOBLOB # \xFF", std::nullopt},
      {"SAVEAS \xED\xA0\x80.dwg", std::nullopt},  // an encoded surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptFile::CommandText(c.line), c.command) << c.line;
  constexpr char kWithNul[] = "SAVEAS a\0b.dwg";
  EXPECT_EQ(ScriptFile::CommandText(std::string_view(kWithNul, sizeof kWithNul - 1)), std::nullopt);

  const fs::path file = kvs::testing::scratch() / "lines.scr";
  // A UTF-8 byte-order mark, as some editors write, starts the file.
  // An empty line (blanks only) is kept with an empty text, as the Enter it stands for at a prompt; a
  // line holding only a comment is dropped.
  std::ofstream(file)
      << "\xEF\xBB\xBFKVDEMOLAYER\n# head\nDEMOBLOB\n\n  # indented\n\t \r\nDEMOREAD # again\n";
  std::string error;
  const auto lines = ScriptFile::Read(file, error);
  ASSERT_TRUE(lines) << error;
  std::vector<std::pair<int, std::u16string>> read;
  for (const ScriptLine& line : *lines) read.emplace_back(line.number, line.text);
  EXPECT_EQ(read, (std::vector<std::pair<int, std::u16string>>{
                      {1, u"KVDEMOLAYER"}, {3, u"DEMOBLOB"}, {4, u""}, {6, u""}, {7, u"DEMOREAD"}}));
  EXPECT_FALSE(ScriptFile::Read(kvs::testing::scratch(), error)) << "a folder is no script";
  EXPECT_FALSE(error.empty());
  constexpr char kNulOnLine2[] = "DEMOBLOB\nSAVEAS a\0.dwg\n";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(kNulOnLine2, sizeof kNulOnLine2 - 1);
  EXPECT_FALSE(ScriptFile::Read(file, error));
  EXPECT_EQ(error, "line 2 holds a NUL byte");
}

// The caps on a script's size and line length hold while the file is read: a line just within the cap
// reads, one byte more is refused naming the line, as is a file past the size cap.
TEST(HostRunScript, CapsTheScriptAndItsLines) {
  const fs::path file = kvs::testing::scratch() / "caps.scr";
  const std::string longest(ScriptFile::kMaxLineBytes, 'A');
  struct Case {
    std::string text;
    std::string error;  // empty: the script reads
  } cases[] = {
      {"KVDEMOMESSAGE\n" + longest + "\n", ""},
      {"KVDEMOMESSAGE\n" + longest + "B", "line 2 is longer than 64 KiB"},
      {"KVDEMOMESSAGE\n" + std::string(ScriptFile::kMaxScriptBytes, '#'), "larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    std::string error;
    const auto lines = ScriptFile::Read(file, error);
    EXPECT_EQ(lines.has_value(), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
  }
}

// Every cut and every flipped byte of a small script reads without harm: a script is plain text with
// no check of its own, so each version either reads as its own command lines (numbered within the
// file, trimmed, without comments, with no character the bytes did not hold) or is refused with a
// reason that names the line. A flipped byte is never valid UTF-8 beside plain text: every one is refused.
TEST(HostRunScript, DamagedScriptsReadAsTheirOwnLines) {
  const std::string sample = "# demo\nKVDEMOBLOB\n  SAVEAS out/plan.dwg \r\nOPEN plan.dwg # again\n";
  const fs::path file = kvs::testing::scratch() / "damaged.scr";
  const auto check = [&](const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::string error;
    const auto lines = ScriptFile::Read(file, error);
    if (!lines) {
      EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
      return false;
    }
    std::vector<std::string> rows(1);
    for (const char c : bytes) {
      if (c == '\n')
        rows.emplace_back();
      else
        rows.back().push_back(c);
    }
    const int count = static_cast<int>(rows.size());
    for (const ScriptLine& line : *lines) {
      EXPECT_GE(line.number, 1);
      EXPECT_LE(line.number, count);
      if (line.number < 1 || line.number > count) continue;
      // Only a line of blanks reads as empty (an Enter).
      if (line.text.empty()) {
        EXPECT_EQ(rows[line.number - 1].find_first_not_of(" \t\r"), std::string::npos) << line.number;
        continue;
      }
      EXPECT_EQ(line.text.find(u'#'), std::u16string::npos);
      EXPECT_EQ(line.text.find(u'\uFFFD'), std::u16string::npos);
      EXPECT_NE(line.text.front(), u' ');
      EXPECT_NE(line.text.back(), u' ');
    }
    return true;
  };
  for (std::size_t length = 0; length < sample.size(); ++length) EXPECT_TRUE(check(sample.substr(0, length)));
  for (std::size_t at = 0; at < sample.size(); ++at) {
    std::string flipped = sample;
    flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
    EXPECT_FALSE(check(flipped)) << "byte " << at;
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
