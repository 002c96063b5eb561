// The conversions' questions to the platform's style manager and the host's standard names, in one
// place.
#pragma once

#include <Host/AcDb.h>

#include <cstdint>
#include <string>

namespace kvs::gate {

inline constexpr const char16_t* kByBlock = u"ByBlock";
inline constexpr const char16_t* kByLayer = u"ByLayer";
inline constexpr const char16_t* kContinuous = u"Continuous";

// The style manager's name of a standard linetype code; false when the code has none.
bool StandardLinetypeName(std::int32_t code, std::u16string& name);
// The standard code of a linetype name (ignoring case); false when the name is not standard.
bool StandardLinetypeCode(const std::u16string& name, std::int32_t& code);
// The standard text style name; empty without a style manager.
std::u16string StandardTextStyleName();
// The object manager's refresh stamp (0 without one): caches hold while it is unchanged.
std::int32_t GenerationValue();
// "<block name>" of an external reference's database, empty for any other database.
std::u16string XrefNamePrefix(AcDbDatabase* database);

void ResetLinetypeCodes();
void ResetTextStyleCache();
void ResetLineSettings();

}  // namespace kvs::gate
