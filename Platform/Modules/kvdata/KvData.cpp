// The outside module kvdata: it only has to be present; its attach is journaled in tests.
#include <Modules/ModuleExports.h>

namespace {

struct Attach {
  Attach() { kvs::standin::modules::RecordAttach("kvdata"); }
};
const Attach s_attach;

}  // namespace

// The module's version (1), for callers that look for any export.
KVS_MODULE_EXPORT int KvDataVersion() {
  return 1;
}
