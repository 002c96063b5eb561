// Reading the host run's script file.
#include "ScriptFile.h"

#include <Windows/Strings.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <system_error>

namespace kvs::standin::host::run {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The line up to its comment: a "#" that starts the line or follows a blank. A "#" inside a word (a
// file name such as "job#2.dwg") is kept.
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t at = 0; at < line.size(); ++at)
    if (line[at] == '#' && (at == 0 || IsBlank(line[at - 1]))) return line.substr(0, at);
  return line;
}

// Strict UTF-8 to UTF-16: nullopt for an invalid sequence or a NUL byte, never a replacement character
// (two different byte names must not become one file).
std::optional<std::u16string> StrictUtf16(std::string_view text) {
  if (text.empty()) return std::u16string();
  if (text.find('\0') != std::string_view::npos || text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units) != units)
    return std::nullopt;
  return wide;
}

}  // namespace

std::optional<std::u16string> ScriptFile::CommandText(std::string_view line) {
  // The whole line is checked, its comment too: a damaged byte anywhere means a damaged script.
  if (!StrictUtf16(line)) return std::nullopt;
  std::string_view text = WithoutComment(line);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return StrictUtf16(text);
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
    std::string_view bytes = line;
    if (number == 1 && bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      bytes.remove_prefix(kByteOrderMark.size());
    std::optional<std::u16string> text = CommandText(bytes);
    if (!text) {
      error = "line " + std::to_string(number) +
              (bytes.find('\0') != std::string_view::npos ? " holds a NUL byte" : " is not valid UTF-8");
      return std::nullopt;
    }
    if (!text->empty()) lines.push_back({number, std::move(*text)});
  }
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return lines;
}

}  // namespace kvs::standin::host::run
