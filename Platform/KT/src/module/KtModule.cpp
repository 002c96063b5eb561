// The KT module: its data exports and its entry in the module table, made when the library loads.
#include <KT/KT.h>

#include "alloc/KtAllocator.h"

#include <Windows/Kernel.h>

extern "C" {
KT_API std::int32_t g_KtErrorCount = 0;
KT_API std::int32_t g_KtWarningCount = 0;
}

namespace {

// Loading the shared library is what puts "KT" into the module table; unloading takes it out.
struct KtModuleRegistration {
  KtModuleRegistration() {
    using kvs::standin::ModuleExport;
    kvs::standin::RegisterModule(u"KT", &kvs::standin::kt::g_pKtAllocator,
                                 {
                                     {nullptr, KT_ORDINAL_ALLOCATOR, &kvs::standin::kt::g_pKtAllocator},
                                     {"g_KtErrorCount", 0, &g_KtErrorCount},
                                     {"g_KtWarningCount", 0, &g_KtWarningCount},
                                     {"KtMustCopyCommandRecord", KT_ORDINAL_COPY_COMMAND_RECORD,
                                      reinterpret_cast<void*>(&KtMustCopyCommandRecord)},
                                     {"KtGetModuleService", KT_ORDINAL_MODULE_SERVICE,
                                      reinterpret_cast<void*>(&KtGetModuleService)},
                                     {"KtRegisterResourceModule", KT_ORDINAL_RESOURCE_MODULE,
                                      reinterpret_cast<void*>(&KtRegisterResourceModule)},
                                     {"KtGetHardwareText", KT_ORDINAL_HARDWARE_TEXT,
                                      reinterpret_cast<void*>(&KtGetHardwareText)},
                                 });
  }
  ~KtModuleRegistration() { kvs::standin::UnregisterModule(u"KT"); }
};

const KtModuleRegistration s_registration;

}  // namespace
