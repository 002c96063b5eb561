// The application framework: CString, the framework's wide string; CMap (AfxTempl.h) and the
// application object (AfxWin.h) come with it.
#pragma once

#include <Windows/Types.h>

#include <cstdarg>
#include <cstdint>

#define KVS_MFC_API __attribute__((visibility("default")))

#include <MFC/AfxObject.h>

// ---- CString -----------------------------------------------------------------------------------
// A value type over UTF-16 text. Implementation notes: one pointer to the first character of a
// zero-terminated text, after a header of two 32-bit words (length, capacity in characters); the empty
// string is one shared block that is never freed or written. Copies are deep. A single pointer, so the
// string survives being moved as raw memory. A text longer than 0x3FFFFFF0 characters throws
// std::bad_alloc, as does an exhausted heap.
class KVS_MFC_API CString {
 public:
  CString();
  CString(const WCHAR* text);              // null gives the empty string
  CString(const WCHAR* text, int length);  // a null text or a length <= 0 gives the empty string
  CString(WCHAR ch, int repeat = 1);       // repeat <= 0 gives the empty string
  CString(const char* text);               // narrow text in the ANSI code page; null gives empty
  CString(const CString& other);
  CString(CString&& other) noexcept;
  ~CString();

  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const WCHAR* text);
  CString& operator=(const char* text);
  CString& operator=(WCHAR ch);
  CString& operator+=(const CString& other);
  CString& operator+=(const WCHAR* text);
  CString& operator+=(WCHAR ch);

  int GetLength() const { return Header()->length; }
  bool IsEmpty() const { return Header()->length == 0; }
  void Empty();
  operator const WCHAR*() const { return m_pszData; }
  const WCHAR* GetString() const { return m_pszData; }
  // The unit at an index; 0 outside [0, length] (the length gives the terminator).
  WCHAR GetAt(int index) const;
  WCHAR operator[](int index) const { return GetAt(index); }
  void SetAt(int index, WCHAR ch);  // ignored outside [0, length)

  // Ordinal comparison by code unit; the case-insensitive one is the Windows layer's _wcsicmp. A null
  // text is an empty text. Results are -1, 0 or 1.
  int Compare(const WCHAR* text) const;
  int CompareNoCase(const WCHAR* text) const;

  // Substrings, clamped to the text: a negative count gives the empty string, a negative first counts
  // from 0, a count beyond the end stops there.
  CString Left(int count) const;
  CString Mid(int first) const;  // to the end
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  // Index of the first match at or after start (a negative start counts from 0), -1 when none or
  // when start lies past the end; an empty text matches at start, a null one nowhere.
  int Find(WCHAR ch, int start = 0) const;
  int Find(const WCHAR* sub, int start = 0) const;
  int ReverseFind(WCHAR ch) const;

  // Case mapping of each unit alone through the Windows layer (CharUpperW/CharLowerW): the length
  // never changes.
  CString& MakeUpper();
  CString& MakeLower();
  // White space: space, tab, line feed, vertical tab, form feed, return.
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim();
  // Replaces every non-overlapping occurrence, left to right; answers the count. An empty or null old
  // text replaces nothing; a null new text is empty.
  int Replace(const WCHAR* oldText, const WCHAR* newText);

  // The Windows wide printf rules of the platform's one formatter (%s wide, %S narrow); a null
  // format gives the empty string.
  void Format(const WCHAR* format, ...);
  void FormatV(const WCHAR* format, va_list args);
  void AppendFormat(const WCHAR* format, ...);
  // The string resource of that id from the resource handle's module (AfxGetResourceHandle), else from
  // the first extension module of the resource chain that has it (MFC/AfxExtension.h), in the resource
  // language; FALSE, and the string emptied, when none has it.
  BOOL LoadString(UINT id);

  // A writable buffer of at least minLength characters plus the terminator, keeping the text;
  // ReleaseBuffer sets the length (negative: up to the first 0 within the capacity; clamped to the
  // capacity). Any other call between the two sees the buffer's old length.
  WCHAR* GetBuffer(int minLength = 0);
  void ReleaseBuffer(int newLength = -1);

 private:
  struct Data {
    std::int32_t length;
    std::int32_t capacity;
  };
  Data* Header() const { return reinterpret_cast<Data*>(m_pszData) - 1; }
  static WCHAR* EmptyText();
  bool IsSharedEmpty() const { return m_pszData == EmptyText(); }
  void Release();              // frees the own block and points at the empty one
  void Reserve(int capacity);  // an own block with room for capacity characters, keeping the text
  void Assign(const WCHAR* text, int length);  // text may lie inside this string's buffer
  void Append(const WCHAR* text, int length);  // likewise

  WCHAR* m_pszData;
};
static_assert(sizeof(CString) == sizeof(void*));

KVS_MFC_API bool operator==(const CString& a, const CString& b);
KVS_MFC_API bool operator==(const CString& a, const WCHAR* b);
KVS_MFC_API bool operator==(const WCHAR* a, const CString& b);
KVS_MFC_API bool operator!=(const CString& a, const CString& b);
KVS_MFC_API bool operator!=(const CString& a, const WCHAR* b);
KVS_MFC_API bool operator!=(const WCHAR* a, const CString& b);
KVS_MFC_API bool operator<(const CString& a, const CString& b);
KVS_MFC_API bool operator>(const CString& a, const CString& b);

KVS_MFC_API CString operator+(const CString& a, const CString& b);
KVS_MFC_API CString operator+(const CString& a, const WCHAR* b);
KVS_MFC_API CString operator+(const WCHAR* a, const CString& b);
KVS_MFC_API CString operator+(const CString& a, WCHAR b);
KVS_MFC_API CString operator+(WCHAR a, const CString& b);

#include <MFC/AfxTempl.h>
#include <MFC/AfxWin.h>
