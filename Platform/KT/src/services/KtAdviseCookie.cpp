// The advise cookie of a value.
#include <KT/KT.h>

DWORD KtGetAdviseCookie(std::int32_t value) { return KT_ADVISE_COOKIE_BASE + static_cast<DWORD>(value); }
