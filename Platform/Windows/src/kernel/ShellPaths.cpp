// Shell folder creation over the file system, and the path helpers over either separator.
#include <Windows/Shell.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Creates folders through std::filesystem with Windows error codes as results, and takes paths
// apart or joins them as plain UTF-16 text. The Path functions do not touch the file system; they
// return pointers into the caller's string or edit it in place. FileNameStart decides where the
// last name begins for all of them except PathAppendW, and RootLength keeps a cut from eating the
// root.
bool IsSeparator(char16_t ch) { return ch == u'\\' || ch == u'/'; }

std::size_t Length(LPCWSTR text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Where the root ends: after "X:", "X:\\" or a leading separator; 0 for a relative path.
std::size_t RootLength(LPCWSTR path, std::size_t length) {
  std::size_t root = 0;
  if (length >= 2 && path[1] == u':') root = 2;
  if (root < length && IsSeparator(path[root])) ++root;
  return root;
}

std::size_t FileNameStart(LPCWSTR path) {
  const std::size_t length = Length(path);
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const bool boundary = IsSeparator(path[i]) || (i == 1 && path[i] == u':');
    // A separator counts only when a name follows it, so a trailing one stays with its name:
    // "a\b\" gives 2, the start of "b\". The drive colon counts too, so "C:a" gives 2, while "C:\"
    // has no name and gives 0.
    if (boundary && i + 1 < length && !IsSeparator(path[i + 1])) start = i + 1;
  }
  return start;
}

int ErrorCode(const std::error_code& error) {
  switch (error.value()) {
    case EACCES:
    case EPERM:
    case EROFS:
      return static_cast<int>(ERROR_ACCESS_DENIED);
    case ENAMETOOLONG:
      return static_cast<int>(ERROR_FILENAME_EXCED_RANGE);
    case EEXIST:
      return static_cast<int>(ERROR_FILE_EXISTS);
    default:
      return static_cast<int>(ERROR_PATH_NOT_FOUND);  // ENOENT, ENOTDIR: something in the way above
  }
}

}  // namespace

int SHCreateDirectoryExW(HWND /*window*/, LPCWSTR path, const SECURITY_ATTRIBUTES* /*attributes*/) {
  if (!path || !*path) return static_cast<int>(ERROR_BAD_PATHNAME);
  const std::optional<fs::path> posix = kvs::standin::ToPosixPath(path);
  if (!posix || !posix->is_absolute()) return static_cast<int>(ERROR_BAD_PATHNAME);
  // Asked before the disk is touched, so a test can force a status without any folder being made.
  if (const auto status = kvs::testing::faults().check("win.shell.createDirectory", posix->string()))
    return static_cast<int>(*status);
  std::error_code error;
  const fs::file_status existing = fs::status(*posix, error);
  if (fs::is_directory(existing)) return static_cast<int>(ERROR_ALREADY_EXISTS);
  if (fs::exists(existing)) return static_cast<int>(ERROR_FILE_EXISTS);
  // Drops whatever status left behind for a path that does not exist yet, so that
  // create_directories alone decides the result.
  error.clear();
  fs::create_directories(*posix, error);
  return error ? ErrorCode(error) : 0;
}

LPWSTR PathFindFileNameW(LPCWSTR path) {
  if (!path) return nullptr;
  return const_cast<LPWSTR>(path + FileNameStart(path));
}

LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  const std::size_t length = Length(path);
  // Scans back from the end, so the last dot wins: "a.tar.gz" gives ".gz". With no dot in the name
  // the result points at the terminator, not null.
  for (std::size_t i = length; i > FileNameStart(path); --i) {
    if (IsSeparator(path[i - 1])) break;
    if (path[i - 1] == u'.') return const_cast<LPWSTR>(path + i - 1);
  }
  return const_cast<LPWSTR>(path + length);
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (!path) return FALSE;
  const std::size_t length = Length(path);
  const std::size_t root = RootLength(path, length);
  std::size_t cut = FileNameStart(path);
  while (cut > root && IsSeparator(path[cut - 1])) --cut;  // the separators before the name
  // "C:\a\b" is cut at 4 to "C:\a", and "C:\a" at 3 to "C:\". For "C:\" the name start is 0, so
  // the cut is raised to 3, which is the length, and nothing changes.
  if (cut < root) cut = root;
  if (cut >= length) return FALSE;
  path[cut] = 0;
  return TRUE;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more) return FALSE;
  while (IsSeparator(*more)) ++more;
  const std::size_t length = Length(path), extra = Length(more);
  // Follows the last separator already in the path, so "a/b" and "c" give "a/b/c"; a path without
  // one gets a backslash.
  char16_t separator = u'\\';
  for (std::size_t i = 0; i < length; ++i)
    if (IsSeparator(path[i])) separator = path[i];
  const bool joint = length > 0 && extra > 0 && !IsSeparator(path[length - 1]);
  // Counts the joint and the terminator before anything is written, so a refusal leaves path
  // unchanged. The limit is MAX_PATH and not the real buffer size, so the caller's buffer must
  // hold that many units.
  if (length + (joint ? 1 : 0) + extra + 1 > MAX_PATH) return FALSE;
  std::size_t at = length;
  if (joint) path[at++] = separator;
  for (std::size_t i = 0; i < extra; ++i) path[at++] = more[i];
  path[at] = 0;
  return TRUE;
}
