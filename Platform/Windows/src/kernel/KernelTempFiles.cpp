// The process's temporary folder and temporary files made in it.
#include <Windows/TempFiles.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// TMPDIR (the overlay first), else /tmp; always with a trailing separator.
std::u16string TempFolder() {
  std::u16string folder;
  const DWORD needed = GetEnvironmentVariableW(u"TMPDIR", nullptr, 0);
  // The size includes the terminator, so 0 means unset and 1 an empty value; both fall back to
  // /tmp.
  if (needed > 1) {
    folder.resize(needed);
    const DWORD length = GetEnvironmentVariableW(u"TMPDIR", folder.data(), needed);
    // Success returns the length without the terminator, which trims it from the text. A result of
    // needed or more means the value no longer fits, and it is dropped.
    folder.resize(length < needed ? length : 0);
  }
  if (folder.empty()) folder = u"/tmp";
  if (folder.back() != u'/') folder.push_back(u'/');
  return folder;
}

}  // namespace

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const std::u16string folder = TempFolder();
  // "/tmp/" has 5 units: size 5 answers 6 and writes nothing, size 6 copies it and answers 5.
  if (!buffer || size <= folder.size()) return static_cast<DWORD>(folder.size() + 1);
  std::copy(folder.begin(), folder.end(), buffer);
  buffer[folder.size()] = u'\0';
  return static_cast<DWORD>(folder.size());
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (unique != 0) kvs::testing::misuse("GetTempFileNameW: only unique 0 (a new file) is supported");
  if (!pathName || !tempFileName) return 0;
  const std::optional<std::filesystem::path> folder = kvs::standin::ToPosixPath(pathName);
  if (!folder) return 0;
  const std::u16string start = prefix ? std::u16string(prefix).substr(0, 3) : std::u16string();
  // mkstemp needs the six X at the end and overwrites them in place with the name it chose.
  std::string pattern = (*folder / kvs::standin::ToUtf8(start + u"XXXXXX")).string();
  // Checked before mkstemp, so an injected fault leaves no file behind.
  if (kvs::testing::faults().check("win.tempFile", kvs::standin::ToUtf8(start))) return 0;
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return 0;
  // The empty file stays on disk to reserve its name; removing it is up to the caller.
  close(fd);
  const std::u16string name = kvs::standin::FromUtf8(pattern);
  // Name and terminator must fit in MAX_PATH units, the room the caller's buffer has to offer. The
  // new file is removed so that a failure leaves nothing.
  if (name.size() >= MAX_PATH) {
    unlink(pattern.c_str());
    return 0;
  }
  std::copy(name.begin(), name.end(), tempFileName);
  tempFileName[name.size()] = u'\0';
  return 1;
}
