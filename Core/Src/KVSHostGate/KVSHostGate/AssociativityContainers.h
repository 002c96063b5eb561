// The dimension associativity containers of a drawing: what counts as one and where they are, for the
// commands that remove them.
#pragma once

#include <Host/AcDb.h>

#include <utility>
#include <vector>

// A dimension associativity container: class KvDbContainer2 (or one derived from it), or the old class
// named "KvDbContainer".
bool IsAssociativityContainer(const AcDbObject* object);

// Each container (its id) and the entity whose extension dictionary holds it, over every block record
// that is not dependent (blocks of external references are left), in table, block and
// dictionary order.
std::vector<std::pair<AcDbObjectId, AcDbObjectId>> FindContainers(AcDbDatabase* pDb);
