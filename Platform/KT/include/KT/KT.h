// The platform's run-time base library: the shared allocator, the error and warning counters, the
// strings KvsStringW and KvsStringA, and the settings functions.
//
// The module registers itself in the module table as "KT" when it is loaded. Ordinal 552 is a pointer
// to the allocator interface pointer.
#pragma once

#include <Windows/Types.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#define KT_API __attribute__((visibility("default")))

// ---- Allocator ---------------------------------------------------------------------------------
// The one heap the platform modules share. Every block is accounted with the source file and line that
// asked for it. kind: 1 raw blocks (KvsMemAlloc), 0 everything else.
struct IKtAllocator {
  virtual void* Alloc(std::uint64_t size, const char* file, std::int32_t line, std::uint8_t kind) = 0;
  // A null block allocates; a size of 0 frees the block and answers null.
  virtual void* Realloc(void* block, std::uint64_t size, const char* file, std::int32_t line) = 0;
  // A null block is accepted and does nothing.
  virtual void Free(void* block, const char* file, std::int32_t line, std::uint8_t kind) = 0;

 protected:
  ~IKtAllocator() = default;
};

inline constexpr WORD KT_ORDINAL_ALLOCATOR = 552;

// ---- Counters ----------------------------------------------------------------------------------
// Counted by the error and warning sinks of every module; never reset by KT.
extern "C" KT_API std::int32_t g_KtErrorCount;
extern "C" KT_API std::int32_t g_KtWarningCount;

// ---- Strings -----------------------------------------------------------------------------------
// Implementation notes: a string is one pointer to its first character; the 12 bytes before it are a
// header of three 32-bit words: reference count, length in characters, capacity in characters. The
// empty string is one shared block that is never freed; copies share data until one is written
// (copy on write). String storage does not go through the accounting allocator.
template <class Char>
class KT_API KvsStringT {
 public:
  using CharType = Char;

  KvsStringT();
  KvsStringT(const Char* text);  // null gives the empty string
  KvsStringT(const Char* text, int length);
  KvsStringT(Char ch, int repeat);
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

  // Replaces the text with the formatted one (the Windows printf rules of the platform's formatter).
  void Format(const Char* format, ...);
  void FormatV(const Char* format, va_list args);
  void AppendFormat(const Char* format, ...);

  // Case-sensitive (lstrcmp rules) and case-insensitive comparison; a null text is an empty text.
  int Compare(const Char* text) const;
  int CompareNoCase(const Char* text) const;

  int Find(Char ch, int start = 0) const;
  int Find(const Char* sub, int start = 0) const;
  int ReverseFind(Char ch) const;
  KvsStringT Left(int count) const;
  KvsStringT Mid(int first, int count = -1) const;
  KvsStringT Right(int count) const;
  void MakeUpper();
  void MakeLower();
  void TrimLeft();
  void TrimRight();
  void Trim();
  int Replace(const Char* oldText, const Char* newText);
  // The leading signed decimal integer, 0 when there is none.
  int ToInt() const;

  // A writable buffer of at least minLength characters (plus terminator); ReleaseBuffer sets the
  // length (-1: up to the first 0).
  Char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  struct StringHeader {
    std::int32_t refs;
    std::int32_t length;
    std::int32_t capacity;
  };
  StringHeader* Header() const { return reinterpret_cast<StringHeader*>(m_pchData) - 1; }
  void MakeUnique(int minCapacity);
  void Assign(const Char* text, int length);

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
// Values kept by section and key (names ignore case). In tests they are seeded per test and never
// written to disk; in programs they persist in "KvSettings.ini" beside the program.
KT_API std::int32_t KtGetProfileInt(const WCHAR* section, const WCHAR* key, std::int32_t defaultValue);
KT_API KvsStringW KtGetProfileString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue);
KT_API BOOL KtWriteProfileInt(const WCHAR* section, const WCHAR* key, std::int32_t value);
KT_API BOOL KtWriteProfileString(const WCHAR* section, const WCHAR* key, const WCHAR* value);
