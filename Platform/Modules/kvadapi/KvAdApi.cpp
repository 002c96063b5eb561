// The outside module kvadapi (a host application, "kvadapi.arx"): it only has to be present; callers
// look for it by name among the loaded modules and never call it. Its attach is journaled in tests.
#include <Modules/ModuleExports.h>

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvadapi");

}  // namespace

// The module's version (1), so the module has one export to look for.
KVS_MODULE_EXPORT int KvAdApiVersion() {
  return 1;
}
