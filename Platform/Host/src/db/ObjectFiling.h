// Shared pieces of the objects' filing: counts checked against what the filer holds, id lists and
// result-buffer chains.
#pragma once

#include <Host/AcDbFiler.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace kvs::standin::host {

// Writes a count of entries.
void WriteCount(AcDbDwgFiler& filer, std::size_t count);
// Reads a count of entries of at least itemsEach filer items each. A negative count, or one whose
// entries cannot fit in the items left (when the filer can tell), answers eRecordNotReadable and sets
// the filer to it; a filer error answers that error.
Acad::ErrorStatus ReadCount(AcDbDwgFiler& filer, std::size_t& count, int itemsEach = 1);

// A filed direction as the object keeps it: one of length 1 within 1e-10 as read, any other normalised.
// Normalising a unit direction again can change its last bit, so every read of an unchanged record
// would drift and each save differ from the one before. The tolerance is fixed, not the session's, so
// a record reads the same whatever that is set to. The caller checked the direction is usable.
AcGeVector3d UnitAsFiled(const AcGeVector3d& value);

// A counted list of hard ownership ids.
void WriteOwnedIds(AcDbDwgFiler& filer, const std::vector<AcDbObjectId>& ids);
Acad::ErrorStatus ReadOwnedIds(AcDbDwgFiler& filer, std::vector<AcDbObjectId>& ids);

// A counted result-buffer chain: each item's type, then its value by kind. The chain read is a new
// heap chain (null when empty) that the caller frees with acutRelRb; an item the acceptor refuses
// answers eRecordNotReadable and nothing is kept.
void WriteRbChain(AcDbDwgFiler& filer, const resbuf* chain);
using RbAcceptor = bool (*)(const resbuf& item);
Acad::ErrorStatus ReadRbChain(AcDbDwgFiler& filer, resbuf*& chain, RbAcceptor accept);

// A class's read: its parent's part, then its own; when either fails the whole object is put back as
// it was. A filer in error answers its status and nothing is read.
template <class Parent, class Own>
Acad::ErrorStatus ReadAfterParent(AcDbObject& object, AcDbDwgFiler& filer, Parent&& parent, Own&& own) {
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  const std::function<void()> undo = object.kvsFilingSnapshot();
  Acad::ErrorStatus status = parent();
  if (status == Acad::eOk) status = own();
  if (status != Acad::eOk) undo();
  return status;
}

// Marks the record unreadable: the filer stops and the caller answers the status.
Acad::ErrorStatus Unreadable(AcDbDwgFiler& filer);

}  // namespace kvs::standin::host
