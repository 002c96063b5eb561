// The module's protocol extension class.
#include "KVSHostGate/KvRxObjectExtension.h"

namespace {

// Keeps one cached pointer to the class registered with the host; registration or lookup fills it,
// and unregistering or forgetting clears it.
constexpr const ACHAR* kClassName = u"KvRxObjectExtension";

// The class the module registered or first looked up.
AcRxClass* gClass = nullptr;

}  // namespace

AcRxClass* KvRxObjectExtension::desc() {
  // A failed lookup leaves the cache null, so the next call searches again.
  if (!gClass) gClass = acrxFindAcRxClass(kClassName);
  return gClass;
}

AcRxClass* KvRxObjectExtension::isA() const { return desc(); }

void KvRxObjectExtension::rxInit() {
  if (gClass) {
    if (AcRxClass* known = acrxFindAcRxClass(kClassName)) {
      if (known == gClass) return;
      acrx_abort(u"Class mismatch");
    }
  }
  gClass = newAcRxClass(kClassName, u"AcRxObject");
}

void KvRxObjectExtension::rxUninit() {
  AcRxClass* known = acrxFindAcRxClass(kClassName);
  // The comparison spares a same-named class that is not the cached one.
  if (known && known == gClass) deleteAcRxClass(known);
  gClass = nullptr;
}

void KvRxObjectExtension::ForgetClass() { gClass = nullptr; }
