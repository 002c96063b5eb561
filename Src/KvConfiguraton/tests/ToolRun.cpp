// Runs the configuration tool as a child process: argument vectors and standard input in, the lines
// it writes and its exit code out.
#include "ToolRun.h"

#include <Windows/Testing/Programs.h>

#include <gtest/gtest.h>

// Runs the tool with the arguments after its path and the given standard input; a run that has not
// ended after a minute is killed.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input) {
  kvs::testing::ProgramOptions options;
  options.input = input;
  const kvs::testing::ProgramRun ran = kvs::testing::runProgram(KVS_KVCONFIGURATION_PATH, arguments, options);
  return ToolRun{ran.exitCode, ran.output, ran.errors};
}

void ExpectRun(const std::vector<std::string>& arguments, const ExpectedRun& expected,
               const std::string& input) {
  ToolRun run = RunTool(arguments, input);
  EXPECT_EQ(run.output, expected.output);
  EXPECT_EQ(run.exitCode, expected.exitCode);
  if (expected.dialog) {
    const std::string line = kMainDialogLine;
    const bool ends = run.errors.size() >= line.size() && run.errors.compare(run.errors.size() - line.size(), line.size(), line) == 0;
    EXPECT_TRUE(ends) << run.errors;
    if (ends) run.errors.resize(run.errors.size() - line.size());
  } else {
    EXPECT_EQ(run.errors.find(kMainDialogLine), std::string::npos) << run.errors;
  }
  if (expected.exitCode == 0) {
    EXPECT_EQ(run.errors, "");
    return;
  }
  EXPECT_EQ(run.errors.rfind("KvConfiguration: ", 0), 0u) << run.errors;
  EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
  EXPECT_NE(run.errors.find(expected.reason), std::string::npos) << run.errors;
}

// Lines as the tool writes them: each ends with CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
