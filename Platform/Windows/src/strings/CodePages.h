// Code-page conversion of whole texts through ICU converters (private to the Windows layer).
#pragma once

#include <Windows/Types.h>

#include <string>
#include <string_view>

namespace kvs::standin {

// The ICU converter name of a Windows code page (CP_ACP and CP_OEMCP resolved); null when the layer
// does not know the code page.
const char* CodePageConverterName(UINT codePage);

// Narrow text in the code page to UTF-16. Undecodable bytes become U+FFFD, or fail the call when
// strict. False for an unknown code page or a strict failure; out is then empty.
bool DecodeText(UINT codePage, std::string_view text, std::u16string& out, bool strict = false);

// UTF-16 to narrow text in the code page. A character the code page lacks becomes defaultChar and sets
// *usedDefault (when given); in UTF-8 an unpaired surrogate becomes U+FFFD. False for an unknown code
// page; out is then empty.
bool EncodeText(UINT codePage, std::u16string_view text, std::string& out, char defaultChar = '?',
                bool* usedDefault = nullptr);

}  // namespace kvs::standin
