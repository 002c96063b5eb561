// The position of the table and block iterators over their snapshot of ids.
#include <Host/AcDbSymbolTables.h>

namespace kvs::standin::host {

// Walks a snapshot of ids in either direction, passing over those m_gone reports. Positions -1 and
// the number of ids both mean done, and from there Step no longer moves, so only Start begins a
// new walk. An empty snapshot is done at once from either end.
void IdCursor::Start(bool atBeginning, bool skipDeleted) {
  m_pos = atBeginning ? 0 : static_cast<std::ptrdiff_t>(m_ids.size()) - 1;
  Skip(atBeginning, skipDeleted);
}

bool IdCursor::Done() const { return m_pos < 0 || m_pos >= static_cast<std::ptrdiff_t>(m_ids.size()); }

void IdCursor::Step(bool forward, bool skipDeleted) {
  if (Done()) return;
  m_pos += forward ? 1 : -1;
  Skip(forward, skipDeleted);
}

Acad::ErrorStatus IdCursor::Current(AcDbObjectId& id) const {
  if (Done()) {
    id.setNull();
    return Acad::eInvalidInput;
  }
  id = m_ids[static_cast<std::size_t>(m_pos)];
  return Acad::eOk;
}

void IdCursor::Skip(bool forward, bool skipDeleted) {
  while (!Done() && m_gone(m_ids[static_cast<std::size_t>(m_pos)], skipDeleted)) m_pos += forward ? 1 : -1;
}

}  // namespace kvs::standin::host
