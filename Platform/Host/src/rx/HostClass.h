// Definition of the host's own run-time classes: linked from the start and restored by the reset.
#pragma once

#include <Host/AcRx.h>

namespace kvs::standin::host {

// What the host knows of one of its own classes.
struct HostClassSpec {
  const ACHAR* name;
  const ACHAR* parent;  // null only for "AcRxObject"
  const ACHAR* dxfName;  // null when none
  AcRxPseudoConstructor constructor;  // null for an abstract class
};

// Adds a host class to the host's own list. Made by a static object of the defining source, so the
// list is complete before any class is looked up; the classes are made on first use of the registry.
class HostClassRegistrar {
 public:
  explicit HostClassRegistrar(const HostClassSpec& spec);
};

// The host's own class of that name (made on first use, never destroyed); an unknown name is misuse.
AcRxClass* HostClass(const ACHAR* name);

// Attaches a protocol extension that belongs to the host itself: kept by the reset, unlike the
// extensions attached through addX.
void AddHostExtension(AcRxClass* aClass, AcRxClass* protocolClass, AcRxObject* extension);

// Registers a service that belongs to the host itself: kept by the reset.
void AddHostService(const ACHAR* name, AcRxObject* service);

}  // namespace kvs::standin::host

// Defines isA, desc and the registration of a host class declared with ACRX_DECLARE_MEMBERS.
// KVS_HOST_DEFINE_CLASS gives it a pseudo-constructor (new CLASS); the abstract form gives none.
#define KVS_HOST_DEFINE_CLASS_WITH(CLASS, PARENT, DXF, CONS)                                    \
  AcRxClass* CLASS::isA() const { return CLASS::desc(); }                                      \
  AcRxClass* CLASS::desc() {                                                                   \
    static AcRxClass* const cached = ::kvs::standin::host::HostClass(u## #CLASS);              \
    return cached;                                                                             \
  }                                                                                            \
  static const ::kvs::standin::host::HostClassRegistrar kvsHostClassRegistrar_##CLASS(        \
      ::kvs::standin::host::HostClassSpec{u## #CLASS, u## #PARENT, DXF, CONS});

#define KVS_HOST_DEFINE_CLASS(CLASS, PARENT, DXF)                                              \
  KVS_HOST_DEFINE_CLASS_WITH(CLASS, PARENT, DXF,                                               \
                             []() -> AcRxObject* { return new CLASS; })

#define KVS_HOST_DEFINE_ABSTRACT_CLASS(CLASS, PARENT)                                          \
  KVS_HOST_DEFINE_CLASS_WITH(CLASS, PARENT, nullptr, nullptr)
