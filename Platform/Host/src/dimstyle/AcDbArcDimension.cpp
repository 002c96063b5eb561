// The arc length dimension: the dimension's data and the arc symbol type.
#include <Host/AcDbDimensions.h>

#include "db/ObjectFiling.h"
#include "dimensions/DimensionJournal.h"
#include "entities/EntitySupport.h"

#include <Host/AcDbFiler.h>

using namespace kvs::standin::host;

namespace {

bool KnownArcSymbol(int type) { return type >= 0 && type <= 2; }

}  // namespace

Acad::ErrorStatus AcDbArcDimension::setArcSymbolType(int type) {
  // The type is checked before the object is touched, so a refused value such as 3 changes nothing
  // and adds no journal entry.
  if (!KnownArcSymbol(type)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_arcSymbolType = type;
  JournalDimSet(*this, "arcSymbolType");
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArcDimension::kvsHostDwgOutFields(AcDbDwgFiler* filer) const {
  // The dimension's own fields go first and the symbol type after them as a 32-bit integer.
  // kvsHostDwgInFields reads in the same order, so the two must change together.
  return WriteAfterParent(filer, [&] { return AcDbDimension::kvsHostDwgOutFields(filer); },
                          [&] { filer->writeInt32(m_arcSymbolType); });
}

// The entity's read puts the whole object back when this part fails.
Acad::ErrorStatus AcDbArcDimension::kvsHostDwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus status = AcDbDimension::kvsHostDwgInFields(filer); status != Acad::eOk) return status;
  Adesk::Int32 type = 0;
  filer->readInt32(&type);
  // The filer's status is checked before the value, because the 0 that type starts from would pass
  // as a known symbol.
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!KnownArcSymbol(type)) return Unreadable(*filer);
  m_arcSymbolType = type;
  JournalDimSet(*this, "arcSymbolType");
  return Acad::eOk;
}

// The restoring function holds this object's address, so it must not be called after the object is
// gone. It puts back the parent's state, then the type as it was when the snapshot was made.
std::function<void()> AcDbArcDimension::kvsEntitySnapshot() {
  std::function<void()> parent = AcDbDimension::kvsEntitySnapshot();
  return [this, parent = std::move(parent), type = m_arcSymbolType] {
    parent();
    m_arcSymbolType = type;
  };
}
