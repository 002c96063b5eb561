// Shared helpers of the associative classes: reading objects the caller may hold open, erasing,
// and the owner → network table.
#pragma once

#include <Host/AcDbAssoc.h>

#include <string>

namespace kvs::standin::host::assoc {

// The live object of the id without opening it (the associative classes read their peers this way,
// as the host does internally); null for a null, stale, erased or undone id.
AcDbObject* Peek(const AcDbObjectId& id);

// Runs write on the object of the id with write access: through the open its holder has for write,
// else an open for write of its own, closed afterwards. The open's status when it fails.
Acad::ErrorStatus WithWriteAccess(const AcDbObjectId& id, const std::function<Acad::ErrorStatus(AcDbObject&)>& write,
                                  bool openErased = false);
// Erases (or unerases) the object of the id; eOk for a null id or one in that state already.
Acad::ErrorStatus SetErased(const AcDbObjectId& id, bool erasing);

// A dimension dependency was erased: its body goes, and its dimension while the erase setting is on
// (AssocDimDependency.cpp). Nothing for another dependency.
void EraseDimensionBodyOf(const AcDbObjectId& dependencyId);

// The owner → network table (not filed; forgotten at the host reset).
AcDbObjectId FindNetwork(const AcDbObjectId& owner, const std::u16string& key);
void RememberNetwork(const AcDbObjectId& owner, const std::u16string& key, const AcDbObjectId& network);

}  // namespace kvs::standin::host::assoc
