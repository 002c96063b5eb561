// Values typed on the command line: reals and points.
#include "editor/TypedValues.h"

#include <Windows/Strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kvs::standin::host {

bool ParseReal(std::u16string_view text, double& value) {
  const std::string utf8 = kvs::standin::ToUtf8(text);
  if (utf8.empty() || utf8.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  char* end = nullptr;
  value = std::strtod(utf8.c_str(), &end);
  return end == utf8.c_str() + utf8.size() && std::isfinite(value);
}

int ParsePoint(std::u16string_view text, AcGePoint3d& point) {
  double coordinates[3] = {0, 0, 0};
  int count = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = std::min(text.find(u',', at), text.size());
    if (count == 3 || !ParseReal(text.substr(at, comma - at), coordinates[count])) return 0;
    ++count;
    if (comma == text.size()) break;
    at = comma + 1;
  }
  if (count < 2) return 0;
  point.set(coordinates[0], coordinates[1], coordinates[2]);
  return count;
}

}  // namespace kvs::standin::host
