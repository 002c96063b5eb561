// KvsStringW and KvsStringA: counted, copy-on-write text behind one pointer to the first character.
#include <KT/KT.h>

#include "strings/KtText.h"

#include <Windows/Strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

// The shared empty string: a header that is never counted and one terminating unit.
template <class Char>
struct EmptyBlock {
  // The order must match StringHeader, because code that reaches a string's header through its
  // text pointer reads these words when the string is empty.
  std::int32_t words[3];  // refs (not counted), length, capacity
  Char text[2];
};
// Constant initialization makes this block usable by strings built during the start-up of other
// files. Strings of one character type share it, so the editing code must move to a block of its
// own before it writes.
template <class Char>
constinit EmptyBlock<Char> s_empty = {{-1, 0, 0}, {0, 0}};
// The text has to follow the header words without padding, just as NewData places it straight
// after its header.
static_assert(offsetof(EmptyBlock<char16_t>, text) == 12 && offsetof(EmptyBlock<char>, text) == 12);

// A computed length, refused when it does not fit a string.
int CheckedLength(std::int64_t length) {
  // Taking 64 bits lets callers add or multiply lengths first and have a negative or oversized
  // result refused here, before it is narrowed to int.
  if (length < 0 || length > KvsStringMaxLength) throw std::bad_alloc();
  return static_cast<int>(length);
}
int CheckedLength(std::size_t length) {
  // The comparison is made before narrowing; a huge size cast to int first could wrap to a small
  // or negative length.
  if (length > std::size_t(KvsStringMaxLength)) throw std::bad_alloc();
  return static_cast<int>(length);
}

// Null measures 0, which Assign treats as clearing the string and Append as nothing to add.
template <class Char>
int Measure(const Char* text) {
  return text ? CheckedLength(std::char_traits<Char>::length(text)) : 0;
}

// Reduces a result of any size to -1, 0 or 1: for -7 it is 0 - 1 = -1.
constexpr int Sign(int value) { return (value > 0) - (value < 0); }

// Only the 26 ASCII letters change; bytes of accented or multi-byte text pass through as they are.
template <class Char>
constexpr Char AsciiLower(Char ch) {
  return ch >= Char('A') && ch <= Char('Z') ? Char(ch + ('a' - 'A')) : ch;
}
template <class Char>
constexpr Char AsciiUpper(Char ch) {
  return ch >= Char('a') && ch <= Char('z') ? Char(ch - ('a' - 'A')) : ch;
}

