// The per-drawing text line settings and line code records, cached while the database, the drawing
// standard and the object manager's refresh stamp stay the same.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <KvsDebug.h>

#include <KvTyp/KvTyp.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// What a cached answer depends on. The defaulted equality compares all three fields, so a change
// in any one of them makes the cached data stale. The database is compared by address only.
struct CacheKey {
  AcDbDatabase* database = nullptr;
  std::int32_t standard = 0;
  std::int32_t generation = 0;
  bool operator==(const CacheKey&) const = default;
};

// Two independent halves, each with its own key, so refreshing the text settings leaves the line
// codes alone. An empty key equals no real key, which forces the first read. Each half remembers
// one key: callers alternating between two drawings cause a new read at every switch.
struct LineSettingsCache {
  std::optional<CacheKey> textKey;
  KvsTextLineSettings text;
  std::optional<CacheKey> codesKey;
  std::map<std::int32_t, KvsLineCodeRecord> codes;
};
LineSettingsCache& Cache() {
  static LineSettingsCache cache;
  return cache;
}

// The whole text as a decimal number ("2.5", " 3 "); nullopt for anything else.
std::optional<double> ParseReal(const WCHAR* text) {
  std::string narrow;
  for (const WCHAR* p = text; p && *p; ++p) {
    // Only ASCII passes, so the cast to char below loses nothing.
    if (*p > 0x7F) return std::nullopt;
    narrow += static_cast<char>(*p);
  }
  const char* begin = narrow.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod leaves end at the start when it finds no number, which also covers null and empty text.
  if (end == begin) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  // Anything but blanks after the number rejects the whole text: "2.5 " gives 2.5, "2.5 mm" gives
  // nullopt.
  if (*end) return std::nullopt;
  return value;
}

bool HasSlash(const WCHAR* text) {
  for (const WCHAR* p = text; p && *p; ++p)
    if (*p == u'/') return true;
  return false;
}

// A slash decides how the text parameter is read: with one it is a scale name (mode 1), without
// one a plain number (mode 2). Text that fits neither leaves mode and value at their defaults,
// while the second value and the flag are read in every case.
KvsTextLineSettings ReadTextLineSettings(std::int32_t standard) {
  KvsTextLineSettings settings;
  if (!gpKvDefParamManager) return settings;
  const KVSVariant parameter = gpKvDefParamManager->GetDefParamValue(1078, standard, 0);
  const WCHAR* text = parameter;
  if (!HasSlash(text)) {
    if (const auto value = ParseReal(text)) {
      settings.mode = 2;
      settings.value = *value;
    }
  } else {
    double scale = 0.0;
    if (gpKvStyleManager && SUCCEEDED(gpKvStyleManager->GetScaleByName(text, scale))) {
      settings.mode = 1;
      // The reciprocal is stored: a scale of 0.5 gives 2.0.
      settings.value = 1.0 / scale;
    }
  }
  settings.secondValue = gpKvDefParamManager->GetDefParamReal(2009, standard, 0.0);
  settings.flag = gpKvDefParamManager->GetDefParam(6244, standard, 0) ? 1 : 0;
  return settings;
}

}  // namespace

// A null database is reported and gets whatever settings were read last; it never becomes a key.
// The stamp is taken before the read, so a refresh during the read makes the next call miss.
KvsTextLineSettings CEntCvt::GetTextLineSettings(AcDbDatabase* pDb, std::int32_t standard) {
  LineSettingsCache& cache = Cache();
  const CacheKey key{pDb, standard, kvs::gate::GenerationValue()};
  if (cache.textKey == key) return cache.text;
  RETERRIF3(!pDb, E_FAIL, cache.text);
  cache.text = ReadTextLineSettings(standard);
  cache.textKey = key;
  return cache.text;
}

// Records are filled in one code at a time, on first request. A changed key empties the whole map
// first, so records of two drawings or standards never mix.
KvsLineCodeRecord CEntCvt::GetLineCodeRecord(std::int32_t code, AcDbDatabase* database, std::int32_t standard) {
  LineSettingsCache& cache = Cache();
  const CacheKey key{database, standard, kvs::gate::GenerationValue()};
  if (cache.codesKey != key) {
    cache.codes.clear();
    cache.codesKey = key;
  }
  auto found = cache.codes.find(code);
  if (found != cache.codes.end()) return found->second;
  KvsLineCodeRecord record;
  // Without a style manager the colour and lineweight keep the record's defaults; the linetype is
  // still looked up.
  if (gpKvStyleManager) {
    record.color = gpKvStyleManager->GetLineTypeColor(code, standard);
    record.lineWeight = gpKvStyleManager->GetLineTypeWeight(code, standard);
  }
  record.linetypeId = GetLinetypeId(code, database);
  cache.codes.emplace(code, record);
  return record;
}

// Drops the keys with the data, so both getters read afresh even for the same database, standard
// and stamp.
void kvs::gate::ResetLineSettings() { Cache() = LineSettingsCache{}; }
