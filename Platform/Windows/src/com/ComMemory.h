// Bookkeeping of the BSTRs and SAFEARRAYs alive, for the opt-in end check (tests only).
#pragma once

#include <Windows/Variant.h>

namespace kvs::standin::com {

void TrackString(BSTR text);
void ForgetString(BSTR text);
void TrackArray(SAFEARRAY* array);
void ForgetArray(SAFEARRAY* array);

}  // namespace kvs::standin::com
