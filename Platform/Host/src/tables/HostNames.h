// Name helpers shared by the symbol tables and dictionaries: caseless comparison and UTF-8 keys.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcRx.h>

#include <string>
#include <string_view>

namespace kvs::standin::host {

// The host's one rule for names (symbol tables, dictionaries, ".lin" files): equal under full Unicode
// case folding (ICU's default, as CompareNoCase), so "étage" names "ÉTAGE" and "straße" "STRASSE";
// null compares as empty.
bool SameName(std::u16string_view a, std::u16string_view b);
std::u16string_view View(const ACHAR* text);
// UTF-8 form, for journals and fault keys.
std::string Utf8(std::u16string_view text);
// Answers the status a fired fault point carries (eInvalidInput for 0).
Acad::ErrorStatus InjectedStatus(std::int64_t value);
// The fault point "host.append", keyed by the class name of the object receiving the add: the status
// to refuse it with, or eOk.
Acad::ErrorStatus RefusedAppend(const AcRxObject& container);

}  // namespace kvs::standin::host
