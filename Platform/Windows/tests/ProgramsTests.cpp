// Running another program from a test: input in, both outputs and the end out, the working folder,
// and the runs that cannot start or do not end.
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::ProgramOptions;
using kvs::testing::ProgramRun;
using kvs::testing::runProgram;

// Runs real programs through runProgram and compares the returned ProgramRun with what the program
// is known to do. The first test feeds a table of shell scripts to /bin/sh; the second covers the
// working folder, the time limit and starts that fail. Exit code -1 goes with a run that ended by
// a signal, was stopped at its limit or never started, so the other fields tell these apart.
TEST(Programs, RunsByArgumentVectorAndCatchesWhatItDid) {
  const std::string big(1 << 20, 'x');  // more than a pipe holds: input and output must interleave
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    ProgramRun expected;
  } rows[] = {
      {"input echoed", {"-c", "cat"}, big, {true, 0, 0, false, big, ""}},
      {"both outputs and the code", {"-c", "printf out; printf err >&2; exit 3"}, "", {true, 3, 0, false, "out", "err"}},
      {"arguments kept as given", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "$HOME", ""}, "",
       {true, 0, 0, false, "a b|$HOME||", ""}},
      {"input not read", {"-c", "exit 0"}, big, {true, 0, 0, false, "", ""}},
      {"ended by a signal", {"-c", "kill -TERM $$"}, "", {true, -1, SIGTERM, false, "", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgramOptions options;
    options.input = row.input;
    // In the row about arguments "sh" becomes $0 and the rest become "$@". "a b" stays one
    // argument, $HOME is not expanded, and the empty argument still prints its bar, which gives "a
    // b|$HOME||".
    const ProgramRun run = runProgram("/bin/sh", row.arguments, options);
    EXPECT_EQ(run.started, row.expected.started);
    EXPECT_EQ(run.exitCode, row.expected.exitCode);
    EXPECT_EQ(run.signal, row.expected.signal);
    EXPECT_EQ(run.timedOut, row.expected.timedOut);
    // Sizes are compared first and the contents only as true or false, so a mismatch does not
    // print a megabyte of text.
    EXPECT_EQ(run.output.size(), row.expected.output.size());
    EXPECT_TRUE(run.output == row.expected.output);
    EXPECT_EQ(run.errors, row.expected.errors);
  }
}

TEST(Programs, WorkingFolderTimeLimitAndProgramsThatCannotStart) {
  const std::filesystem::path here = std::filesystem::current_path();
  ProgramOptions inScratch;
  inScratch.folder = kvs::testing::scratch();
  // With -P the program prints the path with symbolic links resolved, so the expected path has to
  // be made canonical as well.
  const ProgramRun pwd = runProgram("/bin/pwd", {"-P"}, inScratch);
  EXPECT_EQ(pwd.output, std::filesystem::canonical(kvs::testing::scratch()).string() + "\n");
  EXPECT_EQ(std::filesystem::current_path(), here) << "this process stays where it was";

  ProgramOptions shortLimit;
  shortLimit.limit = std::chrono::milliseconds(200);
  // The sleep of 30 seconds far exceeds the limit of 200 ms, so the run can only end by being
  // killed.
  const ProgramRun slow = runProgram("/bin/sleep", {"30"}, shortLimit);
  EXPECT_TRUE(slow.started);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.exitCode, -1);
  EXPECT_EQ(slow.signal, SIGKILL);

  for (const char* program : {"/nonexistent/program", "sh"}) {
    SCOPED_TRACE(program);
    const ProgramRun missing = runProgram(program, {});
    EXPECT_FALSE(missing.started) << "missing, or not an absolute path";
    EXPECT_EQ(missing.exitCode, -1);
  }
  ProgramOptions badFolder;
  badFolder.folder = kvs::testing::scratch() / "missing";
  // A missing working folder prevents the start; the program is not run in the current folder
  // instead.
  EXPECT_FALSE(runProgram("/bin/pwd", {}, badFolder).started);
}

}  // namespace KVS_UNITY_ID
}  // namespace
