// Object ids and handles.
#include <Host/AcDb.h>
#include <Host/AcDbStubCheck.h>

#include "db/ObjectAccess.h"

// Answers questions about an object id through the stub behind it, and converts handles to and
// from hexadecimal text. The id queries fetch the stub with ObjectAccess and check it before
// reading, so an id without one gives false, nullptr or 0. Handles work on their own 64-bit value
// and need no stub.
const AcDbObjectId AcDbObjectId::kNull;

using kvs::standin::host::ObjectAccess;

bool AcDbObjectId::isValid() const {
  const AcDbStub* stub = ObjectAccess::Stub(*this);
  return stub && stub->database;
}

// False also for an id with no stub or no database, so it does not prove that the object exists;
// isValid answers that.
bool AcDbObjectId::isErased() const {
  const AcDbStub* stub = ObjectAccess::Stub(*this);
  return stub && stub->database && (stub->erased || stub->permanentlyErased);
}

AcDbDatabase* AcDbObjectId::database() const {
  const AcDbStub* stub = ObjectAccess::Stub(*this);
  return stub ? stub->database : nullptr;
}

AcDbDatabase* AcDbObjectId::originalDatabase() const { return database(); }

bool kvsIsReadableStub(const AcDbObjectId& id) {
  return kvs::standin::host::IsPoolStub(reinterpret_cast<const AcDbStub*>(id.asOldId()));
}

AcDbHandle AcDbObjectId::handle() const {
  const AcDbStub* stub = ObjectAccess::Stub(*this);
  return stub ? stub->handle : 0;
}

AcDbHandle::AcDbHandle(const ACHAR* hexText) {
  if (!hexText || !*hexText) return;
  Adesk::UInt64 value = 0;
  for (const ACHAR* c = hexText; *c; ++c) {
    int digit = -1;
    if (*c >= u'0' && *c <= u'9') digit = *c - u'0';
    if (*c >= u'A' && *c <= u'F') digit = *c - u'A' + 10;
    if (*c >= u'a' && *c <= u'f') digit = *c - u'a' + 10;
    // Tested before the shift, which would push the top digit out. Leading zeros do not count
    // towards the limit, and a failed parse leaves before m_value is assigned.
    if (digit < 0 || value >> 60) return;  // not a number, or longer than 16 digits
    value = value << 4 | static_cast<Adesk::UInt64>(digit);
  }
  m_value = value;
}

bool AcDbHandle::getIntoAsciiBuffer(ACHAR* buffer, std::size_t size) const {
  ACHAR digits[17];
  std::size_t count = 0;
  Adesk::UInt64 value = m_value;
  // Runs at least once, so zero prints as "0". Digits come lowest first: 0x1F yields F, then 1,
  // and the copy below turns them round to "1F".
  do {
    digits[count++] = u"0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value);
  // The terminator counts too: "1F" needs a size of 3. On failure the buffer is not written.
  if (!buffer || size < count + 1) return false;
  for (std::size_t i = 0; i < count; ++i) buffer[i] = digits[count - 1 - i];
  buffer[count] = 0;
  return true;
}
