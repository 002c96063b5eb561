// The library's temporary files: made beside a destination, renamed onto it once complete.
#include "TemporaryFile.h"

#include <Windows/FileReplace.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "Failure.h"

namespace kvs::standin::kvsbrowser {
namespace {

constexpr int kNameAttempts = 32;
constexpr const char kNameLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// The temporary's name: the target's name, so a user who finds one left by a crash sees what it was,
// then a random part.
std::string RandomName(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kNameLetters - 2);
  // Within the file system's 255 bytes a name.
  std::string name = target.filename().string().substr(0, 200) + ".saving-";
  for (int i = 0; i < 8; ++i) name += kNameLetters[pick(generator)];
  return name;
}

std::string Quoted(const std::filesystem::path& path) {
  std::string text = "\"";
  text += path.string();
  text += '"';
  return text;
}

// The reason for an errno of a call on path.
std::string SystemReason(const char* what, const std::filesystem::path& path, int error) {
  std::string text = what;
  text += ' ';
  text += Quoted(path);
  text += ": ";
  text += std::strerror(error);
  return text;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The old file's owner and group where the process may give them: the owner needs privilege, a group
// the process belongs to does not. False when neither could be given.
bool GiveOwner(int fd, const struct stat& old) {
  return fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// rename that refuses an existing target: RENAME_NOREPLACE, else link and unlink.
int RenameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (link(from, to) != 0) return -1;
  unlink(from);
  return 0;
}

}  // namespace

TemporaryFile::TemporaryFile(std::filesystem::path target) : m_target(kvs::standin::FinalLinkTarget(target)) {
  std::error_code linked;
  if (std::filesystem::is_symlink(m_target, linked)) {
    // Links that go round: a link is never replaced.
    Fail(0, SystemReason("cannot write", m_target, ELOOP));
    return;
  }
  if (RefuseIrregularFile(m_target)) return;
  std::filesystem::path folder = m_target.parent_path();
  if (folder.empty()) folder = ".";
  int error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path candidate = folder / RandomName(m_target);
    // In the table of files being written (with its journal) from the moment it exists: an interrupt
    // removes it.
    m_fd = kvs::standin::CreateFileBeingWritten(candidate, O_RDWR, 0600, true, m_slot);
    error = errno;
    if (m_fd >= 0) {
      m_path = std::move(candidate);
      return;
    }
    if (error != EEXIST) break;
  }
  Fail(0, SystemReason("cannot write a file in", folder, error));
}

TemporaryFile::~TemporaryFile() {
  if (m_fd >= 0) close(m_fd);
  if (!m_path.empty()) {
    unlink(m_path.c_str());
    unlink((m_path.string() + "-journal").c_str());
  }
  kvs::standin::FileWritten(m_slot);
}

bool TemporaryFile::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(m_fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;  // no progress and no error number: the reason is not a stale one
    if (written <= 0) return Fail(SystemReason("cannot write", m_path, errno));
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void TemporaryFile::GiveRights() {
  struct stat old {};
  if (stat(m_target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    fchmod(m_fd, NewFileMode());
    return;
  }
  // The mode last, as a change of owner may clear its special bits.
  GiveOwner(m_fd, old);
  fchmod(m_fd, old.st_mode & 07777);
}

bool TemporaryFile::MoveTo(bool replace) {
  if (m_fd < 0) return false;
  GiveRights();
  if (fsync(m_fd) != 0) return Fail(SystemReason("cannot write", m_path, errno));
  const int closed = close(m_fd);
  m_fd = -1;
  if (closed != 0) return Fail(SystemReason("cannot write", m_path, errno));
  const int moved =
      replace ? rename(m_path.c_str(), m_target.c_str()) : RenameNoReplace(m_path.c_str(), m_target.c_str());
  if (moved != 0) {
    if (errno == EEXIST) return Fail("the destination " + Quoted(m_target) + " exists already");
    return Fail(SystemReason("cannot write", m_target, errno));
  }
  m_path.clear();
  kvs::standin::FileWritten(m_slot);
  m_slot = -1;
  // The rename is kept only once the folder's entries are on disk too.
  std::filesystem::path folder = m_target.parent_path();
  if (!kvs::standin::SyncFolder(folder))
    return Fail(SystemReason("cannot write", folder.empty() ? std::filesystem::path(".") : folder, errno));
  return true;
}

bool RefuseIrregularFile(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return false;
  Fail(0, Quoted(file) + " is not a regular file");
  return true;
}

std::string FileIdentity(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return {};
  return "file:" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace kvs::standin::kvsbrowser
