// The outside module zr: its one export, ZRF01, answers from the script in tests and 0 in programs.
#include <Modules/ModuleExports.h>

namespace {

const kvs::standin::modules::AttachRecord s_attach("zr");

}  // namespace

// Takes no arguments; the answer (0 by default) is a status its callers may ignore.
KVS_MODULE_EXPORT int ZRF01() {
  return static_cast<int>(kvs::standin::modules::ScriptedAnswer("zr", "ZRF01", "", 0));
}
