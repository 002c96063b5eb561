// The KvxCtl library as a module: "KvxCtl" in the module table with its string table, while the
// library is loaded.
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/KvxEditors.h>
#include <KvxCtl/NativeEventsDispatcher.h>

#include <Windows/Kernel.h>
#include <Windows/Resources.h>

#include <iterator>

namespace {

const StringResource kStrings[] = {
    {KVX_IDS_IMAGE_REFERENCE, LANG_ENGLISH_US, u"Raster Image"},
    {KVX_IDS_IMAGE_REFERENCE, LANG_RUSSIAN_RU, u"Растровое изображение"},
};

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
    kvs::standin::RegisterStringTable(module, kStrings, std::size(kStrings));
  }
  ~KvxCtlModuleRegistration() {
    kvs::standin::UnregisterStringTable(module);
    kvs::standin::UnregisterModule(u"KvxCtl");
  }
};

const KvxCtlModuleRegistration s_registration;

}  // namespace
