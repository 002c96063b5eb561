// A value of one kind (Host/AcValue.h).
#include <Host/AcValue.h>

// Holds one value at a time, with m_type telling which member counts. The setters go through
// reset() first, so nothing of the former kind lingers, and then store the new kind and value. The
// getters do not convert: a stored long 5 is refused as a double, and the caller's variable stays
// unchanged.
void AcValue::reset() { *this = AcValue(); }

bool AcValue::set(Adesk::Int32 value) {
  reset();
  m_type = kLong;
  m_long = value;
  return true;
}

bool AcValue::set(double value) {
  reset();
  m_type = kDouble;
  m_double = value;
  return true;
}

bool AcValue::set(const ACHAR* value) {
  // Null is refused before the reset, so the old value survives.
  if (!value) return false;
  std::u16string text(value);  // the text may be this value's own
  reset();
  m_type = kString;
  m_text = std::move(text);
  return true;
}

bool AcValue::set(const AcDbObjectId& value) {
  reset();
  m_type = kObjectId;
  m_id = value;
  return true;
}

bool AcValue::get(Adesk::Int32& value) const {
  if (m_type != kLong) return false;
  value = m_long;
  return true;
}

bool AcValue::get(double& value) const {
  if (m_type != kDouble) return false;
  value = m_double;
  return true;
}

bool AcValue::get(const ACHAR*& value) const {
  if (m_type != kString) return false;
  // The pointer leads into m_text and is good only until this value is changed or destroyed.
  value = m_text.c_str();
  return true;
}

bool AcValue::get(AcDbObjectId& value) const {
  if (m_type != kObjectId) return false;
  value = m_id;
  return true;
}

bool AcValue::operator==(const AcValue& other) const {
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case kLong: return m_long == other.m_long;
    case kDouble: return m_double == other.m_double;
    case kString: return m_text == other.m_text;
    case kObjectId: return m_id == other.m_id;
    // Kinds without a case here have no content to compare, so equal types are enough.
    default: return true;
  }
}
