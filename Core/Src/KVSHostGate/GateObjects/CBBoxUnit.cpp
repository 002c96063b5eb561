// CBBoxUnit's destruction.
#include "GateObjects/CBBoxUnit.h"

CBBoxUnit::~CBBoxUnit() {
  // The receiving platform marks the held object through these bits while the unit refers to it.
  if (m_pObject.p) m_pObject.p->ClearKtStatusBits(KVS_BBOX_UNIT_HELD_BITS);
}
