// Reading the host run's script file.
#include "ScriptFile.h"

#include <Windows/Strings.h>

#include <algorithm>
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

}  // namespace

std::optional<std::u16string> ScriptFile::StrictUtf16(std::string_view text) {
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
  const std::string tooLarge = "larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
  const std::uintmax_t size = std::filesystem::file_size(file, status);
  if (!status && size > kMaxScriptBytes) {
    error = tooLarge;
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<ScriptLine> lines;
  std::string line;
  int number = 1;
  // One line's bytes checked as soon as its end is read.
  const auto take = [&]() {
    std::string_view bytes = line;
    if (number == 1 && bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      bytes.remove_prefix(kByteOrderMark.size());
    std::optional<std::u16string> text = CommandText(bytes);
    if (!text) {
      error = "line " + std::to_string(number) +
              (bytes.find('\0') != std::string_view::npos ? " holds a NUL byte" : " is not valid UTF-8");
      return false;
    }
    // A comment-only line is dropped; an empty one is kept, as the Enter it stands for at a prompt.
    const bool empty = std::all_of(bytes.begin(), bytes.end(), IsBlank);
    if (!text->empty() || empty) lines.push_back({number, std::move(*text)});
    line.clear();
    ++number;
    return true;
  };
  // Read in blocks, so that neither a long line nor a file that grows meanwhile is held whole.
  std::uintmax_t total = 0;
  char block[64 * 1024];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    const std::size_t count = static_cast<std::size_t>(in.gcount());
    total += count;
    if (total > kMaxScriptBytes) {
      error = tooLarge;
      return std::nullopt;
    }
    for (std::size_t at = 0; at < count;) {
      const char* end = static_cast<const char*>(std::memchr(block + at, '\n', count - at));
      const std::size_t stop = end ? static_cast<std::size_t>(end - block) : count;
      if (line.size() + (stop - at) > kMaxLineBytes) {
        error = "line " + std::to_string(number) + " is longer than " + std::to_string(kMaxLineBytes / 1024) +
                " KiB";
        return std::nullopt;
      }
      line.append(block + at, stop - at);
      at = stop;
      if (!end) break;
      ++at;
      if (!take()) return std::nullopt;
    }
  }
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  if (!line.empty() && !take()) return std::nullopt;
  return lines;
}

}  // namespace kvs::standin::host::run
