// The headless host run as a whole: the program on the sample script with each gate build, the runs
// that must fail cleanly, and how the script file is read.
#include "ScriptFile.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// What a command of the sample prints when it runs, by its first word (the platform's commands carry
// its prefix on the command line).
const std::map<std::string, std::vector<std::string>> kOutputOf = {
    {"KVDEMOBLOB", {"DEMOBLOB: blob KvsDemoBlob written"}},
    {"KVDEMOSTREAM", {"DEMOSTREAM: stream KvsDemoStream written"}},
    {"KVDEMOLAYER", {"DEMOLAYER: layer KvsDemo"}},
    {"KVDEMOMESSAGE", {"DEMOMESSAGE: hello from the platform"}},
    // The nested command runs inside, the queued one after it.
    {"KVDEMORUN", {"DEMORUN: running", "DEMOMESSAGE: hello", "DEMORUN: done", "DEMOLAYER: layer KvsDemo"}},
    {"SAVEAS", {"host.events beginSave", "host.events saveComplete", "print Saved Drawing1.dwg as"}},
    {"CLOSE", {"host.events documentDestroyed Drawing1.dwg", "print Closed Drawing1.dwg."}},
    {"OPEN", {"host.events dwgFileOpened", "host.apps kLoadDwgMsg", "print Opened"}},
    {"KVDEMOREAD", {"DEMOREAD: blob KvsDemoBlob = \"platform data written by DEMOBLOB\""}},
};

std::string FirstWord(const std::u16string& line) {
  const std::string text = kvs::standin::ToUtf8(line);
  std::string word = text.substr(0, text.find(' '));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

struct GateBuild {
  const char* gate;  // the module name given to the program
  const char* file;  // the module's own file name, as it registers with the parser
};

void PrintTo(const GateBuild& build, std::ostream* out) { *out << build.gate; }

class HostRunTest : public testing::TestWithParam<GateBuild> {};

// The whole run in order: entry sequence, platform start, each script line with what it printed, the
// save, the blob read back from the reopened drawing, the platform stop, the unload, the end checks.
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
  bool reopened = false, readBack = false;
  for (const ScriptLine& line : *script) {
    markers.push_back("host.run line " + std::to_string(line.number) + " " + kvs::standin::ToUtf8(line.text));
    const std::string word = FirstWord(line.text);
    reopened |= word == "OPEN";
    readBack |= reopened && word == "KVDEMOREAD";
    auto output = kOutputOf.find(word);
    if (output != kOutputOf.end()) markers.insert(markers.end(), output->second.begin(), output->second.end());
  }
  ASSERT_TRUE(readBack) << "the sample reads the blob back after reopening the drawing";
  markers.insert(markers.end(), {"modules.kvsplatform stop " + gate, "host.apps kUnloadAppMsg " + gate,
                                 "win.debug debug KVSHOSTGATE.DLL process detach", "host run: end checks passed",
                                 "host run: done"});

  const Outcome run = RunHost({"--gate", gate, KVS_HOST_SAMPLE_SCRIPT});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FirstMissing(run.out, markers), "") << run.out;
  EXPECT_EQ(run.out.find("Unknown command"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Gates, HostRunTest,
                         testing::Values(GateBuild{"KVSHostGate2021", "kvsHostGate2021.dll"},
                                         GateBuild{"KVSHostGate2022", "kvsHostGate2022.dll"}),
                         [](const auto& info) { return std::string(info.param.gate); });

// A run that cannot go on ends with one clear message, a non-zero exit, no crash and nothing left
// loaded (the end checks still run and pass).
TEST(HostRunFailures, EndWithAClearMessageAndNothingLeftLoaded) {
  const fs::path folder = kvs::testing::scratch();
  const std::string script = (folder / "one.scr").string();
  std::ofstream(script) << "# nothing but a comment\n";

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
  } cases[] = {
      {"gate missing from the folder", {script}, bare / "kvshost",
       "kvshost: the gate module \"KVSHostGate2021\" is missing: no file " + (bare / "kvshostgate2021.so").string()},
      {"gate name mapping to no file", {"--gate", "KVSHostGate2099", script}, KVS_HOST_PROGRAM,
       "kvshost: the gate module \"KVSHostGate2099\" is missing"},
      {"gate given as a path", {"--gate", "../bin/kvshostgate2021", script}, KVS_HOST_PROGRAM,
       "kvshost: the gate \"../bin/kvshostgate2021\" is not a module name"},
      {"module without an entry point", {"--gate", "zr", script}, KVS_HOST_PROGRAM,
       "kvshost: the gate module \"zr\""},
      // The gate is loaded by then: it is unloaded again.
      {"drawing that does not open", {"--open", (folder / "none.dwg").string(), script}, KVS_HOST_PROGRAM,
       "kvshost: cannot open the drawing \"" + (folder / "none.dwg").string() + "\" (status 9010)"},
      {"script missing", {(folder / "none.scr").string()}, KVS_HOST_PROGRAM,
       "kvshost: cannot read the script file \"" + (folder / "none.scr").string() + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunHost(c.arguments, c.program);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.out.find("host run: end checks passed\nhost run: failed\n"), std::string::npos) << run.out;
  }
}

TEST(HostRunScript, KeepsCommandLinesWithoutCommentsAndBlanks) {
  struct Case {
    const char* line;
    const char16_t* command;
  } cases[] = {
      {"DEMOBLOB", u"DEMOBLOB"},
      {"  SAVEAS out/plan.dwg  \r", u"SAVEAS out/plan.dwg"},
      {"OPEN plan.dwg # reopen", u"OPEN plan.dwg"},
      {"# a comment", u""},
      {"\t \r", u""},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptFile::CommandText(c.line), c.command) << c.line;

  const fs::path file = kvs::testing::scratch() / "lines.scr";
  std::ofstream(file) << "# head\nDEMOBLOB\n\nDEMOREAD # again\n";
  std::string error;
  const auto lines = ScriptFile::Read(file, error);
  ASSERT_TRUE(lines) << error;
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0].number, 2);
  EXPECT_EQ((*lines)[1].number, 4);
  EXPECT_EQ((*lines)[1].text, u"DEMOREAD");
  EXPECT_FALSE(ScriptFile::Read(kvs::testing::scratch(), error)) << "a folder is no script";
  EXPECT_FALSE(error.empty());
}

// Every cut and every flipped byte of a small script reads without harm: a script is plain text with
// no check of its own, so each version either reads as its own command lines (numbered within the
// file, trimmed, without comments) or is refused with a reason.
TEST(HostRunScript, DamagedScriptsReadAsTheirOwnLines) {
  const std::string sample = "# demo\nKVDEMOBLOB\n  SAVEAS out/plan.dwg \r\nOPEN plan.dwg # again\n";
  const fs::path file = kvs::testing::scratch() / "damaged.scr";
  const auto check = [&](const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::string error;
    const auto lines = ScriptFile::Read(file, error);
    if (!lines) {
      EXPECT_FALSE(error.empty());
      return;
    }
    const int count = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (const ScriptLine& line : *lines) {
      EXPECT_GE(line.number, 1);
      EXPECT_LE(line.number, count);
      EXPECT_FALSE(line.text.empty());
      EXPECT_EQ(line.text.find(u'#'), std::u16string::npos);
      EXPECT_NE(line.text.front(), u' ');
      EXPECT_NE(line.text.back(), u' ');
    }
  };
  for (std::size_t length = 0; length < sample.size(); ++length) check(sample.substr(0, length));
  for (std::size_t at = 0; at < sample.size(); ++at) {
    std::string flipped = sample;
    flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
    check(flipped);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