// Bytes compare as unsigned, so those from 0x80 up sort after ASCII. The loop cannot run past the
// shorter text, because its terminator either differs from the other byte or ends both: "ab"
// against "ABC" stops at 0 < 'c' and gives -1.
int CompareBytesNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const auto ca = static_cast<unsigned char>(AsciiLower(*a));
    const auto cb = static_cast<unsigned char>(AsciiLower(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

// Two overloads under one name let the template members pick the wide or narrow formatter by their
// character type.
std::u16string FormatText(const char16_t* format, va_list args) { return kvs::standin::FormatW(format, args); }
std::string FormatText(const char* format, va_list args) { return kvs::standin::FormatA(format, args); }

}  // namespace

// ---- Storage -----------------------------------------------------------------------------------

template <class Char>
Char* KvsStringT<Char>::EmptyData() {
  return s_empty<Char>.text;
}

// Returns a block with one reference and length 0; the caller fills in the text and sets the
// length. Capacity counts units without the terminator, which is why one more is allocated.
template <class Char>
Char* KvsStringT<Char>::NewData(int capacity) {
  CheckedLength(std::int64_t(capacity));
  const std::size_t bytes = sizeof(StringHeader) + (std::size_t(capacity) + 1) * sizeof(Char);
  auto* header = static_cast<StringHeader*>(std::malloc(bytes));
  if (!header) throw std::bad_alloc();
  *header = StringHeader{1, 0, capacity};
  Char* data = reinterpret_cast<Char*>(header + 1);
  data[0] = 0;
  data[capacity] = 0;  // a buffer handed out unterminated still measures within its capacity
  return data;
}

// Gives up this string's reference, frees the block with the last one and leaves the string on the
// shared empty text. It therefore also serves as the way to clear a string.
template <class Char>
void KvsStringT<Char>::Release() {
  // The shared empty block must be tested first: it is static, so counting it down or freeing it
  // would be wrong.
  if (!IsSharedEmpty() && --Header()->refs == 0) std::free(Header());
  m_pchData = EmptyData();
}

// Afterwards the string is the only owner of a block with room for minCapacity units, and its text
// is unchanged. Code that writes through m_pchData depends on this, since other strings may share
// the old block.
template <class Char>
void KvsStringT<Char>::MakeUnique(int minCapacity) {
  const StringHeader* header = Header();
  if (!IsSharedEmpty() && header->refs == 1 && header->capacity >= minCapacity) return;
  // Read now, because Release below may free the block that header points into.
  const int length = header->length;
  Char* data = NewData(std::max(minCapacity, length));
  std::memcpy(data, m_pchData, (std::size_t(length) + 1) * sizeof(Char));
  Release();
  m_pchData = data;
  Header()->length = length;
}

// The text may be part of this string, as when the trims pass a piece of their own data. Length is
// counted, so zero units inside the text are kept.
template <class Char>
void KvsStringT<Char>::Assign(const Char* text, int length) {
  if (!text || length <= 0) return Release();
  const StringHeader* header = Header();
  if (!IsSharedEmpty() && header->refs == 1 && header->capacity >= length) {
    // Source and target can overlap: trimming "  ab" moves two units from offset 2 to offset 0.
    std::memmove(m_pchData, text, std::size_t(length) * sizeof(Char));
  } else {
    // Allocating before anything is released means a failed allocation leaves the string as it
    // was.
    Char* data = NewData(length);
    std::memcpy(data, text, std::size_t(length) * sizeof(Char));
    Release();  // only now: text may lie in the old data
    m_pchData = data;
  }
  // The header is fetched again here, since m_pchData may point to a new block by now.
  Header()->length = length;
  m_pchData[length] = 0;
}

template <class Char>
void KvsStringT<Char>::Append(const Char* text, int length) {
  if (!text || length <= 0) return;
  const StringHeader* header = Header();
  const int oldLength = header->length;
  // The sum is formed in 64 bits, so it cannot overflow int before it is checked.
  const int newLength = CheckedLength(std::int64_t(oldLength) + length);
  const bool unique = !IsSharedEmpty() && header->refs == 1;
  if (unique && header->capacity >= newLength) {
    std::memmove(m_pchData + oldLength, text, std::size_t(length) * sizeof(Char));
  } else {
    // A string that grows by appending gets half as much again, so repeated appends stay linear.
    const std::int64_t grown = unique ? std::int64_t(oldLength) + oldLength / 2 : 0;
    // A sole owner of 100 units that appends 10 gets room for 150, and one that appends 80 gets
    // 180. A shared or empty string gets exactly newLength. The clamp's bounds are in order
    // because newLength has already been checked against the maximum.
    Char* data = NewData(int(std::clamp<std::int64_t>(grown, newLength, KvsStringMaxLength)));
    std::memcpy(data, m_pchData, std::size_t(oldLength) * sizeof(Char));
    std::memcpy(data + oldLength, text, std::size_t(length) * sizeof(Char));
    Release();  // only now: text may lie in the old data
    m_pchData = data;
  }
  Header()->length = newLength;
  m_pchData[newLength] = 0;
}

// ---- Construction and assignment -------------------------------------------------------------

template <class Char>
KvsStringT<Char>::KvsStringT(const Char* text) : m_pchData(EmptyData()) {
  // Assign reads the current header, so the constructors point m_pchData at the empty text before
  // calling it.
  Assign(text, Measure(text));
}

template <class Char>
KvsStringT<Char>::KvsStringT(const Char* text, int length) : m_pchData(EmptyData()) {
  Assign(text, length);
}

template <class Char>
KvsStringT<Char>::KvsStringT(Char ch, int repeat) : m_pchData(EmptyData()) {
  if (repeat <= 0) return;
  m_pchData = NewData(repeat);
  std::fill_n(m_pchData, repeat, ch);
  Header()->length = repeat;
  m_pchData[repeat] = 0;
}

template <class Char>
KvsStringT<Char>::KvsStringT(const KvsStringT& other) : m_pchData(other.m_pchData) {
  // A copy shares the block and only raises its count; the text is duplicated when one of the
  // owners is edited.
  if (!IsSharedEmpty()) ++Header()->refs;
}

template <class Char>
KvsStringT<Char>::KvsStringT(KvsStringT&& other) noexcept : m_pchData(other.m_pchData) {
  // The reference changes hands, so no count is touched, and the source is left as a valid empty
  // string.
  other.m_pchData = EmptyData();
}

template <class Char>
KvsStringT<Char>::~KvsStringT() {
  Release();
}

template <class Char>
KvsStringT<Char>& KvsStringT<Char>::operator=(const KvsStringT& other) {
  // Covers self-assignment as well as two strings already sharing a block. Without it, a sole
  // owner assigned to itself would free its text and end up empty.
  if (m_pchData == other.m_pchData) return *this;
  Release();
  m_pchData = other.m_pchData;
  if (!IsSharedEmpty()) ++Header()->refs;
  return *this;
}

template <class Char>
KvsStringT<Char>& KvsStringT<Char>::operator=(KvsStringT&& other) noexcept {
  // Only the object itself is excluded. Two strings that share a block may still move: this one
  // drops its reference and takes over the other's.
  if (this == &other) return *this;
  Release();
  m_pchData = other.m_pchData;
  other.m_pchData = EmptyData();
  return *this;
}

template <class Char>
KvsStringT<Char>& KvsStringT<Char>::operator=(const Char* text) {
  Assign(text, Measure(text));
  return *this;
}

template <class Char>
KvsStringT<Char>& KvsStringT<Char>::operator+=(const KvsStringT& other) {
  Append(other.m_pchData, other.GetLength());
  return *this;
}

template <class Char>
KvsStringT<Char>& KvsStringT<Char>::operator+=(const Char* text) {
  Append(text, Measure(text));
  return *this;
}

template <class Char>
KvsStringT<Char>& KvsStringT<Char>::operator+=(Char ch) {
  Append(&ch, 1);
  return *this;
}

// ---- Units -------------------------------------------------------------------------------------

template <class Char>
Char KvsStringT<Char>::GetAt(int index) const {
  // An index equal to the length is allowed and reads the terminator; beyond that the answer is 0.
  return index >= 0 && index <= GetLength() ? m_pchData[index] : Char(0);
}

template <class Char>
void KvsStringT<Char>::SetAt(int index, Char ch) {
  // The terminator cannot be overwritten, and an ignored call returns before MakeUnique, so it
  // does not copy a shared text.
  if (index < 0 || index >= GetLength()) return;
  MakeUnique(0);
  m_pchData[index] = ch;
}

template <class Char>
void KvsStringT<Char>::Empty() {
  Release();
}

// ---- Formatting --------------------------------------------------------------------------------

template <class Char>
void KvsStringT<Char>::Format(const Char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

template <class Char>
void KvsStringT<Char>::FormatV(const Char* format, va_list args) {
  if (!format) return Release();
  // The result is complete before the string changes, so the arguments may point into this
  // string's own text.
  const auto text = FormatText(format, args);
  Assign(text.data(), CheckedLength(text.size()));
}

template <class Char>
void KvsStringT<Char>::AppendFormat(const Char* format, ...) {
  // A null format leaves the text alone here, whereas FormatV clears it.
  if (!format) return;
  va_list args;
  va_start(args, format);
  const auto text = FormatText(format, args);
  va_end(args);
  Append(text.data(), CheckedLength(text.size()));
}

// ---- Comparison and search ---------------------------------------------------------------------

int kvs::standin::CompareNarrow(const char* a, const char* b) {
  return Sign(std::strcmp(a ? a : "", b ? b : ""));
}

int kvs::standin::CompareNarrowNoCase(const char* a, const char* b) {
  return CompareBytesNoCase(a ? a : "", b ? b : "");
}

template <class Char>
int KvsStringT<Char>::Find(Char ch, int start) const {
  const std::basic_string_view<Char> view(m_pchData, GetLength());
  // A negative start searches from the beginning, and one past the end finds nothing. The view has
  // the counted length, so units after an inner zero are searched too.
  const auto found = view.find(ch, std::max(start, 0));
  return found == view.npos ? -1 : int(found);
}

template <class Char>
int KvsStringT<Char>::Find(const Char* sub, int start) const {
  if (!sub) return -1;
  const std::basic_string_view<Char> view(m_pchData, GetLength());
  // An empty sub is found at start itself as long as that lies within the text or at its end: in
  // "abc", start 3 gives 3 and start 4 gives -1.
  const auto found = view.find(sub, std::max(start, 0));
  return found == view.npos ? -1 : int(found);
}

template <class Char>
int KvsStringT<Char>::ReverseFind(Char ch) const {
  const std::basic_string_view<Char> view(m_pchData, GetLength());
  const auto found = view.rfind(ch);
  return found == view.npos ? -1 : int(found);
}

// ---- Substrings --------------------------------------------------------------------------------

template <class Char>
KvsStringT<Char> KvsStringT<Char>::Left(int count) const {
  return Mid(0, count);
}

template <class Char>
KvsStringT<Char> KvsStringT<Char>::Mid(int first) const {
  first = std::max(first, 0);
  return Mid(first, std::max(GetLength() - first, 0));
}

template <class Char>
KvsStringT<Char> KvsStringT<Char>::Mid(int first, int count) const {
  const int length = GetLength();
  // A negative first moves to 0 without shortening count: Mid(-2, 3) of "abcdef" is "abc".
  first = std::max(first, 0);
  if (count <= 0 || first >= length) return KvsStringT();
  // Subtracting avoids first + count, which could overflow for a very large count.
  count = std::min(count, length - first);
  if (count == length) return *this;  // the whole text: share it
  return KvsStringT(m_pchData + first, count);
}

template <class Char>
KvsStringT<Char> KvsStringT<Char>::Right(int count) const {
  const int length = GetLength();
  if (count <= 0) return KvsStringT();
  // Limiting count keeps the start from going negative: for "abcdef", Right(2) is Mid(4, 2), "ef",
  // and Right(9) is Mid(0, 9), the whole text.
  return Mid(length - std::min(count, length), count);
}

// ---- Editing -----------------------------------------------------------------------------------

template <class Char>
void KvsStringT<Char>::MakeUpper() {
  if constexpr (std::is_same_v<Char, WCHAR>) {
    const std::u16string upper = kvs::standin::ToUpper({m_pchData, std::size_t(GetLength())});
    // The mapped text is measured anew instead of being assumed to keep its length. Assigning only
    // on a difference keeps an unchanged text shared.
    if (upper != std::u16string_view(m_pchData, GetLength())) Assign(upper.data(), CheckedLength(upper.size()));
  } else {
    const auto changes = [](char ch) { return AsciiUpper(ch) != ch; };
    if (std::none_of(m_pchData, m_pchData + GetLength(), changes)) return;  // keep a shared text shared
    MakeUnique(0);
    std::transform(m_pchData, m_pchData + GetLength(), m_pchData, AsciiUpper<char>);
  }
}

template <class Char>
void KvsStringT<Char>::MakeLower() {
  if constexpr (std::is_same_v<Char, WCHAR>) {
    const std::u16string lower = kvs::standin::ToLower({m_pchData, std::size_t(GetLength())});
    if (lower != std::u16string_view(m_pchData, GetLength())) Assign(lower.data(), CheckedLength(lower.size()));
  } else {
    const auto changes = [](char ch) { return AsciiLower(ch) != ch; };
    if (std::none_of(m_pchData, m_pchData + GetLength(), changes)) return;  // keep a shared text shared
    MakeUnique(0);
    std::transform(m_pchData, m_pchData + GetLength(), m_pchData, AsciiLower<char>);
  }
}

template <class Char>
void KvsStringT<Char>::TrimLeft() {
  const Char* end = m_pchData + GetLength();
  const Char* first = std::find_if_not(static_cast<const Char*>(m_pchData), end, kvs::standin::kt::IsSpace<Char>);
  // When the text is all white space, first equals end, and the zero length makes Assign clear the
  // string.
  if (first != m_pchData) Assign(first, int(end - first));
}

template <class Char>
void KvsStringT<Char>::TrimRight() {
  int length = GetLength();
  while (length > 0 && kvs::standin::kt::IsSpace(m_pchData[length - 1])) --length;
  // Going through Assign, rather than writing a terminator in place, gives a shared string its own
  // copy and leaves the other owners' text whole.
  if (length != GetLength()) Assign(m_pchData, length);
}

template <class Char>
void KvsStringT<Char>::Trim() {
  // With the end cut first, TrimLeft moves only units that stay.
  TrimRight();
  TrimLeft();
}

template <class Char>
int KvsStringT<Char>::Replace(const Char* oldText, const Char* newText) {
  const int oldLength = Measure(oldText);
  // An empty search text would match without advancing, and the counting loop would never end.
  if (oldLength == 0) return 0;
  const std::basic_string_view<Char> view(m_pchData, GetLength());
  const std::basic_string_view<Char> from(oldText, oldLength);
  const std::basic_string_view<Char> to(newText ? newText : EmptyData(), Measure(newText));
  int count = 0;
  // Matches are counted from the left without overlap, so "aa" occurs twice in "aaaa".
  for (auto at = view.find(from); at != view.npos; at = view.find(from, at + from.size())) ++count;
  if (count == 0) return 0;
  std::basic_string<Char> result;
  // This is the exact final size: 10 units with two matches of 3 replaced by 5 give 10 + 2 * 2 =
  // 14. A result that is too long is refused before any of it is built.
  result.reserve(CheckedLength(std::int64_t(view.size()) + std::int64_t(count) * (std::int64_t(to.size()) - oldLength)));
  std::size_t done = 0;
  // The search runs over the old text only, so replacing "a" with "aa" does not match its own
  // output. Both arguments may point into this string, because it is not changed until the final
  // Assign.
  for (auto at = view.find(from); at != view.npos; at = view.find(from, done)) {
    result.append(view.substr(done, at - done)).append(to);
    done = at + from.size();
  }
  result.append(view.substr(done));
  Assign(result.data(), int(result.size()));
  return count;
}

template <class Char>
int KvsStringT<Char>::ToInt() const {
  // Text without a leading number gives 0, the same as "0"; "3000000000" is held at 2147483647.
  return kvs::standin::kt::ParseLeadingInt(m_pchData, std::size_t(GetLength())).value_or(0);
}

// ---- Buffer access -----------------------------------------------------------------------------

template <class Char>
Char* KvsStringT<Char>::GetBuffer(int minLength) {
  // The present text stays in the buffer, and the caller may write up to the capacity. The stored
  // length does not follow such writes until ReleaseBuffer sets it.
  MakeUnique(std::max(minLength, 0));
  return m_pchData;
}

template <class Char>
void KvsStringT<Char>::ReleaseBuffer(int newLength) {
  if (IsSharedEmpty()) return;  // no buffer was handed out
  const int capacity = Header()->capacity;
  if (newLength < 0) {
    // A negative newLength means the text ends at its first zero. The search stays within the
    // capacity, and if no zero is found, the whole capacity counts as text.
    const Char* zero = std::char_traits<Char>::find(m_pchData, std::size_t(capacity), Char(0));
    newLength = zero ? int(zero - m_pchData) : capacity;
  }
  // Setting the length in a shared header would change the other owners as well, so this string
  // takes a copy, no longer than its current text.
  if (Header()->refs > 1) return Assign(m_pchData, std::min(newLength, GetLength()));  // never handed out
  // Keeps the terminator written below inside the block.
  newLength = std::min(newLength, capacity);
  Header()->length = newLength;
  m_pchData[newLength] = 0;
}

// Checks the form only and computes no value, so "1e999" passes. "-.5e3" and "5." are accepted;
// "", ".", "1e" and " 1" are not.
template <class Char>
bool KvsStringT<Char>::IsReal() const {
  const Char* at = m_pchData;
  const Char* end = m_pchData + GetLength();
  // Moves at past a run of digits and returns how many there were, so a caller can tell an empty
  // run from a real one.
  const auto digits = [&at, end] {
    const Char* first = at;
    while (at < end && *at >= Char('0') && *at <= Char('9')) ++at;
    return static_cast<int>(at - first);
  };
  if (at < end && (*at == Char('+') || *at == Char('-'))) ++at;
  int mantissa = digits();
  if (at < end && *at == Char('.')) {
    ++at;
    mantissa += digits();
  }
  // Digits on both sides of the point count together, so either side may be empty but not both.
  if (mantissa == 0) return false;
  if (at < end && (*at == Char('e') || *at == Char('E'))) {
    ++at;
    if (at < end && (*at == Char('+') || *at == Char('-'))) ++at;
    if (digits() == 0) return false;
  }
  return at == end;
}

// These must follow the member definitions above, since an explicit instantiation covers only
// members already defined. Split has its own instantiations for that reason.
template class KvsStringT<WCHAR>;
template class KvsStringT<char>;

template <class Char>
static KvsStringT<Char> Concatenate(const KvsStringT<Char>& a, const KvsStringT<Char>& b) {
  // The result shares a's block at first. Appending then builds a new one, or, when b is empty,
  // the sharing simply remains.
  KvsStringT<Char> result(a);
  result += b;
  return result;
}

KvsStringW operator+(const KvsStringW& a, const KvsStringW& b) { return Concatenate(a, b); }
KvsStringA operator+(const KvsStringA& a, const KvsStringA& b) { return Concatenate(a, b); }
