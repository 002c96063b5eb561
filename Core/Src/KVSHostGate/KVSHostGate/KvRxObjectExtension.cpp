// The module's protocol extension class.
#include "KVSHostGate/KvRxObjectExtension.h"

// Looked up by name on each call: the module registers the class at load and deletes it at unload.
AcRxClass* KvRxObjectExtension::desc() { return acrxFindAcRxClass(u"KvRxObjectExtension"); }
AcRxClass* KvRxObjectExtension::isA() const { return desc(); }
