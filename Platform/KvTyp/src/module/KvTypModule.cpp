// The KvTyp library as a module: "KvTyp" in the module table with its exports, while the library is
// loaded.
#include <KvTyp/KvTypShx.h>

#include <Windows/Kernel.h>

namespace {

const int s_anchor = 0;

// Loading the shared library puts "KvTyp" into the module table; unloading takes it out.
struct KvTypModuleRegistration {
  KvTypModuleRegistration() {
    kvs::standin::RegisterModule(
        u"KvTyp", &s_anchor,
        {{KVS_SHX_TEXT_GEOMETRY_EXPORT, 0, reinterpret_cast<void*>(&KvGetShxTextGeometry)}});
  }
  ~KvTypModuleRegistration() { kvs::standin::UnregisterModule(u"KvTyp"); }
};

const KvTypModuleRegistration s_registration;

}  // namespace
