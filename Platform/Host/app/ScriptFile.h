// A script of the headless host run: one command line per line, "#" starts a comment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvs::standin::host::run {

// A command line of the script and where it stands.
struct ScriptLine {
  int number;             // 1-based line number in the file
  std::u16string text;    // the command line, comment and surrounding blanks removed
};

class ScriptFile {
 public:
  // The command lines of the file in order (blank and comment-only lines left out); nullopt with a
  // reason in error when the file cannot be read.
  static std::optional<std::vector<ScriptLine>> Read(const std::filesystem::path& file, std::string& error);
  // One line of the file as a command line: cut at "#", carriage return and blanks trimmed.
  static std::u16string CommandText(const std::string& line);
};

}  // namespace kvs::standin::host::run
