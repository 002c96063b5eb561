// Shared pieces of the classes' DXF groups: the read after the parent's, subclass markers and a loop
// over a class's groups.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>

#include <functional>

namespace kvs::standin::host {

// Marks the groups unreadable: the filer stops and the caller answers the status.
inline Acad::ErrorStatus DxfUnreadable(AcDbDxfFiler& filer) {
  filer.setFilerStatus(Acad::eRecordNotReadable);
  return Acad::eRecordNotReadable;
}

// Consumes the subclass marker "100 <name>"; eMissingSubclass when another group (or none) is next.
inline Acad::ErrorStatus ReadSubclass(AcDbDxfFiler& filer, const ACHAR* name) {
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  return filer.atSubclassData(name) ? Acad::eOk : Acad::eMissingSubclass;
}

// Reads groups until the end of the object's groups or the first group take does not know. take
// answers eOk for a group it took, eNotApplicable for one it does not know (pushed back for the next
// class, and the loop ends with eOk), any other status to stop with it. Text handed to take stays
// the filer's.
Acad::ErrorStatus ReadDxfGroups(AcDbDxfFiler& filer,
                                const std::function<Acad::ErrorStatus(const resbuf&)>& take);

// A class's DXF read: its parent's groups, then its own; when either fails the whole object is put
// back as it was (kvsDxfFilingSnapshot). A filer in error answers its status and nothing is read.
template <class Parent, class Own>
Acad::ErrorStatus ReadDxfAfterParent(AcDbObject& object, AcDbDxfFiler& filer, Parent&& parent, Own&& own) {
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  const std::function<void()> undo = object.kvsDxfFilingSnapshot();
  Acad::ErrorStatus status = parent();
  if (status == Acad::eOk) status = own();
  if (status == Acad::eOk) status = filer.filerStatus();
  if (status != Acad::eOk && undo) undo();
  return status;
}

// A class's DXF write: its parent's groups, then its own; the filer's status. A filer in error answers
// its status and nothing is written.
template <class Parent, class Own>
Acad::ErrorStatus WriteDxfAfterParent(AcDbDxfFiler& filer, Parent&& parent, Own&& own) {
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  if (Acad::ErrorStatus status = parent(); status != Acad::eOk) return status;
  own();
  return filer.filerStatus();
}

}  // namespace kvs::standin::host
