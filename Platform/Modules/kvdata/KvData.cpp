// The outside module kvdata: it only has to be present; its attach is journaled in tests.
#include <Modules/ModuleExports.h>

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvdata");

}  // namespace

// The module's version (1), for callers that look for any export.
KVS_MODULE_EXPORT int KvDataVersion() {
  return 1;
}
