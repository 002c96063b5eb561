// Windows paths to POSIX paths: separators, mapped drives, and the program's own path.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <map>
#include <system_error>

#include "KernelInternal.h"

namespace kvs::standin {
namespace {

namespace fs = std::filesystem;

bool IsAsciiLetter(char16_t ch) {
  return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}
char16_t UpperLetter(char16_t ch) {
  return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - u'a' + u'A') : ch;
}

// Drive letter (upper case) -> folder. Never destroyed, so finalisers at exit may still use paths.
std::map<char16_t, fs::path>& Drives() {
  static auto* drives = new std::map<char16_t, fs::path>();
  return *drives;
}

}  // namespace

// With C mapped to /srv, "c:\data\a.txt" becomes "/srv/data/a.txt". An empty text, a path starting
// with two separators or an unmapped drive gives nullopt.
std::optional<std::filesystem::path> ToPosixPath(std::u16string_view windowsPath) {
  if (windowsPath.empty()) return std::nullopt;
  std::u16string path(windowsPath);
  std::replace(path.begin(), path.end(), u'\\', u'/');
  if (path.size() >= 2 && path[0] == u'/' && path[1] == u'/') return std::nullopt;  // UNC and device paths
  // Without a drive letter only the separators change, so a relative path stays relative.
  if (path.size() < 2 || path[1] != u':' || !IsAsciiLetter(path[0])) return fs::path(ToUtf8(path));
  auto drive = Drives().find(UpperLetter(path[0]));
  if (drive == Drives().end()) return std::nullopt;
  // Leading separators must go, because joining a folder with an absolute path would discard the
  // folder. "C:x" and "C:\x" therefore give the same file.
  std::u16string_view rest = std::u16string_view(path).substr(2);
  while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
  if (rest.empty()) return drive->second;
  return drive->second / ToUtf8(rest);
}

void MapDrive(char16_t drive, const std::filesystem::path& folder) {
  if (!IsAsciiLetter(drive))
    kvs::testing::misuse("MapDrive: '" + ToUtf8(std::u16string(1, drive)) + "' is no drive letter");
  // Registers the reset that calls UnmapDrives, so a mapping does not leak into the next test.
  EnsureKernelTestHooks();
  Drives()[UpperLetter(drive)] = folder;
}

void UnmapDrives() {
  Drives().clear();
}

// An unreadable link gives an empty path, which GetModuleFileNameW turns into 0.
std::filesystem::path ProgramPath() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}

}  // namespace kvs::standin
