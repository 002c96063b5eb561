// CString: the framework's wide string, one pointer to a counted, deep-copied UTF-16 text.
#include <MFC/Afx.h>
#include <MFC/AfxExtension.h>

#include <MFC/AfxResource.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

// Upper bound, in UTF-16 units, for every length that passes through CheckedLength. Two such
// lengths still add up within int (0x7FFFFFE0), and the byte size of a full block stays below 2
// GiB.
constexpr int kMaxLength = 0x3FFFFFF0;

// The shared empty string: a header and one terminating unit, never written.
struct EmptyBlock {
  // These two words stand where an allocated block keeps its Data header, directly before the
  // text, so an empty string's length and capacity both read as 0 without a special case.
  std::int32_t words[2];  // length, capacity
  WCHAR text[2];
};
// Constant initialization makes the block ready before any constructor runs, so a global CString
// in another source file can point at it during start-up.
constinit EmptyBlock s_empty = {{0, 0}, {0, 0}};

// Takes 64 bits so that callers can add lengths first and have the sum checked before it is
// narrowed. An oversized length is reported as std::bad_alloc, like a failed allocation.
int CheckedLength(std::int64_t length) {
  if (length < 0 || length > kMaxLength) throw std::bad_alloc();
  return static_cast<int>(length);
}

int Measure(const WCHAR* text) {
  return text ? CheckedLength(std::int64_t(std::char_traits<char16_t>::length(text))) : 0;
}

