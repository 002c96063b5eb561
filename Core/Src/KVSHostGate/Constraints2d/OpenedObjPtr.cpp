// The 2D constraints code's host-object access: the open, the shared open counts of the holders, and the
// transaction steps.
#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbDimensions.h>

#include <string>
#include <unordered_map>

AcDbObject* openObject(const AcDbObjectId& id, AcDb::OpenMode mode) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, mode, false) != Acad::eOk) return nullptr;
  return object;
}

namespace kvs::gate::constraints {
namespace {

// The holders of new objects by address. An object stays here until its last holder lets go, even when
// it reaches a database meanwhile, so that a copy made before and one made after count together.
std::unordered_map<const AcDbObject*, std::int32_t>& NewObjectHolders() {
  static std::unordered_map<const AcDbObject*, std::int32_t> holders;
  return holders;
}

// The last holder closes. A close that throws (a damaged id) counts as a failed one: this runs in
// destructors.
void CloseHeld(AcDbObject& object) {
  Acad::ErrorStatus status = Acad::eOk;
  try {
    status = object.close();
  } catch (...) {
    status = Acad::eInvalidInput;
  }
  if (status != Acad::eOk) ReportWarning(KVS_NO_CODE, u"failed", __FILE__, __LINE__);
}

}  // namespace

void CountHolder(AcDbObject& object) {
  auto& newHolders = NewObjectHolders();
  if (const auto found = newHolders.find(&object); found != newHolders.end()) {
    ++found->second;
    return;
  }
  const AcDbObjectId id = object.objectId();
  if (id.isNull()) {
    newHolders.emplace(&object, 1);
    return;
  }
  if (std::int32_t* count = gOpenedObjCounts.PLookup(id)) {
    ++*count;
    return;
  }
  gOpenedObjCounts.SetAt(id, 1);
}

void ReleaseHolder(AcDbObject& object) {
  auto& newHolders = NewObjectHolders();
  if (const auto found = newHolders.find(&object); found != newHolders.end()) {
    if (--found->second > 0) return;
    newHolders.erase(found);
    if (object.objectId().isNull())
      delete &object;  // never reached a database: its holders owned it
    else
      CloseHeld(object);
    return;
  }
  const AcDbObjectId id = object.objectId();
  if (id.isNull()) {
    delete &object;  // taken without a count (should not happen): the holder owns it
    return;
  }
  if (std::int32_t* count = gOpenedObjCounts.PLookup(id); count && *count != 1) {
    --*count;
    return;
  }
  CloseHeld(object);
  gOpenedObjCounts.RemoveKey(id);
}

void ForgetNewObjectHolder(AcDbObject& object) {
  auto& newHolders = NewObjectHolders();
  if (const auto found = newHolders.find(&object); found != newHolders.end() && --found->second <= 0)
    newHolders.erase(found);
}

int NewObjectHolderEntries() { return static_cast<int>(NewObjectHolders().size()); }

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
