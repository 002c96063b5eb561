// The class rows and their defaults.
#include "Graphics/GraphicsClassRows.h"

#include "KVSHostGate/FakeHostClasses.h"

constinit WiringRow<void(const ACHAR*)> RegisterGraphicsClass(&RegisterFakeHostClass);
constinit WiringRow<void(const ACHAR*)> DeleteGraphicsClass(&DeleteFakeHostClass);
