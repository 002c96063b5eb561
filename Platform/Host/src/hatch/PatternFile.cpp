// The ".pat" reader and the look-up of a pattern's file on the support path.
#include "hatch/PatternFile.h"

#include "linetype/DefinitionText.h"
#include "tables/HostNames.h"

#include <Host/AcDb.h>
#include <Windows/Strings.h>

#include <cstdint>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kvs::standin::host {

namespace {

// Turns ".pat" text into one named hatch definition. LoadHatchPattern vets the name, finds the
// file and reads it whole, then hands its text to FindHatchPattern, which walks it line by line
// and gives the family lines of the named definition to ParseFamily. No state is kept between
// calls, and the caller's definition is written only once a complete, valid one has been found.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr std::size_t kMaxDashes = 64;
constexpr std::uintmax_t kMaxFileSize = 1u << 20;

// "angle, x,y, dx,dy [,dash...]" with the angle in degrees.
bool ParseFamily(std::string_view line, HatchPatternLine& family) {
  std::vector<double> numbers;
  // Each pass parses the text up to the next comma and cuts it off the front, so "45, 0,0, 0,3"
  // gives five numbers and no dashes. Without a comma, npos makes substr take the whole remainder,
  // so the last number goes through the same parse.
  while (true) {
    const auto comma = line.find(',');
    double value = 0.0;
    if (!ParseDefinitionNumber(line.substr(0, comma), value)) return false;
    numbers.push_back(value);
    // Tested inside the loop, so an overlong line is dropped at its 70th number instead of being
    // collected to its end.
    if (numbers.size() > 5 + kMaxDashes) return false;
    if (comma == std::string_view::npos) break;
    line = line.substr(comma + 1);
  }
  if (numbers.size() < 5 || numbers[4] == 0.0) return false;
  family.angle = numbers[0] * kDegree;
  family.x = numbers[1];
  family.y = numbers[2];
  family.deltaX = numbers[3];
  family.deltaY = numbers[4];
  family.dashes.assign(numbers.begin() + 5, numbers.end());
  if (!family.dashes.empty()) {
    double period = 0.0;
    for (double dash : family.dashes) period += std::fabs(dash);
    // The absolute lengths add up to one period: 0.5,-0.25,0 gives 0.75. Dashes that are each
    // finite can still sum to infinity, hence the second test.
    if (!(period > 0.0) || !std::isfinite(period)) return false;
  }
  return true;
}

bool IsBareName(std::u16string_view name) {
  return !name.empty() && name.find_first_of(u"/\\.:") == std::u16string_view::npos;
}

}  // namespace

bool FindHatchPattern(std::string_view text, std::u16string_view name, HatchPatternDefinition& definition) {
  std::string_view rest = text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // a UTF-8 byte-order mark
  std::string_view line;
  bool haveLine = NextDefinitionLine(rest, line);
  // line always holds the next unhandled line while haveLine is true: the inner loop stops on a
  // following header without consuming it, and this loop takes it up from there.
  while (haveLine) {
    if (line.front() != '*') {
      haveLine = NextDefinitionLine(rest, line);
      continue;
    }
    line.remove_prefix(1);
    HatchPatternDefinition candidate;
    candidate.name = FromUtf8(TrimDefinitionText(line.substr(0, line.find(','))));
    const bool named = !candidate.name.empty() && SameName(candidate.name, name);
    bool valid = true;
    // Definitions of other names are walked too, to reach the next header, but their lines are not
    // parsed.
    while ((haveLine = NextDefinitionLine(rest, line)) && line.front() != '*') {
      HatchPatternLine family;
      if (named && valid && ParseFamily(line, family))
        candidate.lines.push_back(std::move(family));
      else
        valid = false;
    }
    // A broken or empty definition does not end the search, so a later one of the same name can
    // still be returned.
    if (named && valid && !candidate.lines.empty()) {
      definition = std::move(candidate);
      return true;
    }
  }
  return false;
}

Acad::ErrorStatus LoadHatchPattern(std::u16string_view name, HatchPatternDefinition& definition) {
  if (!IsBareName(name)) return Acad::eInvalidInput;
  // Host names ignore case and this file system does not: the name as given, then in capitals.
  std::u16string upper(name);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  ACHAR found[4096];
  Acad::ErrorStatus status = Acad::eFileNotFound;
  // The capitals are tried only after eFileNotFound; another failure ends the look-up and is
  // returned as it is.
  for (const std::u16string& candidate : {std::u16string(name), upper}) {
    status =
        acdbHostApplicationServices()->findFile(found, static_cast<int>(std::size(found)), candidate.c_str(),
                                                nullptr, AcDbHostApplicationServices::kPatternFile);
    if (status != Acad::eFileNotFound) break;
  }
  if (status != Acad::eOk) return status;
  const std::filesystem::path file(ToUtf8(found));
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // Checked before the buffer is allocated, since the whole file is read into memory.
  if (error || size > kMaxFileSize) return Acad::eInvalidInput;
  std::ifstream stream(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  // read fails when fewer than size bytes arrive, and also when the stream did not open.
  if (!stream.read(text.data(), static_cast<std::streamsize>(size))) return Acad::eInvalidInput;
  return FindHatchPattern(text, name, definition) ? Acad::eOk : Acad::eInvalidInput;
}

}  // namespace kvs::standin::host
