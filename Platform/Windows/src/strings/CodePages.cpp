// MultiByteToWideChar and WideCharToMultiByte over ICU converters, one cached converter per code page,
// and the UTF-8 conversions at the edges.
//
// Implementation notes: each call converts the whole input into a temporary text and only then
// applies the Windows length rules, so a too-small output is never partly written. Converters are
// reset by every ucnv_toUChars/ucnv_fromUChars call and get their callbacks set per call; the layer is
// single-threaded, so the cache needs no lock.
#include "strings/CodePages.h"

#include <Windows/Strings.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace kvs::standin {
namespace {

struct CodePageName {
  UINT codePage;
  const char* converter;
};

constexpr CodePageName kCodePages[] = {
    {866, "ibm-866"},       {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
    {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
    {1257, "windows-1257"}, {1258, "windows-1258"}, {20127, "US-ASCII"},    {28591, "ISO-8859-1"},
    {CP_UTF8, "UTF-8"},
};

constexpr UINT kOemCodePage = 866;

UINT resolve(UINT codePage) {
  if (codePage == CP_ACP) return AnsiCodePage();
  if (codePage == CP_OEMCP) return kOemCodePage;
  return codePage;
}

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterClose>;

// The cached converter of a resolved code page; null when unknown or ICU cannot open it.
// The cache is never destroyed: modules still convert text while the process ends (a static's
// destructor that reaches the module table, say).
UConverter* converterFor(UINT codePage) {
  static auto* const cachePtr = new std::map<UINT, ConverterPtr>();
  std::map<UINT, ConverterPtr>& cache = *cachePtr;
  auto found = cache.find(codePage);
  if (found != cache.end()) return found->second.get();
  const char* name = CodePageConverterName(codePage);
  if (!name) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return cache.emplace(codePage, std::move(converter)).first->second.get();
}

// Substitutes like ICU's own callback, and notes that a substitution happened.
void U_CALLCONV substituteAndNote(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                                  int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                                  UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to substitute
  *static_cast<bool*>(const_cast<void*>(context)) = true;
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, status);
}

bool fitsInt32(std::size_t length) {
  return length <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
}

}  // namespace

const char* CodePageConverterName(UINT codePage) {
  UINT resolved = resolve(codePage);
  for (const CodePageName& entry : kCodePages)
    if (entry.codePage == resolved) return entry.converter;
  return nullptr;
}

bool DecodeText(UINT codePage, std::string_view text, std::u16string& out, bool strict) {
  out.clear();
  UConverter* converter = converterFor(resolve(codePage));
  if (!converter || !fitsInt32(text.size())) return false;
  if (text.empty()) return true;
  UErrorCode status = U_ZERO_ERROR;
  if (strict)
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  else
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  int32_t needed =
      ucnv_toUChars(converter, nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(needed));
  status = U_ZERO_ERROR;
  ucnv_toUChars(converter, out.data(), needed, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_SUCCESS(status)) return true;
  out.clear();
  return false;
}

bool EncodeText(UINT codePage, std::u16string_view text, std::string& out, char defaultChar,
                bool* usedDefault) {
  out.clear();
  if (usedDefault) *usedDefault = false;
  UINT resolved = resolve(codePage);
  UConverter* converter = converterFor(resolved);
  if (!converter || !fitsInt32(text.size())) return false;
  if (text.empty()) return true;
  UErrorCode status = U_ZERO_ERROR;
  bool substituted = false;
  if (resolved != CP_UTF8) ucnv_setSubstChars(converter, &defaultChar, 1, &status);
  ucnv_setFromUCallBack(converter, substituteAndNote, &substituted, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return false;
  int32_t needed =
      ucnv_fromUChars(converter, nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(needed));
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter, out.data(), needed, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) {
    out.clear();
    return false;
  }
  if (usedDefault && resolved != CP_UTF8) *usedDefault = substituted;
  return true;
}

std::string ToUtf8(std::u16string_view text) {
  if (text.empty() || !fitsInt32(text.size())) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  const auto length = static_cast<int32_t>(text.size());
  u_strToUTF8WithSub(nullptr, 0, &needed, text.data(), length, 0xFFFD, nullptr, &status);
  std::string out(static_cast<std::size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), needed, &needed, text.data(), length, 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  if (text.empty() || !fitsInt32(text.size())) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  const auto length = static_cast<int32_t>(text.size());
  u_strFromUTF8WithSub(nullptr, 0, &needed, text.data(), length, 0xFFFD, nullptr, &status);
  std::u16string out(static_cast<std::size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), needed, &needed, text.data(), length, 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  return out;
}

}  // namespace kvs::standin

namespace {

// The input length by the Windows rule: -1 means up to and including the terminator; other negative
// lengths and 0 are refused (-2).
template <class Char>
int inputLength(const Char* text, int length) {
  if (!text || length == 0 || length < -1) return -2;
  if (length != -1) return length;
  return static_cast<int>(std::char_traits<Char>::length(text)) + 1;
}

// Applies the output rules: size 0 asks for the length; a too-small output fails untouched.
template <class Char>
int deliver(const std::basic_string<Char>& converted, Char* output, int outputSize) {
  int length = static_cast<int>(converted.size());
  if (outputSize == 0) return length;
  if (!output || outputSize < length) return 0;
  std::memcpy(output, converted.data(), converted.size() * sizeof(Char));
  return length;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar) {
  int length = inputLength(multiByte, cbMultiByte);
  if (length < 0 || cchWideChar < 0) return 0;
  std::u16string converted;
  bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  if (!kvs::standin::DecodeText(codePage, std::string_view(multiByte, static_cast<std::size_t>(length)),
                                converted, strict))
    return 0;
  return deliver(converted, wideChar, cchWideChar);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  int length = inputLength(wideChar, cchWideChar);
  if (length < 0 || cbMultiByte < 0) return 0;
  std::string converted;
  bool used = false;
  char substitute = defaultChar ? *defaultChar : '?';
  if (!kvs::standin::EncodeText(codePage, std::u16string_view(wideChar, static_cast<std::size_t>(length)),
                                converted, substitute, &used))
    return 0;
  if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  return deliver(converted, multiByte, cbMultiByte);
}
