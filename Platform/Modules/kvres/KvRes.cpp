// The outside module kvres: the library the platform context names by its module path, which the gate
// loads at its late start and frees at its stop. Its content is the platform's; here it is only
// loaded and freed (attach journaled in tests).
#include <Modules/ModuleExports.h>

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvres");

}  // namespace

// The module's version (1), so the module has one export to look for.
KVS_MODULE_EXPORT int KvResVersion() {
  return 1;
}
