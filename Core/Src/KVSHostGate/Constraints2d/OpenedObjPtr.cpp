// The 2D constraints code's host-object access: the open, the shared open counts of the holders, and the
// transaction steps.
#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbDimensions.h>

#include <string>

AcDbObject* openObject(const AcDbObjectId& id, AcDb::OpenMode mode) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, mode, false) != Acad::eOk) return nullptr;
  return object;
}

namespace kvs::gate::constraints {

void CountHolder(AcDbObject& object) {
  const AcDbObjectId id = object.objectId();
  if (id.isNull()) return;
  if (std::int32_t* count = gOpenedObjCounts.PLookup(id)) {
    ++*count;
    return;
  }
  gOpenedObjCounts.SetAt(id, 1);
}

void ReleaseHolder(AcDbObject& object) {
  const AcDbObjectId id = object.objectId();
  if (id.isNull()) {
    delete &object;  // not in a database yet: the holder owns it
    return;
  }
  if (std::int32_t* count = gOpenedObjCounts.PLookup(id); count && *count != 1) {
    --*count;
    return;
  }
  // The last holder closes. A close that throws (a damaged id) counts as a failed one: this runs in
  // destructors.
  Acad::ErrorStatus status = Acad::eOk;
  try {
    status = object.close();
  } catch (...) {
    status = Acad::eInvalidInput;
  }
  if (status != Acad::eOk) ReportWarning(KVS_NO_CODE, u"failed", __FILE__, __LINE__);
  gOpenedObjCounts.RemoveKey(id);
}

void ReportOpenException(const char* text, const char* file, int line) {
  const std::string message = std::string(text) + " - Unknown exception";
  ReportErrorA(KVS_NO_CODE, message.c_str(), file, line);
}

}  // namespace kvs::gate::constraints

void beginDbTransaction(OpenedObjPtr<AcDbDatabase> database) {
  if (database && database->transactionManager()) database->transactionManager()->startTransaction();
}

void commitDbTransaction(OpenedObjPtr<AcDbDatabase> database) {
  if (database && database->transactionManager()) database->transactionManager()->endTransaction();
}

void abortDbTransaction(OpenedObjPtr<AcDbDatabase> database) {
  if (database && database->transactionManager()) database->transactionManager()->abortTransaction();
}

// The classes this subsystem's helpers hold; the constraint code instantiates more where it holds them.
template class OpenedObjPtr<AcDbObject>;
template class OpenedObjPtr<AcDbEntity>;
template class OpenedObjPtr<AcDbDimension>;
template class OpenedObjPtr<AcDbDatabase>;
template class OpenedObjPtr<AcRxClass>;
template class OpenedObjPtr<AcDbAssocPersSubentId>;
template class OpenedObjPtr<AcDbAssocNetwork>;
template class OpenedObjPtr<AcDbAssocAction>;
template class OpenedObjPtr<AcDbAssoc2dConstraintGroup>;
