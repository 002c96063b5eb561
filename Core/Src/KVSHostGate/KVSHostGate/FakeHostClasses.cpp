// Stand-in registrations of the module's custom host classes.
#include "KVSHostGate/FakeHostClasses.h"

#include <string_view>

namespace {

struct ClassRow {
  const ACHAR* name;
  const ACHAR* parent;
};

// The module's classes still registered through a wiring row, and their parents.
constexpr ClassRow kClasses[] = {
    {u"CKvMultiModesGripPE", u"AcDbMultiModesGripPE"},
};

}  // namespace

const ACHAR* CustomClassParent(const ACHAR* className) {
  if (!className) return nullptr;
  for (const ClassRow& row : kClasses)
    if (std::u16string_view(row.name) == className) return row.parent;
  return nullptr;
}

void RegisterFakeHostClass(const ACHAR* className) {
  const ACHAR* parent = CustomClassParent(className);
  if (!parent || acrxFindAcRxClass(className)) return;
  newAcRxClass(className, acrxFindAcRxClass(parent) ? parent : u"AcRxObject");
}

void DeleteFakeHostClass(const ACHAR* className) {
  if (AcRxClass* known = className ? acrxFindAcRxClass(className) : nullptr) deleteAcRxClass(known);
}
