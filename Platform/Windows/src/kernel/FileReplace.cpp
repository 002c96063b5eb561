// Replacing a file through a flushed temporary and a rename, and the table of files being written that
// an interrupt removes.
#include <Windows/FileReplace.h>
#include <Windows/Testing/Faults.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <utility>

namespace kvs::standin {

namespace {

// As deep as the system itself follows links.
constexpr int kLinkDepth = 40;

thread_local int tReplaceError = 0;

// The table of files being written. A slot is claimed and freed atomically and its names are whole
// while it is marked in use, so the handler reads only whole names and never allocates; the journal's
// name is made when the slot is filled.
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSignalCount = std::size(kInterruptSignals);
struct WritingSlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled or freed, 2 in use
  bool journal = false;
  char name[PATH_MAX];
  char journalName[PATH_MAX + 8];
};
constexpr int kWritingSlots = 16;
WritingSlot gWriting[kWritingSlots];

// The handler's state: the dispositions found when it was installed, and for each signal whether the
// handler holds it (an ignored one is left alone). Changed under gTableLock with the signals blocked.
struct sigaction gBefore[kSignalCount];
volatile sig_atomic_t gHeld[kSignalCount];
int gInUse = 0;
std::mutex gTableLock;

int SignalIndex(int signal) {
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (kInterruptSignals[i] == signal) return static_cast<int>(i);
  return -1;
}

extern "C" void RemoveOnInterrupt(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  RemoveTemporariesBeingWritten();
  const int index = SignalIndex(signal);
  if (index >= 0) {
    const struct sigaction& before = gBefore[index];
    if (before.sa_flags & SA_SIGINFO) {
      if (before.sa_sigaction) before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler == SIG_DFL) {
      // Delivered once this handler returns (the signal is blocked while it runs), with the default
      // action: the process ends as the signal would have ended it.
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      sigaction(signal, &fallback, nullptr);
      raise(signal);
    } else if (before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
    }
  }
  errno = savedErrno;
}

// Blocks SIGINT, SIGTERM and SIGHUP in this thread for its life.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (int signal : kInterruptSignals) sigaddset(&interrupts, signal);
    pthread_sigmask(SIG_BLOCK, &interrupts, &m_before);
  }
  ~InterruptsHeld() {
    const int savedErrno = errno;
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    errno = savedErrno;
  }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t m_before;
};

// The first entry installs the handler for every signal not ignored; the last one out puts the earlier
// dispositions back. Called under gTableLock.
void InstallHandler() {
  struct sigaction action {};
  action.sa_sigaction = &RemoveOnInterrupt;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kInterruptSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    gHeld[i] = 0;
    if (sigaction(kInterruptSignals[i], nullptr, &gBefore[i]) != 0) continue;
    if (!(gBefore[i].sa_flags & SA_SIGINFO) && gBefore[i].sa_handler == SIG_IGN) continue;
    gHeld[i] = sigaction(kInterruptSignals[i], &action, nullptr) == 0;
  }
}

void UninstallHandler() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (gHeld[i]) sigaction(kInterruptSignals[i], &gBefore[i], nullptr);
    gHeld[i] = 0;
  }
}

// Enters the file in the table: its slot, or -1 when the name does not fit or no slot is free.
int NoteWriting(const std::filesystem::path& file, bool journal) {
  const std::string& name = file.native();
  if (name.size() >= PATH_MAX) return -1;
  std::lock_guard<std::mutex> lock(gTableLock);
  for (int slot = 0; slot < kWritingSlots; ++slot) {
    int free = 0;
    if (!gWriting[slot].state.compare_exchange_strong(free, 1)) continue;
    WritingSlot& entry = gWriting[slot];
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    std::memcpy(entry.journalName, name.c_str(), name.size());
    std::memcpy(entry.journalName + name.size(), "-journal", sizeof "-journal");
    entry.journal = journal;
    if (gInUse++ == 0) InstallHandler();
    entry.state.store(2);
    return slot;
  }
  return -1;
}

// A signal sent at a step of a write, for the tests of what an interrupt there leaves.
void SignalAtStep(const char* step) {
  if (const auto signal = kvs::testing::faults().check("win.file.signal", step))
    ::raise(static_cast<int>(*signal));
}

// Keeps the error number of a failed step for TakeReplaceError.
bool Failed() {
  tReplaceError = errno;
  return false;
}

