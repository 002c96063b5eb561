// Replacing a file through a flushed temporary and a rename.
#include <Windows/FileReplace.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

namespace kvs::standin {

namespace {

// As deep as the system itself follows links.
constexpr int kLinkDepth = 40;

thread_local int tReplaceError = 0;

// The temporaries being written, by name, for a signal handler to remove: fixed slots, claimed and freed
// atomically, so that the handler reads only whole names and never allocates.
struct WritingSlot {
  std::atomic<int> state{0};  // 0 free, 1 being claimed or freed, 2 holds a name
  char name[PATH_MAX];
};
constexpr int kWritingSlots = 8;
WritingSlot gWriting[kWritingSlots];

// Notes the temporary as being written; its slot, or -1 when the name does not fit or no slot is free
// (then an interrupt leaves it).
int NoteWriting(const std::filesystem::path& temporary) {
  const std::string& name = temporary.native();
  if (name.size() >= PATH_MAX) return -1;
  for (int slot = 0; slot < kWritingSlots; ++slot) {
    int free = 0;
    if (!gWriting[slot].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(gWriting[slot].name, name.c_str(), name.size() + 1);
    gWriting[slot].state.store(2);
    return slot;
  }
  return -1;
}

void NoteWritten(int slot) {
  if (slot < 0) return;
  gWriting[slot].state.store(1);
  gWriting[slot].state.store(0);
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

// A new temporary beside the path with the mode of the file it replaces; its descriptor, or -1.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  struct stat replaced {};
  const bool replacing = ::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryName(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) tReplaceError = errno;
    if (fd < 0 || !replacing || ::fchmod(fd, replaced.st_mode & 07777) == 0) return fd;
    tReplaceError = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return -1;
  }
  tReplaceError = EEXIST;
  return -1;
}

// Flushes the folder's entries (a rename in it); a file system that cannot sync folders passes.
bool SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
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
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) return false;
  const int slot = NoteWriting(temporary);
  bool ok = write(fd) && (::fsync(fd) == 0 || Failed());
  if (::close(fd) != 0) ok = ok && Failed();
  std::error_code error;
  if (ok && backup && std::filesystem::exists(path, error))
    std::filesystem::rename(path, std::filesystem::path(path).replace_extension(".bak"), error);
  if (ok && !error) std::filesystem::rename(temporary, path, error);
  if (ok && error) tReplaceError = error.value();
  if (!ok || error) {
    ::unlink(temporary.c_str());
    NoteWritten(slot);
    return false;
  }
  NoteWritten(slot);
  // The rename itself is kept only once the folder is on disk too.
  return SyncFolder(path.parent_path()) || Failed();
}

int TakeReplaceError() {
  return std::exchange(tReplaceError, 0);
}

void RemoveTemporariesBeingWritten() {
  for (WritingSlot& slot : gWriting)
    if (slot.state.load() == 2) ::unlink(slot.name);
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
