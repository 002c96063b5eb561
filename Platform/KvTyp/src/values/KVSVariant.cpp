// The property value: assignment by kind, the type code, conversions and the held arrays.
#include <KvTyp/KvTypValues.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include "values/KvTypValuesData.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

using kvs::standin::KvVariantArrays;
using kvs::standin::IsVariantArrayType;

namespace {

// Holds one value of changing kind, with m_type telling whether m_value, m_string or m_pArrays
// carries it. Assignments clear the old content through Release, store the new payload and set
// m_type last. The conversions switch on m_type and answer zero, false, empty or null for kinds
// they do not cover, without changing the kind. The array accessors differ: they turn the variant
// into the array kind they are asked for.
bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Copies a run of decimal digits; answers how many.
int TakeDigits(const WCHAR*& p, std::string& out) {
  // p is the caller's own pointer and is left on the first character that is not a digit.
  int count = 0;
  for (; IsDigit(*p); ++p, ++count) out += static_cast<char>(*p);
  return count;
}

// The leading decimal real of a text after white space: [sign] digits [point digits] [e [sign] digits],
// where the point is '.' or the layer's decimal point. No number gives 0; a number beyond the range
// of a double gives an infinity of its sign, one below it 0.
double ParseReal(const KvsStringW& text) {
  const WCHAR* p = text.GetString();
  while (IsSpace(*p)) ++p;
  std::string number;
  if (*p == u'+' || *p == u'-') number += static_cast<char>(*p++);
  int digits = TakeDigits(p, number);
  if (*p == u'.' || *p == kvs::standin::DecimalPoint()) {
    ++p;
    // Either accepted point is stored as '.', the only one std::from_chars understands.
    number += '.';
    digits += TakeDigits(p, number);
  }
  if (digits == 0) return 0.0;
  bool bigExponent = false;
  if (*p == u'e' || *p == u'E') {
    // The exponent is read ahead through its own pointer and joined only if it has digits, so "2e"
    // and "2e+" both read as 2.
    const WCHAR* q = p + 1;
    std::string exponent = "e";
    if (*q == u'+' || *q == u'-') exponent += static_cast<char>(*q++);
    if (TakeDigits(q, exponent) > 0) {
      number += exponent;
      // exponent[1] is the character right after the 'e'. It separates the two out-of-range cases
      // below: "1e999" becomes infinity, "1e-999" becomes 0.
      bigExponent = exponent[1] != '-';
    }
  }
  const char* first = number.c_str();
  // std::from_chars accepts a leading minus but no leading plus.
  if (*first == '+') ++first;
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(first, number.c_str() + number.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    value = bigExponent ? HUGE_VAL : 0.0;
    if (number[0] == '-') value = -value;
  }
  return value;
}

// A real as a 32-bit integer: truncated toward zero, saturated at the range, NaN as 0.
std::int32_t RealToInt(double value) {
  // NaN and the limits are dealt with before the cast, because casting a value outside the integer
  // range is undefined. 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT_MAX.
  if (std::isnan(value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

bool KVSVariant::IsKnownType(std::int32_t type) {
  switch (type) {
    case kKvsEmpty: case kKvsInt: case kKvsReal: case kKvsIntArray: case kKvsRealArray:
    case kKvsStringArray: case kKvsBool: case kKvsString: case kKvsBytes: case kKvsWorkID:
    case kKvsPoint: case kKvsVector:
      return true;
    default:
      return false;
  }
}

KVSVariant::KVSVariant() = default;
// The constructors reuse the assignments, which begin with Release and its delete, so m_pArrays
// has to be null before the body runs.
KVSVariant::KVSVariant(double value) { *this = value; }
KVSVariant::KVSVariant(bool value) { *this = value; }
KVSVariant::KVSVariant(std::int32_t value) { *this = value; }
KVSVariant::KVSVariant(DWORD value) { *this = value; }
KVSVariant::KVSVariant(const WCHAR* value) { *this = value; }
KVSVariant::KVSVariant(const KvsStringW& value) { *this = value; }
KVSVariant::KVSVariant(const KVSVariant& other) { *this = other; }
KVSVariant::~KVSVariant() { Release(); }

// Leaves a valid empty variant behind, so it can be called repeatedly. Anything that refers into
// the old arrays is dangling afterwards.
void KVSVariant::Release() {
  delete m_pArrays;
  m_pArrays = nullptr;
  m_string.Empty();
  m_value.xyz[0] = m_value.xyz[1] = m_value.xyz[2] = 0.0;
  m_type = kKvsEmpty;
}

KVSVariant& KVSVariant::operator=(const KVSVariant& other) {
  if (&other == this) return *this;
  // Copy first: a failed allocation leaves this value as it was.
  KvVariantArrays* arrays = other.m_pArrays ? new KvVariantArrays(*other.m_pArrays) : nullptr;
  Release();
  // Each variant owns its arrays alone; the deep copy made above is what lets both destructors
  // delete.
  m_pArrays = arrays;
  m_value = other.m_value;
  m_string = other.m_string;
  m_type = other.m_type;
  return *this;
}

KVSVariant& KVSVariant::operator=(double value) {
  Release();
  m_value.d = value;
  m_type = kKvsReal;
  return *this;
}

KVSVariant& KVSVariant::operator=(const KvsStringW& value) {
  const KvsStringW copy(value);  // value may be this variant's own text
  Release();
  m_string = copy;
  m_type = kKvsString;
  return *this;
}

KVSVariant& KVSVariant::operator=(const WCHAR* value) { return *this = KvsStringW(value); }

KVSVariant& KVSVariant::operator=(bool value) {
  Release();
  m_value.b = value;
  m_type = kKvsBool;
  return *this;
}

// Stored as a signed integer, so values above INT_MAX come back negative: 4294967295 reads as -1.
KVSVariant& KVSVariant::operator=(DWORD value) { return *this = static_cast<std::int32_t>(value); }

KVSVariant& KVSVariant::operator=(std::int32_t value) {
  Release();
  m_value.i = value;
  m_type = kKvsInt;
  return *this;
}

KVSVariant& KVSVariant::operator=(const KvGePoint3d& value) {
  Release();
  m_value.xyz[0] = value.x;
  m_value.xyz[1] = value.y;
  m_value.xyz[2] = value.z;
  m_type = kKvsPoint;
  return *this;
}

KVSVariant& KVSVariant::operator=(const KvGeVector3d& value) {
  *this = KvGePoint3d(value.x, value.y, value.z);
  // The point assignment has just set kKvsPoint, so the kind has to be corrected after it.
  m_type = kKvsVector;
  return *this;
}

KVSVariant& KVSVariant::operator=(const kvsWorkID& value) {
  // Copied before Release, in case value refers to the id inside this variant.
  const kvsWorkID copy(value);
  Release();
  m_value.id = copy;
  m_type = kKvsWorkID;
  return *this;
}

KVSVariant& KVSVariant::operator=(const KvsArray<KvsStringW>& value) {
  const KvsArray<KvsStringW> copy(value);  // value may be this variant's own array
  // SetType allocates m_pArrays for this kind, which makes the next line's access valid.
  SetType(kKvsStringArray);
  m_pArrays->strings.Copy(copy);
  return *this;
}

// Starts afresh even if the variant already has this type, so existing content is lost. An unknown
// code is reported as misuse while a test is active and leaves the variant empty.
void KVSVariant::SetType(std::int32_t type) {
  if (!IsKnownType(type)) {
    if (kvs::testing::active()) kvs::testing::misuse("KVSVariant::SetType: unknown type code " + std::to_string(type));
    type = kKvsEmpty;
  }
  Release();
  if (IsVariantArrayType(type)) m_pArrays = new KvVariantArrays;
  if (type == kKvsWorkID) m_value.id = kvsWorkID();
  m_type = type;
}

void KVSVariant::Clear() { Release(); }

KVSVariant::operator double() const {
  switch (m_type) {
    case kKvsReal: return m_value.d;
    case kKvsInt: return m_value.i;
    case kKvsBool: return m_value.b ? 1.0 : 0.0;
    case kKvsString: return ParseReal(m_string);
    default: return 0.0;
  }
}

KVSVariant::operator std::int32_t() const {
  switch (m_type) {
    case kKvsInt: return m_value.i;
    case kKvsReal: return RealToInt(m_value.d);
    case kKvsBool: return m_value.b ? 1 : 0;
    // Text goes through the real number first, so "12.7" gives 12 and text without a leading
    // number gives 0.
    case kKvsString: return RealToInt(ParseReal(m_string));
    default: return 0;
  }
}

KVSVariant::operator bool() const {
  switch (m_type) {
    case kKvsBool: return m_value.b;
    case kKvsInt: return m_value.i != 0;
    case kKvsReal: return !std::isnan(m_value.d) && m_value.d != 0.0;
    // The text counts by its number, not its wording: "0.5" is true, but "true" has no leading
    // number and is false.
    case kKvsString: {
      const double value = ParseReal(m_string);
      return !std::isnan(value) && value != 0.0;
    }
    default: return false;
  }
}

// Uses m_string as the buffer for numbers and bools while m_type stays as it is. The pointer
// therefore belongs to this variant and must be used before the variant is changed, converted to
// text again or destroyed. %g keeps six significant digits, so 1234567.0 does not survive a round
// trip.
KVSVariant::operator const WCHAR*() const {
  KvsStringW& text = m_string;
  switch (m_type) {
    case kKvsString: break;
    case kKvsInt: text.Format(u"%d", m_value.i); break;
    case kKvsReal: text.Format(u"%g", m_value.d); break;
    case kKvsBool: text = m_value.b ? u"1" : u"0"; break;
    default: text.Empty(); break;
  }
  return m_string.GetString();
}

// Points and vectors share the xyz storage and convert into each other freely.
KVSVariant::operator KvGePoint3d() const {
  if (m_type != kKvsPoint && m_type != kKvsVector) return KvGePoint3d();
  return KvGePoint3d(m_value.xyz[0], m_value.xyz[1], m_value.xyz[2]);
}

KVSVariant::operator KvGeVector3d() const {
  if (m_type != kKvsPoint && m_type != kKvsVector) return KvGeVector3d();
  return KvGeVector3d(m_value.xyz[0], m_value.xyz[1], m_value.xyz[2]);
}

KVSVariant::operator kvsWorkID() const { return m_type == kKvsWorkID ? m_value.id : kvsWorkID(); }

// Asking for the array of another kind discards the current value and starts an empty array, so
// check the type before calling this just to look. With the right kind the existing array is
// returned for reading or editing.
KvsArray<std::int32_t>& KVSVariant::IntArray() {
  if (m_type != kKvsIntArray) SetType(kKvsIntArray);
  return m_pArrays->ints;
}

KvsArray<double>& KVSVariant::DoubleArray() {
  if (m_type != kKvsRealArray) SetType(kKvsRealArray);
  return m_pArrays->reals;
}

KvsArray<KvsStringW>& KVSVariant::StringArray() {
  if (m_type != kKvsStringArray) SetType(kKvsStringArray);
  return m_pArrays->strings;
}

KvsArray<BYTE>& KVSVariant::ByteArray() {
  if (m_type != kKvsBytes) SetType(kKvsBytes);
  return m_pArrays->bytes;
}
