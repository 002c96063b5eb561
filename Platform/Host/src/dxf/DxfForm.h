// Which classes have a DXF form: the host classes that declare one, and the classes derived from them.
#pragma once

#include <Host/AcRx.h>

namespace kvs::standin::host {

// Declares a host class's DXF form. Made by a static object of the source that builds the class's
// groups (KVS_HOST_DXF_FORM), so the list is complete before any object is filed.
class DxfFormRegistrar {
 public:
  explicit DxfFormRegistrar(const ACHAR* hostClassName);
};

// Whether objects of the class can be written to and read from DXF: the nearest host class on its
// parent chain (the class itself for a host class) declared a DXF form. A class not linked to its
// parent yet is followed through its parent's name. Null: false.
bool HasDxfForm(const AcRxClass* aClass);

}  // namespace kvs::standin::host

// Declares the DXF form of a host class defined with KVS_HOST_DEFINE_CLASS (in the source that writes
// its groups).
#define KVS_HOST_DXF_FORM(CLASS)                                                               \
  static const ::kvs::standin::host::DxfFormRegistrar kvsDxfFormRegistrar_##CLASS(u## #CLASS);
