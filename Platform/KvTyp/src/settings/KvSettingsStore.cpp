// The settings store object: sections of (value, key) entries, each section one value of KT's
// settings, and its test controls.
#include <KvTyp/KvTypSettingsStore.h>

#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypSettingsTesting.h>
#include <Windows/Testing/Testing.h>

#include "settings/KvSettingsStore.h"
#include "testing/KvTypReset.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct StoreControls {
  bool absent = false;
  // Pairs of module name and section name, matched exactly, including case.
  std::set<std::pair<std::u16string, std::u16string>> unopenable;
};

StoreControls& Controls() {
  // The controls are allocated once and never deleted, so the pointer held by the reset hook stays
  // valid through static destruction.
  static auto* controls = [] {
    auto* made = new StoreControls();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.settingsStore",
                                  [made] { *made = StoreControls(); });
    return made;
  }();
  return *controls;
}

std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// Covers the characters that structure the stored text ('|' between entries, '=' inside one, '%'
// for escapes), plus blanks and control characters.
bool Escaped(char16_t ch) { return ch < 0x20 || ch == u'%' || ch == u'|' || ch == u'=' || ch == u' '; }

// For example "a=b c" becomes "a%3Db%20c".
std::u16string Escape(const std::u16string& text) {
  std::u16string out;
  for (char16_t ch : text) {
    if (!Escaped(ch)) {
      out += ch;
      continue;
    }
    // The highest escaped character is '|' (0x7C), so two hex digits are always enough.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(ch));
    out += u'%';
    out += static_cast<char16_t>(hex[0]);
    out += static_cast<char16_t>(hex[1]);
  }
  return out;
}

// Answers -1 for anything but a hex digit. Lower case is accepted too, although Escape writes
// upper case.
int HexDigit(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  return -1;
}

