// Text services: the one printf-style formatter, code-page conversion, case mapping and comparison,
// and system message texts.
#pragma once

#include <Windows/Types.h>

#include <cstdarg>
#include <string>
#include <string_view>

// ---- Code pages ----------------------------------------------------------------------------
inline constexpr UINT CP_ACP = 0;     // the ANSI code page: 1251 unless a caller set another
inline constexpr UINT CP_OEMCP = 1;   // 866
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

// As on Windows: cbMultiByte/cchWideChar -1 means zero-terminated (the terminator is converted and
// counted); an output size of 0 asks for the needed length. Returns 0 on failure (unknown code page,
// null input, input length 0, invalid input with MB_ERR_INVALID_CHARS, output too small: then nothing
// is written). Code pages: CP_ACP, CP_OEMCP (866), CP_UTF8, 866, 1250-1258, 20127, 28591.
// WideCharToMultiByte: a character the code page lacks becomes *defaultChar ('?' when null) and sets
// *usedDefaultChar; no best-fit mapping. For CP_UTF8 the default is not used (an unpaired surrogate
// becomes U+FFFD) and *usedDefaultChar is FALSE. flags are ignored.
KVS_WINDOWS_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
                                        LPWSTR wideChar, int cchWideChar);
KVS_WINDOWS_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar,
                                        LPSTR multiByte, int cbMultiByte, LPCSTR defaultChar,
                                        BOOL* usedDefaultChar);

// ---- Comparison and case -------------------------------------------------------------------
// lstrcmpiW: case-insensitive (ICU case folding), in code point order of the folded texts.
// lstrcmpW: as lstrcmpiW, ties broken by ordinal comparison, so it is 0 only for identical texts.
// A null text compares as an empty text. Results are -1, 0 or 1.
KVS_WINDOWS_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
KVS_WINDOWS_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
KVS_WINDOWS_API int lstrlenW(LPCWSTR text);
KVS_WINDOWS_API int _wcsicmp(const WCHAR* a, const WCHAR* b);
KVS_WINDOWS_API int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t count);
KVS_WINDOWS_API int _stricmp(const char* a, const char* b);
// _wcsicmp/_wcsnicmp compare like lstrcmpiW (_wcsnicmp reads at most count units); _stricmp decodes
// both texts from the ANSI code page first.
// In-place upper/lower casing of a zero-terminated text (ICU simple mapping of each unit alone, so the
// length never changes; surrogates are left alone); returns the text. As on Windows, a "pointer" below
// 0x10000 is one character, mapped and returned the same way.
KVS_WINDOWS_API LPWSTR CharUpperW(LPWSTR text);
KVS_WINDOWS_API LPWSTR CharLowerW(LPWSTR text);

// ---- System messages -----------------------------------------------------------------------
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
// Looks the code up in this layer's own message table (FROM_SYSTEM, optionally with IGNORE_INSERTS;
// any other flag is misuse). An HRESULT of a Win32 code (0x8007xxxx) finds the plain code's text. The
// language is ignored. Writes at most size units including the terminator (truncating) and returns the
// length written, or 0 when the table has no text or the buffer is null or empty. No trailing line break.
KVS_WINDOWS_API DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                                     LPWSTR buffer, DWORD size, va_list* arguments);

namespace kvs::standin {

// The one formatter behind every Format of the platform (KT strings, CString, wsprintf).
// Wide formats follow the Windows wide rules: %s takes a wide text, %S a narrow one, %c a wide unit,
// %C a narrow one; narrow formats the reverse. In both, %hs/%hc are narrow and %ls/%lc/%ws wide.
// A text of the other width is converted through the ANSI code page. Supported: flags "-+ #0", width
// and precision (also "*"), sizes h, hh, l (32-bit, as LONG), ll, I64, I32, I (pointer-sized), z, t,
// j (64-bit), L (ignored: reals are read as double); conversions d i u o x X c C s S p e E f F g G a A
// and %%. %p prints the pointer as 16 upper-case hexadecimal digits. A null %s text prints "(null)";
// a text's precision bounds what is read. Widths and numeric precisions are capped at 4096. Reals use
// DecimalPoint(). %n is refused: it prints nothing and takes no argument. An unknown conversion is
// printed as written. A null format gives an empty text.
KVS_WINDOWS_API std::u16string FormatW(const char16_t* format, va_list args);
KVS_WINDOWS_API std::string FormatA(const char* format, va_list args);

// The ANSI code page used for CP_ACP (1251 by default; an unsupported code page is misuse). The reset
// before each test puts it back to 1251 and the decimal point to '.'.
KVS_WINDOWS_API UINT AnsiCodePage();
KVS_WINDOWS_API void SetAnsiCodePage(UINT codePage);

// The decimal point used when formatting reals ('.' by default); replaces the C locale's.
KVS_WINDOWS_API char16_t DecimalPoint();
KVS_WINDOWS_API void SetDecimalPoint(char16_t point);

// UTF-16 <-> UTF-8 at the edges (file names, printing). Invalid units become U+FFFD.
KVS_WINDOWS_API std::string ToUtf8(std::u16string_view text);
KVS_WINDOWS_API std::u16string FromUtf8(std::string_view text);

// Case mapping of a whole text through ICU (full mapping: the length may change).
KVS_WINDOWS_API std::u16string ToUpper(std::u16string_view text);
KVS_WINDOWS_API std::u16string ToLower(std::u16string_view text);
// Case-insensitive comparison (-1, 0, 1) of two texts through ICU case folding.
KVS_WINDOWS_API int CompareNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace kvs::standin
