// The platform's run-time base library: the shared allocator, the error and warning counters, the
// strings KvsStringW and KvsStringA, and the settings functions.
//
// The module registers itself in the module table as "KT" when it is loaded. Ordinal 552 is a pointer
// to the allocator interface pointer.
#pragma once

#include <Windows/Strings.h>
#include <Windows/Types.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#define KT_API __attribute__((visibility("default")))

// ---- Allocator ---------------------------------------------------------------------------------
// The one heap the platform modules share. Every block is accounted with the source file and line that
// asked for it. kind: 1 raw blocks (KvsMemAlloc), 0 everything else. A block is at most
// KT_MAX_BLOCK_SIZE bytes; a larger request answers null, as does an exhausted heap.
struct IKtAllocator {
  virtual void* Alloc(std::uint64_t size, const char* file, std::int32_t line, std::uint8_t kind) = 0;
  // A null block allocates (kind 0); a size of 0 frees the block and answers null. The block keeps its
  // kind and takes the new file and line. On failure the old block stays intact and null is answered.
  // An unknown block is misuse in tests and answers null in programs.
  virtual void* Realloc(void* block, std::uint64_t size, const char* file, std::int32_t line) = 0;
  // A null block is accepted and does nothing. An unknown block is misuse in tests and ignored in
  // programs.
  virtual void Free(void* block, const char* file, std::int32_t line, std::uint8_t kind) = 0;

 protected:
  ~IKtAllocator() = default;
};

inline constexpr WORD KT_ORDINAL_ALLOCATOR = 552;
inline constexpr std::uint64_t KT_MAX_BLOCK_SIZE = 0x7FFFFFFF;

// ---- Counters ----------------------------------------------------------------------------------
// Counted by the error and warning sinks of every module; never reset by KT.
extern "C" KT_API std::int32_t g_KtErrorCount;
extern "C" KT_API std::int32_t g_KtWarningCount;

// ---- Strings -----------------------------------------------------------------------------------
// Implementation notes: a string is one pointer to its first character; the 12 bytes before it are a
// header of three 32-bit words: reference count, length in characters, capacity in characters. The
// empty string is one shared block that is never freed; copies share data until one is written
// (copy on write). String storage does not go through the accounting allocator. A length that would
// not fit the header (more than KvsStringMaxLength characters) throws std::bad_alloc, as does an
// exhausted heap.
inline constexpr int KvsStringMaxLength = 0x3FFFFFF0;

namespace kvs::standin {
// The comparisons of narrow KT strings: unsigned bytes, ignoring ASCII case only in the second; a null
// text is an empty text. Results are -1, 0 or 1.
KT_API int CompareNarrow(const char* a, const char* b);
KT_API int CompareNarrowNoCase(const char* a, const char* b);
}  // namespace kvs::standin

template <class Char>
class KT_API KvsStringT {
 public:
  using CharType = Char;

  // The empty string: KT's shared empty data.
  KvsStringT() : m_pchData(EmptyData()) {}
  KvsStringT(const Char* text);  // null gives the empty string
  KvsStringT(const Char* text, int length);  // a null text or a negative length gives the empty string
  KvsStringT(Char ch, int repeat);  // repeat <= 0 gives the empty string
  KvsStringT(const KvsStringT& other);
  KvsStringT(KvsStringT&& other) noexcept;
  ~KvsStringT();

  KvsStringT& operator=(const KvsStringT& other);
  KvsStringT& operator=(KvsStringT&& other) noexcept;
  KvsStringT& operator=(const Char* text);
  KvsStringT& operator+=(const KvsStringT& other);
  KvsStringT& operator+=(const Char* text);
  KvsStringT& operator+=(Char ch);

  int GetLength() const { return Header()->length; }
  bool IsEmpty() const { return Header()->length == 0; }
  operator const Char*() const { return m_pchData; }
  const Char* GetString() const { return m_pchData; }
  // The unit at an index; 0 outside [0, length].
  Char GetAt(int index) const;
  void SetAt(int index, Char ch);  // ignored outside [0, length)
  void Empty();

