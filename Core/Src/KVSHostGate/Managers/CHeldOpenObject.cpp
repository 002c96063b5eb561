// The held-open registry and its guard.
#include "Managers/CHeldOpenObject.h"


CHeldOpenObject::CHeldOpenObject(AcDbObject* object) : m_id(object->objectId()) {
  if (m_id.isNull()) return;
  std::int32_t& count = gHeldCounts[m_id];
  if (count == 0) gHeldObjects[m_id] = object;
  ++count;
}

CHeldOpenObject::~CHeldOpenObject() {
  if (m_id.isNull()) return;
  std::int32_t* count = gHeldCounts.PLookup(m_id);
  if (count && --*count > 0) return;
  gHeldCounts.RemoveKey(m_id);
  gHeldObjects.RemoveKey(m_id);
}
