// The one way the library writes a file: a temporary file of its own beside the destination, renamed
// onto it once complete, so an interrupted write never leaves a partial file there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvs::standin::kvsbrowser {

// A new file named after its target and a random part ("keep.bkp.saving-" and 8 letters or digits) in
// the folder of its target, created with O_EXCL|O_NOFOLLOW (never checked first, never through a link at its
// own name) and open for writing, owner-only while it is written. A target that is a symbolic link is written
// through: the temporary is made beside the file the link finally names and replaces that file, and the link
// stays; links that go round are refused, and so is a target that exists and is not a regular file
// (RefuseIrregularFile). Removed on destruction (with an SQLite journal beside it) unless moved onto the
// target, and when the process is interrupted (SIGINT, SIGTERM, SIGHUP) while it exists: it is in the
// Windows layer's table of files being written (CreateFileBeingWritten), whose handler removes it, then
// the signal ends the process as it would have (or reaches the handler that was there before); a signal
// the process ignores stays ignored.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path target);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // False when no file could be made (the failure reason is kept).
  bool Made() const { return m_fd >= 0; }
  const std::filesystem::path& Path() const { return m_path; }
  // The open descriptor, for writers that write it themselves.
  int Descriptor() const { return m_fd; }
  // Writes all of text at the file's current end; false on any error.
  bool Write(std::string_view text);
  // Flushes the file to disk, gives it its rights, renames it onto the target and flushes the folder. The
  // rights: an existing target's mode, and its owner and group where the process may set them; for a new
  // target those the umask leaves of 0666. replace false refuses an existing target atomically
  // (RENAME_NOREPLACE, or link and unlink where the file system lacks it). False on failure, with the
  // reason kept; the temporary is then removed on destruction.
  bool MoveTo(bool replace = true);

 private:
  void GiveRights();

  std::filesystem::path m_target;
  std::filesystem::path m_path;
  int m_fd = -1;
  int m_slot = -1;  // this file's entry in the interrupt cleanup; -1 for none
};

// The identity of an existing file (device and inode, links resolved), "" when it does not exist.
std::string FileIdentity(const std::filesystem::path& file);

// True when the path names something that exists and is not a regular file (links followed): a named
// pipe, a device, a folder. Such a path is refused before it is opened: opening a named pipe for
// reading or writing waits for a peer that may never come. The reason kept names the file.
bool RefuseIrregularFile(const std::filesystem::path& file);

}  // namespace kvs::standin::kvsbrowser