  // Replaces the text with the formatted one (the Windows printf rules of the platform's formatter);
  // a null format gives the empty string.
  void Format(const Char* format, ...);
  void FormatV(const Char* format, va_list args);
  void AppendFormat(const Char* format, ...);

  // Case-sensitive (lstrcmpW) and case-insensitive (lstrcmpiW) comparison; 0 at once when text is
  // this string's own buffer; a null text is an empty text. Results are -1, 0 or 1. Narrow texts
  // compare by unsigned bytes, ignoring ASCII case only.
  int Compare(const Char* text) const {
    if (text == m_pchData) return 0;
    if constexpr (std::is_same_v<Char, WCHAR>)
      return lstrcmpW(m_pchData, text);
    else
      return kvs::standin::CompareNarrow(m_pchData, text);
  }
  int CompareNoCase(const Char* text) const {
    if (text == m_pchData) return 0;
    if constexpr (std::is_same_v<Char, WCHAR>)
      return lstrcmpiW(m_pchData, text);
    else
      return kvs::standin::CompareNarrowNoCase(m_pchData, text);
  }
  bool operator==(const Char* text) const { return Compare(text) == 0; }
  bool operator!=(const Char* text) const { return Compare(text) != 0; }
  // Equal: the same buffer, or the same length and a case-sensitive comparison of 0.
  bool operator==(const KvsStringT& other) const {
    return m_pchData == other.m_pchData || (GetLength() == other.GetLength() && Compare(other.m_pchData) == 0);
  }
  bool operator!=(const KvsStringT& other) const { return !(*this == other); }
  // The order of sorted string lists: the case-sensitive comparison.
  bool operator<(const KvsStringT& other) const { return Compare(other.m_pchData) < 0; }
  bool operator>(const KvsStringT& other) const { return Compare(other.m_pchData) > 0; }

  // Index of the first match at or after start (a negative start counts from 0), -1 when none; an
  // empty text matches at start, a null one nowhere.
  int Find(Char ch, int start = 0) const;
  int Find(const Char* sub, int start = 0) const;
  int ReverseFind(Char ch) const;
  // Substrings, clamped to the text: a negative count gives the empty string, a negative first counts
  // from 0, a count beyond the end stops there.
  KvsStringT Left(int count) const;
  KvsStringT Mid(int first) const;  // to the end
  KvsStringT Mid(int first, int count) const;
  KvsStringT Right(int count) const;
  // Wide texts map through the platform's case mapping (the length may change); narrow texts map
  // ASCII letters only.
  void MakeUpper();
  void MakeLower();
  // True when the whole text is a real number: an optional sign, digits with at most one decimal
  // point (at least one digit), an optional exponent (e or E, optional sign, digits). No spaces.
  bool IsReal() const;
  // Remove leading/trailing white space (space, tab, line feed, vertical tab, form feed, return).
  void TrimLeft();
  void TrimRight();
  void Trim();
  // Replaces every non-overlapping occurrence, left to right; answers the count. An empty or null old
  // text replaces nothing; a null new text is empty.
  int Replace(const Char* oldText, const Char* newText);
  // The leading signed decimal integer after leading white space, 0 when there is none; saturates at
  // the 32-bit range.
  int ToInt() const;
  // The words of the text in order: runs of the separator characters (null: none) divide words and
  // never make empty words. A quote character (0: none) opens a run, closed by the next quote character
  // or the end of the text, in which separators belong to the word; the quote characters stay in the
  // word as they were in the text.
  std::vector<KvsStringT> Split(const Char* separators, Char quote = 0) const;

