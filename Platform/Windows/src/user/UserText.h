// Text conversions the User functions share: ANSI arguments of the A forms to UTF-16.
#pragma once

#include <Windows/Strings.h>

#include <optional>
#include <string>

namespace kvs::standin {

// A zero-terminated text in the ANSI code page as UTF-16; nullopt for a null text, empty when the
// conversion fails.
inline std::optional<std::u16string> AnsiToWide(LPCSTR text) {
  if (!text) return std::nullopt;
  const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0) return std::u16string();
  std::u16string wide(static_cast<std::size_t>(needed), u'\0');
  const int written = MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed);
  if (written <= 0) return std::u16string();
  wide.resize(static_cast<std::size_t>(written - 1));  // drop the converted terminator
  return wide;
}

// The text's pointer, or null for nullopt.
inline LPCWSTR OrNull(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace kvs::standin
