// Runs the configuration tool as a child process: argument vectors and standard input in, the lines
// it writes and its exit code out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
  int exitCode = -1;  // -1 when the program did not end by itself
  std::string output;
  std::string errors;
};

// Runs the tool with the arguments after its path and the given standard input; a run that has not
// ended after a minute is killed.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "");
// The same in the given working folder.
ToolRun RunToolIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments);

// Runs the tool with standard output and error on one pseudo-terminal, as a person at a terminal sees
// it (the terminal turns each line feed into CR LF). Standard input is that terminal, or with
// openPipe a pipe that stays open and empty until the run ends. output holds everything shown; a run
// not ended after 20 seconds is killed.
ToolRun RunToolAtTerminal(const std::vector<std::string>& arguments, bool openPipe);

// What a run must give: its output and exit code. A run that ends with 0 writes nothing on standard
// error; any other writes exactly one reason line there ("KvConfiguration: ..."), which holds reason
// when one is given. A run that opens the main dialog ends its standard error with the dialog's
// line: without a terminal it answers Cancel.
struct ExpectedRun {
  std::string output;
  int exitCode;
  std::string reason = "";
  bool dialog = false;
};

// The line a run that opens the main dialog writes on standard error.
inline constexpr const char* kMainDialogLine =
    "Dialog \"KvConfiguration\" needs a terminal; answered Cancel.\n";

// Runs the tool and checks the run against expected.
void ExpectRun(const std::vector<std::string>& arguments, const ExpectedRun& expected,
               const std::string& input = "");

// Lines as the tool writes them: each ends with CR LF.
std::string Lines(const std::vector<std::string>& lines);
