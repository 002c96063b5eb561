// The property value: assignment by kind, the type code, conversions and the held arrays.
#include <KvTyp/KvTypValues.h>

#include "values/KvTypValuesData.h"

#include <climits>
#include <cmath>
#include <cwchar>

using kvs::standin::KvVariantArrays;

namespace {

bool IsArrayType(std::int32_t type) {
  return type == KVSVariant::kKvsIntArray || type == KVSVariant::kKvsRealArray ||
         type == KVSVariant::kKvsStringArray || type == KVSVariant::kKvsBytes;
}

// The leading real of a text (0 when there is none).
double ParseReal(const KvsStringW& text) {
  KvsStringA narrow;
  char* buffer = narrow.GetBuffer(text.GetLength());
  int n = 0;
  for (const WCHAR* p = text.GetString(); *p; ++p) buffer[n++] = *p < 128 ? static_cast<char>(*p) : ' ';
  narrow.ReleaseBuffer(n);
  return std::strtod(narrow.GetString(), nullptr);
}

std::int32_t RealToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

KVSVariant::KVSVariant() = default;
KVSVariant::KVSVariant(double value) { *this = value; }
KVSVariant::KVSVariant(bool value) { *this = value; }
KVSVariant::KVSVariant(std::int32_t value) { *this = value; }
KVSVariant::KVSVariant(const WCHAR* value) { *this = value; }
KVSVariant::KVSVariant(const KvsStringW& value) { *this = value; }
KVSVariant::KVSVariant(const KVSVariant& other) { *this = other; }
KVSVariant::~KVSVariant() { Release(); }

void KVSVariant::Release() {
  delete m_pArrays;
  m_pArrays = nullptr;
  m_string.Empty();
  m_value.xyz[0] = m_value.xyz[1] = m_value.xyz[2] = 0.0;
  m_type = kKvsEmpty;
}

KVSVariant& KVSVariant::operator=(const KVSVariant& other) {
  if (&other == this) return *this;
  Release();
  if (other.m_pArrays) m_pArrays = new KvVariantArrays(*other.m_pArrays);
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
  m_type = kKvsVector;
  return *this;
}

KVSVariant& KVSVariant::operator=(const kvsWorkID& value) {
  Release();
  m_value.id = value;
  m_type = kKvsWorkID;
  return *this;
}

KVSVariant& KVSVariant::operator=(const KvsArray<KvsStringW>& value) {
  const KvsArray<KvsStringW> copy(value);  // value may be this variant's own array
  SetType(kKvsStringArray);
  m_pArrays->strings.Copy(copy);
  return *this;
}

void KVSVariant::SetType(std::int32_t type) {
  Release();
  if (IsArrayType(type)) m_pArrays = new KvVariantArrays;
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
    case kKvsString: return m_string.ToInt();
    default: return 0;
  }
}

KVSVariant::operator bool() const {
  switch (m_type) {
    case kKvsBool: return m_value.b;
    case kKvsInt: return m_value.i != 0;
    case kKvsReal: return m_value.d != 0.0;
    case kKvsString: return m_string.ToInt() != 0;
    default: return false;
  }
}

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

KVSVariant::operator KvGePoint3d() const {
  if (m_type != kKvsPoint && m_type != kKvsVector) return KvGePoint3d();
  return KvGePoint3d(m_value.xyz[0], m_value.xyz[1], m_value.xyz[2]);
}

KVSVariant::operator KvGeVector3d() const {
  if (m_type != kKvsPoint && m_type != kKvsVector) return KvGeVector3d();
  return KvGeVector3d(m_value.xyz[0], m_value.xyz[1], m_value.xyz[2]);
}

KVSVariant::operator kvsWorkID() const { return m_type == kKvsWorkID ? m_value.id : kvsWorkID(); }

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
