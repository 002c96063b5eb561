// A script of the headless host run: one command line per line in UTF-8, "#" at the start of a line or
// after a blank starts a comment; an empty line answers a waiting prompt with Enter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin::host::run {

// A command line of the script and where it stands.
struct ScriptLine {
  int number;           // 1-based line number in the file
  std::u16string text;  // the command line, comment and surrounding blanks removed; empty for an
                        // empty line (blanks only), which answers a prompt with Enter
};

class ScriptFile {
 public:
  // The largest script and the longest line (in bytes, its line end left out) a run reads.
  static constexpr std::uintmax_t kMaxScriptBytes = 16 * 1024 * 1024;
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  // The command lines of the file in order (comment-only lines left out, empty ones kept with an empty
  // text: only a prompt takes them, as Enter); nullopt with a
  // reason in error when the file cannot be read, is larger than kMaxScriptBytes, or when a line is
  // longer than kMaxLineBytes, is not valid UTF-8 or holds a NUL byte (the reason names the line): such
  // a script is refused whole, before any of it runs, and each check is made as the bytes are read. A
  // UTF-8 byte-order mark at the start of the file is skipped.
  static std::optional<std::vector<ScriptLine>> Read(const std::filesystem::path& file, std::string& error);
  // One line's bytes as a command line: cut at the comment, carriage return and blanks trimmed; nullopt
  // when the line is not valid UTF-8 or holds a NUL byte.
  static std::optional<std::u16string> CommandText(std::string_view line);
  // The bytes as UTF-16 when they are valid UTF-8 without a NUL byte; nullopt otherwise (never a
  // replacement character: two different byte names must not become one file).
  static std::optional<std::u16string> StrictUtf16(std::string_view text);
};

}  // namespace kvs::standin::host::run
