// Reading the host run's script file.
#include "ScriptFile.h"

#include <Windows/Strings.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace kvs::standin::host::run {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::u16string ScriptFile::CommandText(const std::string& line) {
  std::string_view text(line);
  text = text.substr(0, text.find('#'));
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return FromUtf8(text);
}

std::optional<std::vector<ScriptLine>> ScriptFile::Read(const std::filesystem::path& file, std::string& error) {
  std::error_code status;
  if (!std::filesystem::is_regular_file(file, status)) {
    error = status ? status.message() : "not a regular file";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<ScriptLine> lines;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::u16string text = CommandText(line);
    if (!text.empty()) lines.push_back({number, std::move(text)});
  }
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return lines;
}

}  // namespace kvs::standin::host::run