// Covers the space and the five units from tab to carriage return. Other Unicode spaces, such as
// U+00A0, are not trimmed.
constexpr bool IsSpace(WCHAR ch) {
  return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

constexpr int Sign(int value) {
  return (value > 0) - (value < 0);
}

// A null pointer becomes an empty view, because building a string_view from null is undefined.
std::u16string_view View(const WCHAR* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

// ---- Storage -----------------------------------------------------------------------------------

WCHAR* CString::EmptyText() {
  return s_empty.text;
}

// The shared block is static and must not reach free. Afterwards the string points at that block
// again, so it remains usable and a second call does nothing.
void CString::Release() {
  if (!IsSharedEmpty()) std::free(Header());
  m_pszData = EmptyText();
}

// Ensures an owned block with room for capacity units plus the terminator, keeping the current
// text. The shared empty block never satisfies the request, so even Reserve(0) allocates, and
// callers may write to the result.
void CString::Reserve(int capacity) {
  const int length = GetLength();
  if (!IsSharedEmpty() && Header()->capacity >= capacity) return;
  capacity = std::max(CheckedLength(capacity), length);
  auto* header = static_cast<Data*>(std::malloc(sizeof(Data) + (std::size_t(capacity) + 1) * sizeof(WCHAR)));
  if (!header) throw std::bad_alloc();
  *header = Data{length, capacity};
  auto* text = reinterpret_cast<WCHAR*>(header + 1);
  std::memcpy(text, m_pszData, (std::size_t(length) + 1) * sizeof(WCHAR));
  text[capacity] = 0;  // a buffer handed out unterminated still measures within its capacity
  // The old block is freed only after its text has been copied. A failed allocation throws earlier
  // and leaves the string as it was.
  Release();
  m_pszData = text;
}

// The text may be part of this string's own buffer, as it is when called from the trim methods.
// Null or a length of 0 or less gives up the block and returns to the shared empty text, so the
// writes at the end always reach an owned block.
void CString::Assign(const WCHAR* text, int length) {
  if (!text || length <= 0) return Release();
  if (!IsSharedEmpty() && Header()->capacity >= length) {
    // The ranges can overlap: trimming "  ab" moves two units from offset 2 to offset 0, hence
    // memmove.
    std::memmove(m_pszData, text, std::size_t(length) * sizeof(WCHAR));
  } else {
    CString fresh;
    fresh.Reserve(length);
    std::memcpy(fresh.m_pszData, text, std::size_t(length) * sizeof(WCHAR));
    std::swap(m_pszData, fresh.m_pszData);  // the old buffer, which text may lie in, goes last
  }
  Header()->length = length;
  m_pszData[length] = 0;
}

void CString::Append(const WCHAR* text, int length) {
  if (!text || length <= 0) return;
  const int oldLength = GetLength();
  // Checked before anything is touched, so an append that would pass the limit throws with the
  // string unchanged.
  const int newLength = CheckedLength(std::int64_t(oldLength) + length);
  if (IsSharedEmpty() || Header()->capacity < newLength) {
    // Grow by half as much again, so repeated appends stay linear; text may lie in the old buffer.
    CString grown;
    // With 10 units held, appending 1 reserves 15, while appending 20 reserves the 30 needed. Near
    // the limit the growth is cut to kMaxLength.
    grown.Reserve(
        int(std::clamp<std::int64_t>(std::int64_t(oldLength) + oldLength / 2, newLength, kMaxLength)));
    std::memcpy(grown.m_pszData, m_pszData, std::size_t(oldLength) * sizeof(WCHAR));
    std::memcpy(grown.m_pszData + oldLength, text, std::size_t(length) * sizeof(WCHAR));
    std::swap(m_pszData, grown.m_pszData);
  } else {
    std::memmove(m_pszData + oldLength, text, std::size_t(length) * sizeof(WCHAR));
  }
  Header()->length = newLength;
  m_pszData[newLength] = 0;
}

// ---- Construction and assignment -------------------------------------------------------------

CString::CString() : m_pszData(EmptyText()) {}

CString::CString(const WCHAR* text) : m_pszData(EmptyText()) {
  Assign(text, Measure(text));
}

CString::CString(const WCHAR* text, int length) : m_pszData(EmptyText()) {
  Assign(text, length);
}

// A count of 0 or less must return before the fill, since m_pszData still points at the shared
// empty block.
CString::CString(WCHAR ch, int repeat) : m_pszData(EmptyText()) {
  if (repeat <= 0) return;
  Reserve(repeat);
  std::fill_n(m_pszData, repeat, ch);
  Header()->length = repeat;
  m_pszData[repeat] = 0;
}

CString::CString(const char* text) : m_pszData(EmptyText()) {
  *this = text;
}

CString::CString(const CString& other) : m_pszData(EmptyText()) {
  Assign(other.m_pszData, other.GetLength());
}

CString::CString(CString&& other) noexcept : m_pszData(other.m_pszData) {
  other.m_pszData = EmptyText();
}

CString::~CString() {
  Release();
}

CString& CString::operator=(const CString& other) {
  Assign(other.m_pszData, other.GetLength());
  return *this;
}

// Swapping hands the old buffer to other, which frees it when it is destroyed or reassigned.
// Nothing is allocated, and moving a string onto itself is harmless.
CString& CString::operator=(CString&& other) noexcept {
  std::swap(m_pszData, other.m_pszData);
  return *this;
}

CString& CString::operator=(const WCHAR* text) {
  Assign(text, Measure(text));
  return *this;
}

CString& CString::operator=(const char* text) {
  // The length -1 makes the count include the terminator: "abc" gives 4, of which 3 units are
  // assigned. A result of 1 is an empty text and 0 is null, empty or failed input; all of them
  // leave the string empty.
  const int needed = text && *text ? MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) : 0;
  if (needed <= 1) {
    Release();
    return *this;
  }
  std::u16string wide(std::size_t(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed);
  Assign(wide.data(), needed - 1);
  return *this;
}

CString& CString::operator=(WCHAR ch) {
  Assign(&ch, 1);
  return *this;
}

CString& CString::operator+=(const CString& other) {
  Append(other.m_pszData, other.GetLength());
  return *this;
}

CString& CString::operator+=(const WCHAR* text) {
  // The length is measured before Append overwrites the terminator, so appending a string's own
  // text adds it exactly once.
  Append(text, Measure(text));
  return *this;
}

CString& CString::operator+=(WCHAR ch) {
  Append(&ch, 1);
  return *this;
}

void CString::Empty() {
  Release();
}

// ---- Units and comparison ----------------------------------------------------------------------

WCHAR CString::GetAt(int index) const {
  // The index equal to the length is allowed and reads the terminator; anything outside yields 0.
  return index >= 0 && index <= GetLength() ? m_pszData[index] : WCHAR(0);
}

void CString::SetAt(int index, WCHAR ch) {
  // Unlike GetAt, this excludes the terminator. It also keeps the shared empty block from being
  // written, as its length is 0.
  if (index < 0 || index >= GetLength()) return;
  m_pszData[index] = ch;
}

// Orders by code unit value, without locale rules, and treats null as empty text.
int CString::Compare(const WCHAR* text) const {
  return Sign(View(m_pszData).compare(View(text)));
}

int CString::CompareNoCase(const WCHAR* text) const {
  return Sign(_wcsicmp(m_pszData, text ? text : u""));
}

// ---- Substrings and search ---------------------------------------------------------------------

CString CString::Left(int count) const {
  return Mid(0, count);
}

CString CString::Mid(int first) const {
  first = std::max(first, 0);
  return Mid(first, std::max(GetLength() - first, 0));
}

CString CString::Mid(int first, int count) const {
  // A negative start moves to 0 without shortening the count, so Mid(-1, 2) of "abc" is "ab".
  first = std::max(first, 0);
  if (count <= 0 || first >= GetLength()) return CString();
  return CString(m_pszData + first, std::min(count, GetLength() - first));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  count = std::min(count, GetLength());
  return Mid(GetLength() - count, count);
}

int CString::Find(WCHAR ch, int start) const {
  const auto found = std::u16string_view(m_pszData, GetLength()).find(ch, std::max(start, 0));
  return found == std::u16string_view::npos ? -1 : int(found);
}

int CString::Find(const WCHAR* sub, int start) const {
  if (!sub) return -1;
  // A start beyond the end finds nothing. An empty sub matches at the start position itself, up to
  // and including the length.
  const auto found = std::u16string_view(m_pszData, GetLength()).find(sub, std::max(start, 0));
  return found == std::u16string_view::npos ? -1 : int(found);
}

int CString::ReverseFind(WCHAR ch) const {
  const auto found = std::u16string_view(m_pszData, GetLength()).rfind(ch);
  return found == std::u16string_view::npos ? -1 : int(found);
}

// ---- Editing -----------------------------------------------------------------------------------

CString& CString::MakeUpper() {
  // The conversion works in place, so the shared empty block must not be passed to it.
  if (!IsEmpty()) CharUpperW(m_pszData);
  return *this;
}

CString& CString::MakeLower() {
  if (!IsEmpty()) CharLowerW(m_pszData);
  return *this;
}

CString& CString::TrimLeft() {
  const WCHAR* end = m_pszData + GetLength();
  const WCHAR* first = std::find_if_not(static_cast<const WCHAR*>(m_pszData), end, IsSpace);
  if (first != m_pszData) Assign(first, int(end - first));
  return *this;
}

CString& CString::TrimRight() {
  int length = GetLength();
  while (length > 0 && IsSpace(m_pszData[length - 1])) --length;
  if (length != GetLength()) Assign(m_pszData, length);
  return *this;
}

CString& CString::Trim() {
  // Trimming the right end first leaves fewer units for TrimLeft to move.
  return TrimRight().TrimLeft();
}

int CString::Replace(const WCHAR* oldText, const WCHAR* newText) {
  const std::u16string_view from = View(oldText), to = View(newText);
  // An empty search text would match without advancing, and the loop below would not end.
  if (from.empty()) return 0;
  const std::u16string_view text(m_pszData, GetLength());
  std::u16string result;
  int count = 0;
  std::size_t done = 0;
  // Matches are taken left to right without overlap, and inserted text is not searched again:
  // replacing "aa" with "b" in "aaa" gives "ba" and returns 1.
  for (auto at = text.find(from); at != text.npos; at = text.find(from, done)) {
    result.append(text.substr(done, at - done)).append(to);
    done = at + from.size();
    ++count;
  }
  if (count == 0) return 0;
  result.append(text.substr(done));
  // The buffer changes only here, after the result is complete, so oldText and newText may point
  // into this string.
  Assign(result.data(), CheckedLength(std::int64_t(result.size())));
  return count;
}

// ---- Formatting --------------------------------------------------------------------------------

void CString::Format(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const WCHAR* format, va_list args) {
  if (!format) return Release();
  // The whole text is built before Assign touches the buffer, so an argument may point at this
  // string's own text.
  const std::u16string text = kvs::standin::FormatW(format, args);
  Assign(text.data(), CheckedLength(std::int64_t(text.size())));
}

void CString::AppendFormat(const WCHAR* format, ...) {
  // A null format leaves the text alone here, whereas FormatV empties the string.
  if (!format) return;
  va_list args;
  va_start(args, format);
  const std::u16string text = kvs::standin::FormatW(format, args);
  va_end(args);
  Append(text.data(), CheckedLength(std::int64_t(text.size())));
}

// ---- Buffer access -----------------------------------------------------------------------------

WCHAR* CString::GetBuffer(int minLength) {
  // The pointer holds until the string next reallocates or releases its block. Writing through it
  // does not update the length; ReleaseBuffer does that.
  Reserve(std::max(minLength, 0));
  return m_pszData;
}

void CString::ReleaseBuffer(int newLength) {
  if (IsSharedEmpty()) return;  // no buffer was handed out
  const int capacity = Header()->capacity;
  if (newLength < 0) {
    // A negative length means measure: "abc" and a zero in a buffer of 10 gives 3. The search
    // stops at the capacity, which becomes the length when no zero is found.
    const WCHAR* zero = std::char_traits<char16_t>::find(m_pszData, std::size_t(capacity), u'\0');
    newLength = zero ? int(zero - m_pszData) : capacity;
  }
  newLength = std::min(newLength, capacity);
  Header()->length = newLength;
  m_pszData[newLength] = 0;
}

// ---- Operators ---------------------------------------------------------------------------------

bool operator==(const CString& a, const CString& b) {
  // The length test tells "ab" from a longer text with a zero unit after "ab", which Compare alone
  // would call equal.
  return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
bool operator==(const CString& a, const WCHAR* b) {
  return a.Compare(b) == 0;
}
bool operator==(const WCHAR* a, const CString& b) {
  return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
  return !(a == b);
}
bool operator!=(const CString& a, const WCHAR* b) {
  return !(a == b);
}
bool operator!=(const WCHAR* a, const CString& b) {
  return !(a == b);
}
bool operator<(const CString& a, const CString& b) {
  return a.Compare(b) < 0;
}
bool operator>(const CString& a, const CString& b) {
  return a.Compare(b) > 0;
}

CString operator+(const CString& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}
CString operator+(const CString& a, const WCHAR* b) {
  CString result(a);
  result += b;
  return result;
}
CString operator+(const WCHAR* a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}
CString operator+(const CString& a, WCHAR b) {
  CString result(a);
  result += b;
  return result;
}
CString operator+(WCHAR a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

BOOL CString::LoadString(UINT id) {
  // A missing resource yields null, which empties the string and returns FALSE; a resource that
  // exists but is empty still returns TRUE.
  const WCHAR* text = kvs::standin::FindStringResource(AfxFindStringResourceHandle(id), id);
  *this = text;
  return text ? TRUE : FALSE;
}
