// The class rows and their defaults.
#include "Pseudo/EntityClassRows.h"

#include "KVSHostGate/FakeHostClasses.h"

constinit WiringRow<void(const ACHAR*)> RegisterEntityClass(&RegisterFakeHostClass);
constinit WiringRow<void(const ACHAR*)> DeleteEntityClass(&DeleteFakeHostClass);
