// The KvxCtl library as a module: "KvxCtl" in the module table with its string table
// (module/KvxCtlStrings.cpp), while the library is loaded.
#include "module/KvxCtlStrings.h"

#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/KvxEditors.h>
#include <KvxCtl/NativeEventsDispatcher.h>
#include <KvxCtl/Testing/KvxCtlStringTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Testing.h>

namespace {

const int s_anchor = 0;

// Loading the shared library puts "KvxCtl" into the module table with its exports and registers its
// strings under its handle; unloading takes both out.
struct KvxCtlModuleRegistration {
  HMODULE module;
  KvxCtlModuleRegistration()
      : module(kvs::standin::RegisterModule(
            u"KvxCtl", &s_anchor,
            {
                {"GetNativeEventsDispatcher", 0, reinterpret_cast<void*>(&GetNativeEventsDispatcher)},
                {"KvWriteDocumentVersion", 0, reinterpret_cast<void*>(&KvWriteDocumentVersion)},
                {"KvEditNativeText", 0, reinterpret_cast<void*>(&KvEditNativeText)},
                {"KvInPlaceEdit", 0, reinterpret_cast<void*>(&KvInPlaceEdit)},
                {"SelectArrowDlg", 0, reinterpret_cast<void*>(&SelectArrowDlg)},
                {"KvEditOverrides", 0, reinterpret_cast<void*>(&KvEditOverrides)},
            })) {
    RegisterStrings();
  }
  void RegisterStrings() const {
    kvs::standin::RegisterStringTable(module, kvs::standin::kvxctl::StringTable(),
                                      kvs::standin::kvxctl::StringCount());
  }
  ~KvxCtlModuleRegistration() {
    kvs::standin::UnregisterStringTable(module);
    kvs::standin::UnregisterModule(u"KvxCtl");
  }
};

const KvxCtlModuleRegistration s_registration;

}  // namespace

namespace kvs::testing::kvxctl {

void setStringTableRegistered(bool registered) {
  static const bool resetRegistered = [] {
    if (!kvs::testing::active()) return false;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvxCtl, "kvxctl.strings",
                                [] { s_registration.RegisterStrings(); });
    return true;
  }();
  (void)resetRegistered;
  if (registered)
    s_registration.RegisterStrings();
  else
    kvs::standin::UnregisterStringTable(s_registration.module);
}

}  // namespace kvs::testing::kvxctl
