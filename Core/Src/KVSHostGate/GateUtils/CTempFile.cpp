// A new temporary file in the process's temporary folder, deleted with its holder.
#include "GateUtils/CTempFile.h"

#include <Windows/FileReplace.h>
#include <Windows/TempFiles.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

CTempFile::CTempFile(const WCHAR* prefix) {
  WCHAR folder[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return;
  if (GetTempFileNameW(folder, prefix, 0, m_name) == 0) m_name[0] = u'\0';
}

CTempFile::~CTempFile() {
  if (!valid()) return;
  const std::optional<std::filesystem::path> path = kvs::standin::ToPosixPath(m_name);
  std::error_code error;
  if (path) std::filesystem::remove(*path, error);
}

bool CTempFile::Read(std::string& bytes) const {
  bytes.clear();
  const std::optional<std::filesystem::path> path =
      valid() ? kvs::standin::ToPosixPath(m_name) : std::nullopt;
  if (!path) return false;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool CTempFile::Write(const void* data, std::size_t size) const {
  const std::optional<std::filesystem::path> path =
      valid() ? kvs::standin::ToPosixPath(m_name) : std::nullopt;
  if (!path || (size && !data)) return false;
  return kvs::standin::ReplaceFileBytes(*path, std::string_view(static_cast<const char*>(data), size));
}
