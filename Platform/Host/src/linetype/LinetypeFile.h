// Reading linetype definitions from ".lin" text (the format is described at
// AcDbDatabase::loadLineTypeFile).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin::host {

struct LinetypeDefinition {
  std::u16string name;         // as the file spells it
  std::u16string description;  // the text after the first ","
  std::vector<double> dashes;  // positive a dash, negative a gap, 0 a dot
  double patternLength = 0.0;  // the sum of the dashes' sizes
};

// Finds the definition of a name (compared as the host compares names: SameName) in the text of a ".lin" file. A header whose
// next line is not a valid "A," line (a number that does not parse, no dashes) defines nothing; the
// first valid definition of the name wins. False when there is none.
bool FindLinetype(std::string_view text, std::u16string_view name, LinetypeDefinition& definition);

// The whole file as UTF-8 text; false when it cannot be read.
bool ReadLinetypeFile(const std::filesystem::path& file, std::string& text);

}  // namespace kvs::standin::host
