// Remembered lists over the settings store: the value's text form, the read and the add.
#include "settings/KtRememberedList.h"

#include <algorithm>

namespace kvs::standin::kt {

namespace {

// Keeps a list of strings in a single settings value, with entries separated by '|' and special
// characters written as %XX. Adding a value is a read, change and write of the whole list: the
// stored text is decoded, the value is placed at one end, the other end is trimmed, and the result
// is encoded again. Entries are never empty and hold no control characters once decoded.
bool NeedsEscape(WCHAR unit) {
  return unit < 0x20 || unit == u'%' || unit == u'|' || unit == u'"' || unit == u'\'' || unit == u' ';
}

// The -1 for other characters is how DecodeList recognises a '%' that starts no escape.
int HexValue(WCHAR unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  return -1;
}

bool HasControl(const KvsStringW& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetAt(i) < 0x20) return true;
  return false;
}

}  // namespace

std::u16string EncodeList(const std::vector<KvsStringW>& entries) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text;
  for (const KvsStringW& entry : entries) {
    if (!text.empty()) text += u'|';
    for (int i = 0; i < entry.GetLength(); ++i) {
      const WCHAR unit = entry.GetAt(i);
      // Every escaped character is below 0x80, so two hex digits suffice: the entry "A|B" is
      // stored as "A%7CB".
      if (NeedsEscape(unit)) {
        text += u'%';
        text += kHex[(unit >> 4) & 0xF];
        text += kHex[unit & 0xF];
      } else {
        text += unit;
      }
    }
  }
  return text;
}

std::vector<KvsStringW> DecodeList(const KvsStringW& stored) {
  std::vector<KvsStringW> entries;
  std::u16string entry;
  auto finish = [&] {
    KvsStringW text(entry.c_str(), static_cast<int>(entry.size()));
    // Unusable entries and those past the limit are dropped silently, and the rest of the list
    // survives.
    if (!text.IsEmpty() && !HasControl(text) && entries.size() < KT_LIST_MAX_ENTRIES) entries.push_back(text);
    entry.clear();
  };
  const int length = stored.GetLength();
  for (int i = 0; i < length; ++i) {
    const WCHAR unit = stored.GetAt(i);
    if (unit == u'|') {
      finish();
    } else if (unit == u'%' && i + 2 < length && HexValue(stored.GetAt(i + 1)) >= 0 &&
               HexValue(stored.GetAt(i + 2)) >= 0) {
      entry += static_cast<char16_t>(HexValue(stored.GetAt(i + 1)) * 16 + HexValue(stored.GetAt(i + 2)));
      // Skips the two digits; the loop itself steps past the '%'.
      i += 2;
    } else {
      // A '%' without two hex digits after it is kept as it stands, so "50%" decodes to itself.
      entry += unit;
    }
  }
  // The last entry has no '|' after it to finish it.
  finish();
  return entries;
}

}  // namespace kvs::standin::kt

using kvs::standin::kt::DecodeList;
using kvs::standin::kt::EncodeList;

std::vector<KvsStringW> KtGetProfileList(const WCHAR* section, const WCHAR* key) {
  if (!section || !key) return {};
  return DecodeList(KtGetProfileString(section, key, nullptr));
}

BOOL KtAddProfileListValue(const WCHAR* section, const WCHAR* key, const WCHAR* value, std::int32_t first,
                           std::int32_t maxCount) {
  const KvsStringW text(value);
  if (!section || !key || text.IsEmpty()) return FALSE;
  // DecodeList would drop such a value on the next read, so it is refused here.
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetAt(i) < 0x20) return FALSE;
  // Zero, negative or too large counts mean the full limit.
  const std::size_t limit =
      maxCount <= 0 || maxCount > static_cast<std::int32_t>(KT_LIST_MAX_ENTRIES) ? KT_LIST_MAX_ENTRIES
                                                                                 : static_cast<std::size_t>(maxCount);
  std::vector<KvsStringW> entries = KtGetProfileList(section, key);
  // An existing value therefore moves to the chosen end instead of appearing twice.
  std::erase(entries, text);
  // The new value always stays: the entries at the other end make room.
  if (first) {
    entries.insert(entries.begin(), text);
    if (entries.size() > limit) entries.resize(limit);
  } else {
    entries.push_back(text);
    // With a limit of 3, adding d to a, b, c drops a and leaves b, c, d.
    if (entries.size() > limit) entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(limit));
  }
  return KtWriteProfileString(section, key, EncodeList(entries).c_str());
}
