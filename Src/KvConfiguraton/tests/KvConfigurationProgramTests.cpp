// The configuration tool run as a program: argument vectors and standard input in, the lines it
// writes and its exit code out.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ToolRun {
  int exitCode = -1;  // -1 when the program did not end by itself
  std::string output;
  std::string errors;
};

// Writes input to the pipe (then closes it) and collects both output pipes until they close.
void Exchange(int inputFd, const std::string& input, int outputFd, int errorFd, ToolRun& run) {
  std::size_t inputSent = 0;
  if (input.empty()) {
    close(inputFd);
    inputFd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (outputFd >= 0 || errorFd >= 0) {
    pollfd fds[3] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}, {inputFd, POLLOUT, 0}};
    if (std::chrono::steady_clock::now() > deadline || poll(fds, 3, 1000) < 0) break;
    if (inputFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t sent = write(inputFd, input.data() + inputSent, input.size() - inputSent);
      inputSent += sent > 0 ? static_cast<std::size_t>(sent) : 0;
      if (sent <= 0 || inputSent == input.size()) {
        close(inputFd);
        inputFd = -1;
      }
    }
    int* fdsOut[2] = {&outputFd, &errorFd};
    std::string* texts[2] = {&run.output, &run.errors};
    for (int i = 0; i < 2; ++i) {
      if (*fdsOut[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t got = read(*fdsOut[i], buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      close(*fdsOut[i]);
      *fdsOut[i] = -1;
    }
  }
  for (int fd : {inputFd, outputFd, errorFd})
    if (fd >= 0) close(fd);
}

// Runs the tool with the arguments after its path and the given standard input; a run that has not
// ended after a minute is killed.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) return {};
  signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<std::string> argv = {KVS_KVCONFIGURATION_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, KVS_KVCONFIGURATION_PATH, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  ToolRun run;
  if (spawned != 0) {
    for (int fd : {inPipe[1], outPipe[0], errPipe[0]}) close(fd);
    return run;
  }
  Exchange(inPipe[1], input, outPipe[0], errPipe[0], run);
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) {
    // The pipes closed (or time ran out); give the program a moment, then end it.
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(100000);
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return run;
    }
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Lines as the tool writes them: each ends with CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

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

const std::string kPressEnter = "\r\nPress ENTER to continue...\r\n";

std::string Dialog(const std::string& databasePath) {
  return Lines({"The main dialog is not available; database path: \"" + databasePath + "\""});
}

std::string NotAvailable(const std::string& operation) {
  return Lines({"ERROR: operation " + operation + " is not available"});
}

const std::string kMultiple = Lines({"ERROR: multiple options aren't allowed"});

struct ToolCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::string output;  // every line written, in order
  int exitCode;
};

TEST(KvConfigurationProgram, CommandLinesGiveTheirLinesAndExitCodes) {
  const ToolCase cases[] = {
      // What runs and whether the dialog opens.
      {"no arguments: the dialog", {}, "", Dialog(""), 0},
      {"bare arguments are no options", {"work\\base", "other"}, "", Dialog(""), 0},
      {"an unknown option: nothing at all", {"-xyz"}, "", "", 0},
      {"an empty translate path runs nothing", {"-translate:"}, "", "", 0},
      {"switches that are no operation",
       {"-No3d", "/NoInv3d", "-WAIT", "-progress", "-rewrite", "-wkprates"},
       "",
       "",
       0},
      {"an operation that cannot run fails",
       {"/dest:B", "/src:A", "/SyncAll"},
       "",
       NotAvailable("SyncAll"),
       1},
      {"keys and switches ignore case", {"-DEST:B", "-Src:A", "-syncex"}, "", NotAvailable("SyncEx"), 1},
      {"convert runs first and is not counted", {"-convert", "-backup"}, "", NotAvailable("convert"), 1},
      {"a translate path is an operation", {"-translate:d:\\base.mdb"}, "", NotAvailable("translate"), 1},
      // Help.
      {"help waits for ENTER", {"/?"}, "\n", Usage() + kPressEnter, 0},
      {"help at the end of input", {"-HELP"}, "", Usage() + kPressEnter, 0},
      {"help ends the reading, the operation still runs",
       {"-backup", "/src:A", "/dest:B", "-?", "-SyncEx"},
       "\n",
       Usage() + NotAvailable("backup") + kPressEnter,
       1},
      // database: as the last option read.
      {"database: after an operation: operation, then dialog",
       {"-SyncEx", "-database:X"},
       "",
       NotAvailable("SyncEx") + Dialog("X"),
       1},
      {"database: ends the reading", {"-database:X", "-SyncEx"}, "", Dialog("X"), 0},
      {"database: loses its quotes", {"/database:\"C:\\work\\std.kvs\""}, "", Dialog("C:\\work\\std.kvs"), 0},
      {"database: loses every quote at both ends", {"/database:\"\"Q\""}, "", Dialog("Q"), 0},
      // One operation per run.
      {"two operations", {"-SyncEx", "-backup"}, "", kMultiple, 1},
      {"a command and an operation", {"-execcmd:cmd", "-restore"}, "", kMultiple, 1},
      {"two operations, then database:",
       {"-Clone", "-import", "-database:Y"},
       "",
       kMultiple + Dialog("Y"),
       1},
      // Registered commands: this program registers none, so a command name runs nothing.
      {"an unknown command runs nothing", {"-execcmd:_nosuch rest", "-cmdparam:42"}, "", "", 0},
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
      {"a conflict is only tested against earlier switches", {"-ForceVost3d", "-ForceInv3d"}, "", "", 0},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunTool(c.arguments, c.input);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.errors, "");
  }
}

}  // namespace