  // A writable, unshared buffer of at least minLength characters (plus terminator); ReleaseBuffer sets
  // the length (negative: up to the first 0 within the capacity; clamped to the capacity).
  Char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  struct StringHeader {
    std::int32_t refs;
    std::int32_t length;
    std::int32_t capacity;
  };
  StringHeader* Header() const { return reinterpret_cast<StringHeader*>(m_pchData) - 1; }
  static Char* EmptyData();
  static Char* NewData(int capacity);  // one reference, length 0
  bool IsSharedEmpty() const { return m_pchData == EmptyData(); }
  void Release();  // drops this string's reference and points it at the empty block
  // Makes the data this string's own with room for minCapacity characters, keeping the text.
  void MakeUnique(int minCapacity);
  void Assign(const Char* text, int length);  // text may lie inside this string's data
  void Append(const Char* text, int length);  // likewise

  Char* m_pchData;
};

extern template class KvsStringT<WCHAR>;
extern template class KvsStringT<char>;
using KvsStringW = KvsStringT<WCHAR>;
using KvsStringA = KvsStringT<char>;
static_assert(sizeof(KvsStringW) == sizeof(void*));

KT_API KvsStringW operator+(const KvsStringW& a, const KvsStringW& b);
KT_API KvsStringA operator+(const KvsStringA& a, const KvsStringA& b);

// ---- Settings ----------------------------------------------------------------------------------
// Values kept by section and key (names ignore case). In tests they live in memory, seeded per test,
// and every write is journaled to "kt.services" ("write section|key|value"); in programs they persist
// in "KvSettings.ini" beside the program. An integer is the value's leading signed decimal, otherwise
// the default. A null value writes an empty text. A write with a null section or key, or one that would
// not stay a single line of the file (control characters anywhere, '=' in the key, '[' or ']' in the
// section), answers FALSE and writes nothing.
KT_API std::int32_t KtGetProfileInt(const WCHAR* section, const WCHAR* key, std::int32_t defaultValue);
KT_API KvsStringW KtGetProfileString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue);
KT_API BOOL KtWriteProfileInt(const WCHAR* section, const WCHAR* key, std::int32_t value);
KT_API BOOL KtWriteProfileString(const WCHAR* section, const WCHAR* key, const WCHAR* value);

// ---- Advise cookies ------------------------------------------------------------------------------
// The cookie the run-time library gives for a value, passed with a sink to the platform context's
// advise operation (the system asks for 0). The platform's meaning is its own; this library answers
// KT_ADVISE_COOKIE_BASE plus the value, so the cookie for 0 is 0x4B540000.
inline constexpr DWORD KT_ADVISE_COOKIE_BASE = 0x4B540000u;
KT_API DWORD KtGetAdviseCookie(std::int32_t value);

// ---- Remembered lists ----------------------------------------------------------------------------
// A list of texts kept as the settings value of its section and key (the same store, journal and file
// as the values above): the entries joined by '|', with '%', '|', quotes and spaces in an entry
// written as "%XX". A plain value reads as a list of one entry.
inline constexpr std::size_t KT_LIST_MAX_ENTRIES = 10;
// The entries, most recent first; empty for a missing value or a null name.
KT_API std::vector<KvsStringW> KtGetProfileList(const WCHAR* section, const WCHAR* key);
// Adds value, dropping an equal entry (compared exactly) first. first non-zero puts it at the front and
// drops entries from the back beyond maxCount; 0 puts it at the back and drops from the front.
// maxCount outside 1..KT_LIST_MAX_ENTRIES is KT_LIST_MAX_ENTRIES. FALSE, with nothing written, for a
// null name or an empty value or one holding control characters, or when the write fails.
KT_API BOOL KtAddProfileListValue(const WCHAR* section, const WCHAR* key, const WCHAR* value, std::int32_t first,
                                  std::int32_t maxCount);
#include <KT/KtNodes.h>
#include <KT/KtElements.h>
#include <KT/KtObject.h>
#include <KT/KtWatcher.h>
#include <KT/KtServices.h>
