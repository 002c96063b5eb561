// The host run with the gate's own commands and the host's file commands: each own command once, with
// the script's lines answering what the commands ask, and the file commands' checks before a save or an
// open.
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;  // 128 + the signal when the program was killed
  std::string out, err;
};

// Writes the script into the scratch folder and runs the program on it there.
Outcome RunScript(const std::string& text, const std::vector<std::string>& options = {}) {
  const fs::path script = kvs::testing::scratch() / "run.scr";
  std::ofstream(script, std::ios::binary | std::ios::trunc) << text;
  std::vector<std::string> arguments = options;
  arguments.push_back(script.string());
  kvs::testing::ProgramOptions settings;
  settings.folder = kvs::testing::scratch();
  settings.limit = std::chrono::seconds(110);
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(KVS_HOST_PROGRAM, arguments, settings);
  return {run.signal ? 128 + run.signal : run.exitCode, run.output, run.errors};
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What a user must never read: the harness's own words and raw pointers.
void ExpectUserWords(const Outcome& run) {
  for (const std::string* text : {&run.out, &run.err})
    for (const char* word : {"misuse", "script:", "expected", "0x"})
      EXPECT_EQ(text->find(word), std::string::npos) << word << " in\n" << *text;
}

class HostRunOwnCommands : public testing::TestWithParam<const char*> {};

// Plotting the sheets leaves the gate unloadable: the run ends with the command's status and every end
// check passes (the gate was left in the resource chain and its unload hook ran after its statics were
// gone).
TEST_P(HostRunOwnCommands, TestPlotPassesTheEndChecks) {
  const Outcome run = RunScript("KVtestplot\n", {"--gate", GetParam()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("host run: end checks passed\nhost run: done\n"), std::string::npos) << run.out;
}

// Every own command of the module runs once. The lines after a command that asks for input answer it,
// as typed; a command that waits for what a script cannot give (a pick, a selection of platform
// objects, a platform dialog) has its line refused in words and gets no answer. The end checks pass.
TEST_P(HostRunOwnCommands, EachRunsOnceWithTheScriptAnswering) {
  const Outcome run = RunScript(
      "KVREdit\nKVDEdit\nKVGEdit\nnothing\nKVFEdit\nKVEdit\nKVtestplot\nKVtestSolid\nKVregen\nKVRegenObj\n"
      "KVzoom\nKVExplodeAll\nNo\nKVex\nKVfex\nKVSetGost\nKVExplodePseudo\nno\nKVPerp\nKVFree\nKVParal\n"
      "KVAlong\nKVEraseObj\nKVConvertTable\nnothing\nKVConvertTableA\nnothing\nKVConvertTableN\nnothing\n"
      "KVInEdit\nKVTabs\nKvsDemo\nKVTabs2\nBolts\nKVBrowser\nKvsDemo\nKVforcedraw\nKVfix266\nNo\nKVsm\nKVsm\n"
      "KVToolbar KvsDemoTools\nKVToolbarShowAll\nKVToolbarHideAll\nKVScale\nKVGetScale\nKVSetScale\n"
      "kvtrelmark sign of roughness\n",
      {"--gate", GetParam()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::vector<std::string> refused = {
      "kvshost: line 3: KVGEdit asked \"Select object:\", and line 4 (\"nothing\") is no answer to it",
      "kvshost: line 5: KVFEdit asked \"Select objects:\", which takes a pick, not a script line",
      "kvshost: line 6: KVEdit asked \"Select objects:\", which takes a pick, not a script line",
      "kvshost: line 14: KVex waits for a selection of platform objects, which a script cannot give; it got none",
      "kvshost: line 15: KVfex waits for a selection of platform objects, which a script cannot give; it got none",
      "kvshost: line 24: KVConvertTable asked \"Select table:\", and line 25 (\"nothing\") is no answer to it",
      "kvshost: line 26: KVConvertTableA asked \"Select table:\", and line 27 (\"nothing\") is no answer to it",
      "kvshost: line 28: KVConvertTableN asked \"Select table:\", and line 29 (\"nothing\") is no answer to it",
      "kvshost: line 30: KVInEdit waits for an edit in a platform dialog, which a script cannot give; it got none",
      "kvshost: line 46: KVGetScale waits for a selection of platform objects, which a script cannot give; it got "
      "none",
      "kvshost: line 47: KVSetScale waits for a selection of platform objects, which a script cannot give; it got "
      "none",
  };
  EXPECT_EQ(Lines(run.err), refused);
  // Each answer follows its prompt naming its line and command, and the commands after an answer run as
  // commands. The message boxes show the gate's own texts.
  for (const char* shown :
       {"Command: KVExplodeAll\nKvPlatform: Explode all objects of KvPlatform?\nline 13 answers "
        "KVExplodeAll: No\n",
        "\nline 34 answers KVTabs2: Bolts\nPalette \"Bolts\" not found\n",
        "Command: KVforcedraw\nForced draw is Switched ON\n",
        "Command: KVfix266\nKvPlatform: This command removes service information from all dimensions of "
        "current drawing.",
        "Continue processing?\nline 39 answers KVfix266: No\nCommand: KVsm\nCommand: KVsm\n",
        "Command: KVToolbar KvsDemoTools\n", "Trelmark.dll not loaded.\n",
        "38 commands, 10 answers, 11 refused\nhost run: end checks passed\nhost run: failed\n"})
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
  ExpectUserWords(run);
}

INSTANTIATE_TEST_SUITE_P(Gates, HostRunOwnCommands, testing::Values("KVSHostGate2021", "KVSHostGate2022"),
                         [](const auto& info) { return std::string(info.param); });

// A prompt that finds no line left refuses its command's line, naming the line and the prompt; a
// message box takes a line naming its button; the words after a command stay its input. An empty line
// answers a prompt with Enter and is skipped elsewhere; a comment-only line is never an answer. A text
// the command rejects in its own words is still its answer: the line shows as one and the run passes.
TEST(HostRunAnswers, ScriptLinesAnswerPromptsOrTheLineIsRefused) {
  const struct {
    const char* name;
    std::string script;
    int exitCode;
    std::string err;    // standard error whole
    std::string shown;  // a part of standard output
  } cases[] = {
      {"no line left", "KVDEMOMESSAGE\nKVTabs2\n", 1,
       "kvshost: line 2: KVTabs2 asked \"Type palette name:\" and the script has no line left to answer it\n",
       "Command: KVTabs2\nType palette name:\nhost run: gate KVSHostGate2021, 2 commands, 0 answers, 1 "
       "refused\n"},
      {"message box answered", "KVExplodeAll\nyes\nKVDEMOMESSAGE\n", 0, "",
       "Explode all objects of KvPlatform?\nline 2 answers KVExplodeAll: yes\nCommand: KVDEMOMESSAGE\n"},
      {"message box with no button named", "KVExplodeAll\nperhaps\n", 1,
       "kvshost: line 1: KVExplodeAll showed a message box, and line 2 (\"perhaps\") names no button (OK, "
       "Cancel, Yes, No, Abort, Retry or Ignore)\n",
       "line 2 answers KVExplodeAll: perhaps\nhost run: gate KVSHostGate2021, 1 command, 1 answer, 1 "
       "refused\n"},
      {"message box answered by an empty line", "KVExplodeAll\n\n", 1,
       "kvshost: line 1: KVExplodeAll showed a message box, and line 2 (Enter) names no button (OK, Cancel, "
       "Yes, No, "
       "Abort, Retry or Ignore)\n",
       "line 2 answers KVExplodeAll: <Enter>\n"},
      {"words on the command's line", "KVToolbar KvsDemoTools\nKVDEMOMESSAGE\n", 0, "",
       "Command: KVToolbar KvsDemoTools\nCommand: KVDEMOMESSAGE\n"},
      // The answer looks like a command: it is still the answer, shown as one and counted apart.
      {"answer rejected by the command", "KVTabs2\nSAVEAS out.dwg\nKVDEMOMESSAGE\n", 0, "",
       "Type palette name:\nline 2 answers KVTabs2: SAVEAS out.dwg\nPalette \"SAVEAS out.dwg\" not found\n"
       "Command: KVDEMOMESSAGE\nDEMOMESSAGE: hello from the platform\n"
       "host run: gate KVSHostGate2021, 2 commands, 1 answer, 0 refused\n"},
      // A keyword prompt that turns an answer down and asks again refuses the command's line; the next
      // lines run as commands.
      {"keyword prompt asking again", "KVTabs\nnothing\nKVDEMOMESSAGE\n", 1,
       "kvshost: line 1: KVTabs asked \"Select tab to toggle or [show all S/hide all H/KvsDemo]<hide all H>:\", and "
       "line 2 (\"nothing\") is no answer to it\n",
       "Invalid option keyword.\nSelect tab to toggle or [show all S/hide all H/KvsDemo]<hide all H>:\n"
       "Command: KVDEMOMESSAGE\nDEMOMESSAGE: hello from the platform\n"},
      // The platform's palette, as the README's example uses it.
      {"palette of the run", "KVTabs2\nKvsDemo\nShow\nKVDEMOMESSAGE\n", 0, "",
       "line 2 answers KVTabs2: KvsDemo\nSelect operation or [Show/Join/sEparate]<Show>:\n"
       "line 3 answers KVTabs2: Show\nCommand: KVDEMOMESSAGE\n"},
      {"empty line as Enter", "KVTabs2\n\nKVDEMOMESSAGE\n", 0, "",
       "line 2 answers KVTabs2: <Enter>\nPalette \"\" not found\nCommand: KVDEMOMESSAGE\n"
       "DEMOMESSAGE: hello from the platform\nhost run: gate KVSHostGate2021, 2 commands, 1 answer, 0 "
       "refused\n"},
      {"comment-only line skipped", "KVTabs2\n  # the name\nBolts\n", 0, "",
       "line 3 answers KVTabs2: Bolts\nPalette \"Bolts\" not found\n"
       "host run: gate KVSHostGate2021, 1 command, 1 answer, 0 refused\n"},
      // A command asking the same prompt again after taking its answer (a "next point" loop) gets the next
      // line each time, up to the Enter that ends it.
      {"looping prompt", "LINE\n0,0\n10,0\n10,10\n\nKVDEMOMESSAGE\n", 0, "",
       "Specify next point:\nline 4 answers LINE: 10,10\nSpecify next point:\nline 5 answers LINE: <Enter>\n"
       "Command: KVDEMOMESSAGE\nDEMOMESSAGE: hello from the platform\n"
       "host run: unsaved changes dropped at the end of the run: Drawing1.dwg (a SAVEAS in the script keeps "
       "them)\nhost run: gate KVSHostGate2021, 2 commands, 4 answers, 0 refused\n"},
      // One that turns the answer down and asks again (the host's own re-prompt) refuses the line.
      {"looping prompt turning an answer down", "LINE\n0,0\nnothing\nKVDEMOMESSAGE\n", 1,
       "kvshost: line 1: LINE asked \"Specify next point:\", and line 3 (\"nothing\") is no answer to it\n",
       "line 3 answers LINE: nothing\nInvalid point.\nSpecify next point:\nCommand: KVDEMOMESSAGE\n"},
      {"empty lines between commands", "\nKVDEMOMESSAGE\n\n \t\r\nKVDEMOMESSAGE\n\n", 0, "",
       "Command: KVDEMOMESSAGE\nDEMOMESSAGE: hello from the platform\nCommand: KVDEMOMESSAGE\n"
       "DEMOMESSAGE: hello from the platform\nhost run: gate KVSHostGate2021, 2 commands, 0 answers, 0 "
       "refused\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunScript(c.script);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("host run: end checks passed\n"), std::string::npos) << run.out;
    ExpectUserWords(run);
  }
}

// Control characters of a script line (an escape sequence that would drive the user's terminal) show
// escaped on standard output as on standard error: no byte below 0x20 but the line end, nor DEL or a C1
// control, reaches either stream.
TEST(HostRunAnswers, ControlCharactersShowEscapedOnBothStreams) {
  const Outcome run = RunScript("KVTabs2\n\x1B]0;title\x07\nKV\x1B[2J\x7F\xC2\x9B\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("line 2 answers KVTabs2: \\x1B]0;title\\x07\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Command: KV\\x1B[2J\\x7F\\u009B\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Unknown command \"KV\\x1B[2J\\x7F\\u009B\""), std::string::npos) << run.err;
  for (const std::string* text : {&run.out, &run.err}) {
    for (const unsigned char c : *text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << int(c);
    EXPECT_EQ(text->find("\xC2\x9B"), std::string::npos);
  }
}

// A platform message starts a line of its own without an empty line before it.
TEST(HostRunAnswers, PlatformMessagesFollowTheirCommandDirectly) {
  const Outcome run = RunScript("KVDEMOMESSAGE\nKVDEMOMESSAGE\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("\n\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.rfind("Command: KVDEMOMESSAGE\nDEMOMESSAGE: hello from the platform", 0), 0u) << run.out;
}

// SAVEAS replaces only a drawing of the format it writes, never anything else that exists there and
// never the running script; a name without an extension gets ".dwg" and the document takes the saved
// name. OPEN says so of a drawing already open and of a DXF file.
TEST(HostRunFileCommands, SaveAndOpenCheckTheirFiles) {
  const fs::path folder = kvs::testing::scratch();
  std::ofstream(folder / "notes.txt") << "not a drawing\n";
  std::ofstream(folder / "notes.dxf") << "not a drawing\n";
  std::ofstream(folder / "standards.kvs") << "SQLite format 3";
  ASSERT_EQ(mkfifo((folder / "pipe.dwg").c_str(), 0600), 0);
  fs::create_directory(folder / "folder.dwg");
  const std::string script = (folder / "run.scr").string();

  const Outcome run = RunScript(
      "SAVEAS notes.txt\nSAVEAS notes.dxf\nSAVEAS standards.kvs\nSAVEAS pipe.dwg\nSAVEAS folder.dwg\n"
      "SAVEAS " + script + "\n"
      "SAVEAS plan\nSAVEAS plan.dxf\nSAVEAS plan.dwg\nSAVEAS plan.dxf\nCLOSE\nOPEN plan.dwg\nOPEN plan.dwg\n"
      "OPEN plan.dxf\n");
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> refused = {
      "kvshost: line 1: SAVEAS: cannot save \"notes.txt\": it exists and is not a drawing.",
      "kvshost: line 2: SAVEAS: cannot save \"notes.dxf\": it exists and is not a DXF file.",
      "kvshost: line 3: SAVEAS: cannot save \"standards.kvs\": it exists and is not a drawing.",
      "kvshost: line 4: SAVEAS: cannot save \"pipe.dwg\": it exists and is not a regular file.",
      "kvshost: line 5: SAVEAS: cannot save \"folder.dwg\": it exists and is not a regular file.",
      "kvshost: line 6: SAVEAS: cannot save \"" + script + "\": it is the script being run.",
      "kvshost: line 13: OPEN: \"plan.dwg\" is open already (plan.dwg).",
      "kvshost: line 14: OPEN: cannot open \"plan.dxf\": DXF files are written, not read.",
  };
  EXPECT_EQ(Lines(run.err), refused);
  EXPECT_EQ(ReadAll(folder / "notes.txt"), "not a drawing\n");
  EXPECT_EQ(ReadAll(folder / "notes.dxf"), "not a drawing\n");
  EXPECT_EQ(ReadAll(folder / "standards.kvs"), "SQLite format 3");
  EXPECT_EQ(ReadAll(script).rfind("SAVEAS notes.txt\n", 0), 0u);
  EXPECT_TRUE(fs::is_fifo(folder / "pipe.dwg"));
  EXPECT_FALSE(fs::exists(folder / "plan")) << "the name without an extension gets \".dwg\"";
  // A drawing and a DXF file of the host's own are replaced; the drawing saved under a new name bears it.
  for (const char* shown : {"Saved Drawing1.dwg as \"plan.dwg\".\n", "Saved plan.dwg as \"plan.dxf\".\n",
                            "Saved plan.dwg as \"plan.dwg\".\n", "Closed plan.dwg.\n", "Opened \"plan.dwg\".\n"})
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
  EXPECT_NE(run.out.find("14 commands, 0 answers, 8 refused\nhost run: end checks passed\n"),
            std::string::npos)
      << run.out;
}

// SAVEAS refuses a name that names a folder (its last part empty, "." or "..") before ".dwg" is added,
// and the drawing file of another open document; a backslash is a folder separator and the messages
// name the path written; a file that cannot be written gives the system's reason.
TEST(HostRunFileCommands, SaveAsRefusesFolderNamesAndOpenDrawingsInWords) {
  const fs::path folder = kvs::testing::scratch();
  fs::create_directory(folder / "sub");
  const std::string longName(240, 'n');
  const Outcome run = RunScript(
      "SAVEAS .\nSAVEAS ..\nSAVEAS sub/\nSAVEAS sub\\.\nSAVEAS c:plan.dwg\nSAVEAS sub\\x\n"
      "SAVEAS a.dwg\nSAVEAS b.dwg\nOPEN a.dwg\nSAVEAS b.dwg\nSAVEAS a.dwg\n"
      "SAVEAS none/c.dwg\nSAVEAS " +
      longName + "\nSAVEAS .dwg\nSAVEAS sub/.DXF\nSAVEAS \"  \"\nSAVEAS \"sub/  \"\n");
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> refused = {
      "kvshost: line 1: SAVEAS: cannot save \".\": it names a folder, not a file.",
      "kvshost: line 2: SAVEAS: cannot save \"..\": it names a folder, not a file.",
      "kvshost: line 3: SAVEAS: cannot save \"sub/\": it names a folder, not a file.",
      "kvshost: line 4: SAVEAS: cannot save \"sub/.\": it names a folder, not a file.",
      "kvshost: line 5: SAVEAS: cannot save \"c:plan.dwg\": not a usable file name (status 3).",
      "kvshost: line 10: SAVEAS: cannot save \"b.dwg\": it is open already (b.dwg).",
      "kvshost: line 12: SAVEAS: cannot save \"none/c.dwg\": cannot be written there: No such file or "
      "directory "
      "(status 9010).",
      "kvshost: line 13: SAVEAS: cannot save \"" + longName +
          ".dwg\": cannot be written there: File name too long "
          "(status 9010).",
      // A last part that is only an extension, or only blanks, names no file of its own.
      "kvshost: line 14: SAVEAS: cannot save \".dwg\": its last part is only an extension, with no name before "
      "it.",
      "kvshost: line 15: SAVEAS: cannot save \"sub/.DXF\": its last part is only an extension, with no name "
      "before it.",
      "kvshost: line 16: SAVEAS: a file name is needed.",
      "kvshost: line 17: SAVEAS: cannot save \"sub/ \": its last part is only blanks.",
  };
  EXPECT_EQ(Lines(run.err), refused);
  // Nothing hidden was written, the backslash name went into the folder, and the open drawing's file
  // is the one its own document wrote.
  for (const fs::path& hidden : {folder / "..dwg", folder / "sub" / ".dwg", folder / "sub" / "..dwg",
                                 folder / ".dwg.dwg", folder / "sub" / ".DXF", folder / " .dwg",
                                 folder / "  .dwg", folder / "sub" / "  .dwg"})
    EXPECT_FALSE(fs::exists(hidden)) << hidden;
  EXPECT_TRUE(fs::is_regular_file(folder / "sub" / "x.dwg"));
  for (const char* shown : {"Saved Drawing1.dwg as \"sub/x.dwg\".\n", "Saved a.dwg as \"b.dwg\".\n",
                            "Opened \"a.dwg\".\n", "Saved a.dwg as \"a.dwg\".\n"})
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
}

// CLOSE and QUIT drop no unsaved change unasked: a drawing changed since it was made, read or saved is
// asked about ("Save changes to ...?"), the next line answering; Yes saves it under its own name (one
// never saved is refused), No discards the changes, Enter cancels. An unchanged drawing closes unasked.
// A run that ends with unsaved changes names the drawing.
TEST(HostRunFileCommands, CloseAndQuitAskBeforeUnsavedChangesGo) {
  const fs::path folder = kvs::testing::scratch();
  const std::string dimension = "DIMROTATED 0,0 100,0 50,20 0\n";
  const std::string unsaved =
      "host run: unsaved changes dropped at the end of the run: Drawing1.dwg (a SAVEAS in the script keeps them)\n";
  const struct {
    const char* name;
    std::string script;
    int exitCode;
    std::string err;                  // standard error whole
    std::vector<std::string> shown;   // parts of standard output
    std::vector<std::string> absent;  // what standard output must not hold
  } cases[] = {
      {"close after a change, saved", "SAVEAS base.dwg\nSAVEAS c.dwg\n" + dimension + "KVDEMOBLOB\nCLOSE\nYes\n"
       "OPEN c.dwg\nKVDEMOREAD\n", 0, "",
       {"Command: CLOSE\nSave changes to c.dwg? [Yes/No/Cancel] <Cancel>: \nline 6 answers CLOSE: Yes\n"
        "Saved c.dwg.\nClosed c.dwg.\nCommand: OPEN c.dwg\n",
        "DEMOREAD: blob KvsDemoBlob = \"platform data written by DEMOBLOB\""},
       {"unsaved changes"}},
      {"close after a change, discarded", dimension + "CLOSE\nno\n", 0, "",
       {"line 3 answers CLOSE: no\nChanges to Drawing1.dwg discarded.\nClosed Drawing1.dwg.\n"}, {"unsaved changes"}},
      {"close after a change, cancelled", dimension + "CLOSE\n\n", 0, "",
       {"line 3 answers CLOSE: <Enter>\nCLOSE: cancelled; Drawing1.dwg stays open with its unsaved changes.\n",
        unsaved},
       {"Closed"}},
      {"close of a drawing never saved, answered Yes", dimension + "CLOSE\nYes\n", 1,
       "kvshost: line 2: CLOSE: Drawing1.dwg was never saved: save it with SAVEAS <path>, or answer No to discard "
       "its changes.\n",
       {unsaved}, {"Closed"}},
      {"close unchanged", "SAVEAS u.dwg\nCLOSE\nOPEN u.dwg\n", 0, "",
       {"Closed u.dwg.\nCommand: OPEN u.dwg\nOpened \"u.dwg\".\n", "3 commands, 0 answers"},
       {"Save changes", "unsaved changes"}},
      {"quit after a change, discarded", "SAVEAS base.dwg\nSAVEAS q.dwg\n" + dimension + "QUIT\nNo\n", 0, "",
       {"line 5 answers QUIT: No\nChanges to q.dwg discarded.\nQuit: 1 drawing(s) closed.\n"},
       {"unsaved changes"}},
      {"end of the script with unsaved changes", dimension, 0, "", {unsaved}, {"Save changes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunScript(c.script);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
    for (const std::string& shown : c.shown) EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
    for (const std::string& absent : c.absent) EXPECT_EQ(run.out.find(absent), std::string::npos) << absent << " in\n" << run.out;
    EXPECT_NE(run.out.find("host run: end checks passed\n"), std::string::npos) << run.out;
  }
  // Yes saved the dimension with the drawing; No left the saved file as it was.
  EXPECT_GT(fs::file_size(folder / "c.dwg"), fs::file_size(folder / "base.dwg"));
  EXPECT_EQ(ReadAll(folder / "q.dwg"), ReadAll(folder / "base.dwg"));
}

// A dimension regenerated in each of ten open, regenerate, save cycles leaves the file's size as it was:
// the parts the regeneration erased are not filed.
TEST(HostRunFileCommands, ErasedPartsAreNotFiledAgainAndAgain) {
  std::string script = "DIMROTATED 0,0 100,0 50,20 0\nSAVEAS c1.dwg\n";
  for (int cycle = 2; cycle <= 10; ++cycle)
    script += "CLOSE\nOPEN c" + std::to_string(cycle - 1) + ".dwg\nKVregen\nSAVEAS c" + std::to_string(cycle) + ".dwg\n";
  const Outcome run = RunScript(script);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const fs::path folder = kvs::testing::scratch();
  const std::uintmax_t first = fs::file_size(folder / "c2.dwg");
  for (int cycle = 2; cycle <= 10; ++cycle)
    EXPECT_EQ(fs::file_size(folder / ("c" + std::to_string(cycle) + ".dwg")), first) << cycle;
}

}  // namespace KVS_UNITY_ID
}  // namespace
