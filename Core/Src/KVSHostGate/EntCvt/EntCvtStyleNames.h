// The conversions' questions to the platform's style manager and the host's standard names, in one
// place.
#pragma once

#include <Host/AcDb.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvs::gate {

inline constexpr const char16_t* kByBlock = u"ByBlock";
inline constexpr const char16_t* kByLayer = u"ByLayer";
inline constexpr const char16_t* kContinuous = u"Continuous";

// The module's standard names, filled at start-up: the three names as drawings store them, the local
// texts of "ByObject", "ByBlock", "ByLayer", "Continuous" and of the drafting standard, and the platform
// context's name. Until loaded: the stored names and no local texts.
enum StandardNameIndex : std::size_t {
  kStdByBlock, kStdByLayer, kStdContinuous,
  kStdLocalByObject, kStdLocalByBlock, kStdLocalByLayer, kStdLocalContinuous, kStdLocalStandard,
  kStdContextName, kStandardNameCount
};
using StandardNames = std::array<std::u16string, kStandardNameCount>;

const StandardNames& GetStandardNames();
// Replaces the table (start-up and tests).
void LoadStandardNames(const StandardNames& names);
// Back to the stored names without local texts.
void ResetStandardNames();
// "ByBlock", "ByLayer" or "Continuous" (case ignored) to its local text; any other name, or one
// without a local text, unchanged.
std::u16string ToLocalStandardName(const std::u16string& name);
// A local text of those three (case ignored) to the stored name; any other name unchanged.
std::u16string FromLocalStandardName(const std::u16string& name);

// Equal texts, ASCII letters compared without case (the host's names compare so).
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// The style manager's name of a standard linetype code; false when the code has none.
bool StandardLinetypeName(std::int32_t code, std::u16string& name);
// The standard code of a linetype name (ignoring case); false when the name is not standard.
bool StandardLinetypeCode(const std::u16string& name, std::int32_t& code);
// The standard text style name; empty without a style manager.
std::u16string StandardTextStyleName();
// The object manager's refresh stamp (0 without one): caches hold while it is unchanged.
std::int32_t GenerationValue();
// The name of the reference block of an external reference's database, empty for any other database.
std::u16string XrefNamePrefix(AcDbDatabase* database);

void ResetLinetypeCodes();
void ResetTextStyleCache();
void ResetLineSettings();
// Drops the table of host class ids (built again on first use).
void ResetClassIds();

}  // namespace kvs::gate
