// Hatch pattern definitions from ".pat" text: a "*NAME,description" header followed by one line per
// line family, "angle, x-origin,y-origin, delta-x,delta-y [,dash,...]".
#pragma once

#include <Host/AcBase.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin::host {

// One family of parallel lines: its angle in radians, a point on its first line, the shift along the
// lines (deltaX) and the distance across them (deltaY) from one line to the next, and its dashes
// (positive a dash, negative a gap, 0 a dot; none: continuous).
struct HatchPatternLine {
  double angle = 0.0;
  double x = 0.0, y = 0.0;
  double deltaX = 0.0, deltaY = 0.0;
  std::vector<double> dashes;
};

struct HatchPatternDefinition {
  std::u16string name;
  std::vector<HatchPatternLine> lines;
};

// Finds the definition of a name (compared as the host compares names) in ".pat" text. A definition
// holds the family lines that follow its header up to the next header; a family line that does not
// parse (fewer than five numbers, a number that is not finite, a distance across of 0, more than 64
// dashes, or dashes that are all 0) makes the whole definition undefined. False when no valid definition of
// the name is found.
bool FindHatchPattern(std::string_view text, std::u16string_view name, HatchPatternDefinition& definition);

// Reads the definition of a pattern from the file "<name>.pat" found on the support path (the name as
// given, else in capitals, since host names ignore case and file names here do not). Only bare
// names are looked up: a name holding a path separator, a "." or a ":" is refused. A file larger than
// 1 MiB is not read. eOk; eInvalidInput for a refused name or a file without a valid definition;
// eFileNotFound when no such file is found.
Acad::ErrorStatus LoadHatchPattern(std::u16string_view name, HatchPatternDefinition& definition);

}  // namespace kvs::standin::host