std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  std::random_device random;
  const std::uint64_t number = (std::uint64_t(random()) << 32) | random();
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
  std::filesystem::path temporary = path;
  temporary += std::string(".saving-") + digits;
  return temporary;
}

// A new temporary beside the path, in the table of files being written, with the mode of the file it
// replaces; its descriptor, or -1.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary, int& entry) {
  struct stat replaced {};
  const bool replacing = ::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryName(path);
    const int fd = CreateFileBeingWritten(temporary, O_WRONLY, 0666, false, entry);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) tReplaceError = errno;
    if (fd < 0 || !replacing || ::fchmod(fd, replaced.st_mode & 07777) == 0) return fd;
    tReplaceError = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    FileWritten(entry);
    return -1;
  }
  tReplaceError = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::filesystem::path FinalLinkTarget(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int depth = 0; depth < kLinkDepth; ++depth) {
    std::error_code error;
    const std::filesystem::path text = std::filesystem::read_symlink(current, error);
    if (error) return current;  // no link (or none readable): the file itself
    current = text.is_absolute() ? text : current.parent_path() / text;
  }
  return path;
}

bool ReplaceFile(const std::filesystem::path& linkOrFile, const std::function<bool(int fd)>& write,
                 bool backup) {
  tReplaceError = 0;
  const std::filesystem::path path = FinalLinkTarget(linkOrFile);
  std::error_code linked;
  if (std::filesystem::is_symlink(path, linked)) {  // links that go round: never replace one
    tReplaceError = ELOOP;
    return false;
  }
  std::filesystem::path temporary;
  int entry = -1;
  const int fd = CreateTemporary(path, temporary, entry);
  if (fd < 0) return false;
  errno = 0;  // a writer that fails without a system error leaves none
  bool ok = (write(fd) || Failed()) && (::fsync(fd) == 0 || Failed());
  if (::close(fd) != 0) ok = ok && Failed();
  if (!ok) {
    ::unlink(temporary.c_str());
    FileWritten(entry);
    return false;
  }
  {
    // From the first rename to the last an interrupt waits: it never finds the old file moved away and
    // the new one not yet in its place.
    const InterruptsHeld held;
    const std::filesystem::path moved = std::filesystem::path(path).replace_extension(".bak");
    std::error_code error;
    const bool backedUp = backup && std::filesystem::exists(path, error);
    if (backedUp && ::rename(path.c_str(), moved.c_str()) != 0) {
      Failed();
      ::unlink(temporary.c_str());
      FileWritten(entry);
      return false;
    }
    // Once the old file has moved, the new one is the only copy: no longer a temporary to remove.
    FileWritten(entry);
    SignalAtStep("moved");
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      Failed();
      // The old file back in its place, then the temporary goes; while the old one is away it stays.
      if (!backedUp || ::rename(moved.c_str(), path.c_str()) == 0) ::unlink(temporary.c_str());
      return false;
    }
  }
  // The rename itself is kept only once the folder is on disk too.
  return SyncFolder(path.parent_path()) || Failed();
}

int TakeReplaceError() {
  return std::exchange(tReplaceError, 0);
}

void RemoveTemporariesBeingWritten() {
  for (WritingSlot& slot : gWriting) {
    if (slot.state.load() != 2) continue;
    ::unlink(slot.name);
    if (slot.journal) ::unlink(slot.journalName);
  }
}

int CreateFileBeingWritten(const std::filesystem::path& path, int flags, unsigned mode, bool journal,
                           int& entry) {
  entry = -1;
  const InterruptsHeld held;
  const int fd =
      ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  SignalAtStep("created");
  const int savedErrno = errno;
  entry = NoteWriting(path, journal);
  errno = savedErrno;
  return fd;
}

void FileWritten(int entry) {
  if (entry < 0 || entry >= kWritingSlots) return;
  const InterruptsHeld held;
  std::lock_guard<std::mutex> lock(gTableLock);
  gWriting[entry].state.store(1);
  gWriting[entry].state.store(0);
  if (--gInUse == 0) UninstallHandler();
}

bool SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

bool ReplaceFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  return ReplaceFileParts(path, {bytes});
}

bool ReplaceFileParts(const std::filesystem::path& path, std::initializer_list<std::string_view> parts) {
  return ReplaceFile(path, [parts](int fd) {
    return std::all_of(parts.begin(), parts.end(),
                       [fd](std::string_view part) { return WriteAll(fd, part); });
  });
}

}  // namespace kvs::standin
