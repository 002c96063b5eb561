// The private-profile functions over ProfileFile: Windows names, defaults, truncation and lists.
#include <Windows/Kernel.h>

#include <algorithm>
#include <system_error>

#include "ProfileFile.h"

namespace kvs::standin {
namespace {

std::optional<std::filesystem::path> ProfilePath(LPCWSTR fileName) {
  if (!fileName || !*fileName) return std::nullopt;
  return ToPosixPath(fileName);
}

ProfileFile LoadProfile(LPCWSTR fileName) {
  std::optional<std::filesystem::path> path = ProfilePath(fileName);
  return path ? ProfileFile::load(*path) : ProfileFile();
}

// As on Windows, trailing spaces of a default are dropped.
std::u16string DefaultText(LPCWSTR defaultValue) {
  std::u16string text = defaultValue ? defaultValue : u"";
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

DWORD CopyText(std::u16string_view text, LPWSTR out, DWORD size) {
  std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), count, out);
  out[count] = u'\0';
  return static_cast<DWORD>(count);
}

// Names each ended by a zero, then one more zero. A list that does not fit is cut, ends with two zeros
// and answers size - 2.
DWORD CopyList(const std::vector<std::u16string>& names, LPWSTR out, DWORD size) {
  std::u16string list;
  for (const std::u16string& name : names) list += name + u'\0';
  if (size < 2) {
    out[0] = u'\0';
    return 0;
  }
  if (list.size() + 1 <= size) {
    std::copy(list.begin(), list.end(), out);
    out[list.size()] = u'\0';
    if (list.empty()) out[1] = u'\0';
    return static_cast<DWORD>(list.size());
  }
  std::copy_n(list.begin(), size - 2, out);
  out[size - 2] = u'\0';
  out[size - 1] = u'\0';
  return size - 2;
}

// The leading signed decimal of a text; nullopt when it has no digit there.
std::optional<UINT> LeadingDecimal(std::u16string_view text) {
  bool negative = !text.empty() && text.front() == u'-';
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) text.remove_prefix(1);
  if (text.empty() || text.front() < u'0' || text.front() > u'9') return std::nullopt;
  UINT value = 0;
  for (; !text.empty() && text.front() >= u'0' && text.front() <= u'9'; text.remove_prefix(1))
    value = value * 10 + static_cast<UINT>(text.front() - u'0');
  return negative ? 0u - value : value;
}

}  // namespace
}  // namespace kvs::standin

using kvs::standin::ProfileFile;

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  auto fallback = static_cast<UINT>(defaultValue);
  if (!section || !key) return fallback;
  std::optional<std::u16string> value = kvs::standin::LoadProfile(fileName).value(section, key);
  if (!value) return fallback;
  return kvs::standin::LeadingDecimal(*value).value_or(0);
}

// A null section lists the section names, a null key the section's key names.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned,
                               DWORD size, LPCWSTR fileName) {
  if (!returned || size == 0) return 0;
  ProfileFile profile = kvs::standin::LoadProfile(fileName);
  if (!section) return kvs::standin::CopyList(profile.sections(), returned, size);
  if (!key) return kvs::standin::CopyList(profile.keys(section), returned, size);
  std::optional<std::u16string> value = profile.value(section, key);
  return kvs::standin::CopyText(value ? *value : kvs::standin::DefaultText(defaultValue), returned, size);
}

// A null key removes the section, a null value the key; removing from a missing file creates none.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  std::optional<std::filesystem::path> path = kvs::standin::ProfilePath(fileName);
  if (!path || !section) return FALSE;
  std::error_code error;
  bool removing = !key || !value;
  if (removing && !std::filesystem::exists(*path, error)) return TRUE;
  ProfileFile profile = ProfileFile::load(*path);
  if (!key)
    profile.removeSection(section);
  else if (!value)
    profile.removeKey(section, key);
  else
    profile.set(section, key, value);
  return profile.save(*path) ? TRUE : FALSE;
}
