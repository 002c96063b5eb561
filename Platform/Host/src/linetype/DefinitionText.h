// The line text shared by the host's definition files (".lin" linetypes, ".pat" hatch patterns): lines
// trimmed, blank and ";" comment lines skipped, numbers read whole and finite.
#pragma once

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace kvs::standin::host {

inline std::string_view TrimDefinitionText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The next line that is neither blank nor a comment, trimmed; false at the end of the text.
inline bool NextDefinitionLine(std::string_view& rest, std::string_view& line) {
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    line = TrimDefinitionText(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.front() != ';') return true;
  }
  return false;
}

// A decimal number, an optional "+" allowed, nothing else around it but blanks; false when not finite.
inline bool ParseDefinitionNumber(std::string_view text, double& value) {
  text = TrimDefinitionText(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace kvs::standin::host
