// The ".lin" reader: "*NAME,description" headers followed by "A,dash,dash,..." lines.
#include "linetype/LinetypeFile.h"

#include "linetype/DefinitionText.h"
#include "tables/HostNames.h"

#include <Windows/Strings.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace kvs::standin::host {

namespace {

// Finds one linetype by name in ".lin" text. ParseHeader splits a header at its first comma into
// name and description, and ParsePattern turns the line below it into dashes and their total
// length. FindLinetype pairs the two and moves on when the name differs or the pattern does not
// parse. ReadLinetypeFile supplies the text.
bool ParseHeader(std::string_view line, LinetypeDefinition& definition) {
  line.remove_prefix(1);
  const auto comma = line.find(',');
  definition.name = FromUtf8(TrimDefinitionText(line.substr(0, comma)));
  definition.description =
      comma == std::string_view::npos ? std::u16string{} : FromUtf8(TrimDefinitionText(line.substr(comma + 1)));
  return !definition.name.empty();
}

// "A,1.5,-0.5,0": the dashes and the pattern length.
bool ParsePattern(std::string_view line, LinetypeDefinition& definition) {
  if (line.size() < 2 || (line[0] != 'A' && line[0] != 'a') || line[1] != ',') return false;
  definition.dashes.clear();
  definition.patternLength = 0.0;
  std::string_view rest = line.substr(2);
  while (true) {
    const auto comma = rest.find(',');
    double dash = 0.0;
    // An empty piece is not a number, so "A," alone or a trailing comma fails the whole line.
    if (!ParseDefinitionNumber(rest.substr(0, comma), dash)) return false;
    definition.dashes.push_back(dash);
    // Gaps add their size: "A,1.5,-0.5,0" gives 1.5 + 0.5 + 0 = 2.
    definition.patternLength += std::fabs(dash);
    if (comma == std::string_view::npos) return true;
    rest = rest.substr(comma + 1);
  }
}

}  // namespace

bool FindLinetype(std::string_view text, std::u16string_view name, LinetypeDefinition& definition) {
  std::string_view rest = text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // a UTF-8 byte-order mark
  std::string_view line;
  bool haveLine = NextDefinitionLine(rest, line);
  while (haveLine) {
    if (line.front() != '*') {
      haveLine = NextDefinitionLine(rest, line);
      continue;
    }
    LinetypeDefinition candidate;
    const bool named = ParseHeader(line, candidate) && SameName(candidate.name, name);
    haveLine = NextDefinitionLine(rest, line);
    // A header directly after a header is not skipped; the loop takes it up as the next candidate.
    if (!haveLine || !named || line.front() == '*') continue;
    if (ParsePattern(line, candidate)) {
      // The caller's definition is written only here, so a failed search leaves it unchanged.
      definition = std::move(candidate);
      return true;
    }
  }
  return false;
}

bool ReadLinetypeFile(const std::filesystem::path& file, std::string& text) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  std::ostringstream contents;
  contents << stream.rdbuf();
  text = contents.str();
  return true;
}

}  // namespace kvs::standin::host
