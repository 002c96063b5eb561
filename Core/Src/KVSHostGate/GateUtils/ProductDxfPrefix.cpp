// The product's prefix of DXF class names.
#include "GateUtils/ProductDxfPrefix.h"

#include <KvTyp/KvTyp.h>

#include <optional>

namespace {

// Caches the prefix on first use, so a call made while gpKvContext is null keeps "kvs" until a
// reset.
std::optional<std::u16string> gPrefix;

std::u16string Decide() {
  if (!gpKvContext) return u"kvs";
  if (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_27) return u"";
  switch (gpKvContext->GetProductCode()) {
    case 2:
      return u"tkvl";
    case 8:
    case 32:
      return u"RoVe";
    default:
      return u"kvs";
  }
}

}  // namespace

const std::u16string& ProductDxfPrefix() {
  // The optional tells an undecided prefix from a decided empty one, which is kept like the
  // others.
  if (!gPrefix) gPrefix = Decide();
  return *gPrefix;
}

namespace kvs::gate {
void ResetProductDxfPrefix() {
  gPrefix.reset();
}
}  // namespace kvs::gate