// A malformed escape is kept as it stands.
std::u16string Unescape(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: in "%3D" the last index is 2 and the size 3, so it
    // decodes to 3 * 16 + 13 = 61, '='. A trailing "%3" is copied literally.
    if (text[i] == u'%' && i + 2 < text.size()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char16_t>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

struct Entry {
  std::u16string key;
  std::u16string value;
};

// Keeps only the names of the open section, not its entries. Each operation parses the stored text
// again, and each change writes the whole section back.
class KvSettingsStore final : public IKvSettingsStore {
 public:
  KvSettingsStore() { AddInterface(IID_IKvSettingsStore, static_cast<IKvSettingsStore*>(this)); }

  const IID* getTypeID() override { return &IID_IKvSettingsStore; }

  HRESULT OpenSection(const WCHAR* moduleName, const WCHAR* section) override {
    // Cleared before the checks, so a failed open also closes the section that was open before,
    // and later operations answer E_UNEXPECTED.
    m_open = false;
    const std::u16string module = Text(moduleName);
    const std::u16string name = Text(section);
    if (module.empty() || name.empty() || Controls().unopenable.count({module, name})) return E_FAIL;
    m_module = module;
    m_section = name;
    m_open = true;
    return S_OK;
  }

  HRESULT AddValue(const WCHAR* key, const WCHAR* value) override {
    // Tested before the open state, so a missing key answers E_INVALIDARG even on a closed store.
    // Read drops entries with an empty key, so one could not be read back.
    if (!key || !*key) return E_INVALIDARG;
    if (!m_open) return E_UNEXPECTED;
    std::vector<Entry> entries = Read();
    // Adds without looking for the key, so one key can hold several values, and even the same pair
    // twice.
    entries.push_back(Entry{key, Text(value)});
    return Write(entries) ? S_OK : E_FAIL;
  }

  HRESULT GetKeys(KvsArray<KvsStringW>& keys) override {
    keys.RemoveAll();
    if (!m_open) return E_UNEXPECTED;
    // Keeps the first-seen order: entries with keys a, b, a answer a, b.
    std::vector<std::u16string> seen;
    for (const Entry& entry : Read()) {
      bool known = false;
      for (const auto& key : seen) known = known || key == entry.key;
      if (known) continue;
      seen.push_back(entry.key);
      keys.Add(KvsStringW(entry.key.c_str()));
    }
    return S_OK;
  }

  // The two arrays run in parallel: values[i] belongs to keys[i], and a key repeats once for each
  // of its values.
  HRESULT GetValues(KvsArray<KvsStringW>& values, KvsArray<KvsStringW>& keys) override {
    values.RemoveAll();
    keys.RemoveAll();
    if (!m_open) return E_UNEXPECTED;
    for (const Entry& entry : Read()) {
      values.Add(KvsStringW(entry.value.c_str()));
      keys.Add(KvsStringW(entry.key.c_str()));
    }
    return S_OK;
  }

  // Removes every entry with this key. A null key compares as empty and so matches nothing, giving
  // S_FALSE.
  HRESULT RemoveKey(const WCHAR* key) override {
    return Remove([text = Text(key)](const Entry& entry) { return entry.key == text; });
  }

  // Removes matching entries under all keys. A null value matches the entries whose value is
  // empty.
  HRESULT RemoveValue(const WCHAR* value) override {
    return Remove([text = Text(value)](const Entry& entry) { return entry.value == text; });
  }

 private:
  template <class Match>
  HRESULT Remove(Match match) {
    if (!m_open) return E_UNEXPECTED;
    std::vector<Entry> entries = Read();
    std::vector<Entry> kept;
    for (Entry& entry : entries)
      if (!match(entry)) kept.push_back(std::move(entry));
    // When nothing matched, the section is left unwritten. Only the sizes are compared, because
    // the kept entries have been moved out of the first vector.
    if (kept.size() == entries.size()) return S_FALSE;
    return Write(kept) ? S_OK : E_FAIL;
  }

  // Splits before unescaping, so an escaped '|' or '=' stays part of its key or value. "a=1|b"
  // gives (a, 1) and (b, empty); items without a key, as between two adjacent '|', are skipped.
  std::vector<Entry> Read() const {
    const KvsStringW stored = KtGetProfileString(m_module.c_str(), m_section.c_str(), u"");
    const std::u16string text = static_cast<const WCHAR*>(stored);
    std::vector<Entry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(u'|', start);
      if (end == std::u16string::npos) end = text.size();
      const std::u16string item = text.substr(start, end - start);
      const std::size_t equals = item.find(u'=');
      Entry entry{Unescape(item.substr(0, equals)),
                  equals == std::u16string::npos ? std::u16string() : Unescape(item.substr(equals + 1))};
      if (!entry.key.empty()) entries.push_back(std::move(entry));
      start = end + 1;
    }
    return entries;
  }

  // Writes the form Read parses. An empty list stores an empty text, which reads back as no
  // entries.
  bool Write(const std::vector<Entry>& entries) const {
    std::u16string text;
    for (const Entry& entry : entries) {
      if (!text.empty()) text += u'|';
      text += Escape(entry.key) + u'=' + Escape(entry.value);
    }
    return KtWriteProfileString(m_module.c_str(), m_section.c_str(), text.c_str()) != FALSE;
  }

  std::u16string m_module;
  std::u16string m_section;
  // The two names above count only while this is true; a failed open leaves the old ones in place.
  bool m_open = false;
};

}  // namespace

namespace kvs::standin::kvtyp {

HRESULT MakeSettingsStore(IKvObject** object) {
  *object = nullptr;
  if (Controls().absent) return E_FAIL;
  auto* made = new KvSettingsStore();
  made->AddRef();
  *object = made;
  return S_OK;
}

}  // namespace kvs::standin::kvtyp

namespace kvs::testing::kvtyp {

// Affects only later attempts to make a store; those already made keep working.
void setSettingsStoreAbsent(bool absent) {
  kvs::standin::kvtyp::EnsureReset();
  Controls().absent = absent;
}

// Consulted only by OpenSection, so a store that already has the section open can go on using it.
// Calls add up until the controls are reset.
void makeSettingsSectionUnopenable(const WCHAR* moduleName, const WCHAR* section) {
  kvs::standin::kvtyp::EnsureReset();
  Controls().unopenable.insert({Text(moduleName), Text(section)});
}

}  // namespace kvs::testing::kvtyp
