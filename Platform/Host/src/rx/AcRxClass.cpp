// Class descriptors: their fields, derivation and protocol extensions.
#include "rx/ClassRegistry.h"

#include <Windows/Testing/Journal.h>

#include <algorithm>

using kvs::standin::host::ClassData;
using kvs::standin::host::LiveData;

// Implements the class descriptor on top of its Data record: field queries, the derivation test,
// object creation and protocol extensions. Apart from name(), the queries go through LiveData,
// which reports the use of a deleted class. addX, delX and getX work on the class's own extension
// list, while queryX climbs the parents. Parent links are set by the registry, so until a class is
// linked the derivation test and queryX see only the class itself.
KVS_HOST_DEFINE_CLASS_WITH(AcRxClass, AcRxObject, nullptr, nullptr)

AcRxClass::AcRxClass() : m_data(new Data) {}

AcRxClass::~AcRxClass() { delete m_data; }

AcRxClass* AcRxClass::cast(const AcRxObject* object) {
  return object && object->isKindOf(desc()) ? const_cast<AcRxClass*>(static_cast<const AcRxClass*>(object))
                                            : nullptr;
}

// Skips the LiveData check, so the name of a deleted class can still be read without a misuse
// report.
const ACHAR* AcRxClass::name() const { return m_data->name.c_str(); }

AcRxClass* AcRxClass::myParent() const { return LiveData(this, "AcRxClass::myParent").parent; }

const ACHAR* AcRxClass::dxfName() const { return LiveData(this, "AcRxClass::dxfName").dxfName.c_str(); }

const ACHAR* AcRxClass::appName() const { return LiveData(this, "AcRxClass::appName").appName.c_str(); }

int AcRxClass::proxyFlags() const { return LiveData(this, "AcRxClass::proxyFlags").proxyFlags; }

Acad::ErrorStatus AcRxClass::getClassVersion(int& dwgVersion, int& maintenanceVersion) const {
  const ClassData& data = LiveData(this, "AcRxClass::getClassVersion");
  dwgVersion = data.dwgVersion;
  maintenanceVersion = data.maintenanceVersion;
  return Acad::eOk;
}

AcRxPseudoConstructor AcRxClass::constructor() const {
  return LiveData(this, "AcRxClass::constructor").constructor;
}

AppNameChangeFuncPtr AcRxClass::appNameCallbackPtr() const {
  return LiveData(this, "AcRxClass::appNameCallbackPtr").callback;
}

bool AcRxClass::isDerivedFrom(const AcRxClass* aClass) const {
  LiveData(this, "AcRxClass::isDerivedFrom");
  if (!aClass) return false;
  // The walk starts at this class, so a class counts as derived from itself. It follows the raw
  // links, so only the starting class is checked for deletion.
  for (const AcRxClass* c = this; c; c = c->m_data->parent)
    if (c == aClass) return true;
  return false;
}

AcRxObject* AcRxClass::create() const {
  const ClassData& data = LiveData(this, "AcRxClass::create");
  // An abstract class has no constructor and gives null.
  return data.constructor ? data.constructor() : nullptr;
}

AcRxObject* AcRxClass::addX(AcRxClass* protocolClass, AcRxObject* extension) {
  ClassData& data = LiveData(this, "AcRxClass::addX");
  if (!protocolClass || !extension) {
    kvs::standin::host::RxMisuse("AcRxClass::addX with a null class or object");
    return nullptr;
  }
  // Called only for its check that the protocol class is not deleted; the result is not needed.
  LiveData(protocolClass, "AcRxClass::addX");
  kvs::testing::record("host.classes", "addX", kvs::testing::text(data.name) + "|" +
                                                   kvs::testing::text(protocolClass->name()));
  for (auto& entry : data.extensions) {
    if (entry.first != protocolClass) continue;
    AcRxObject* previous = entry.second;
    // One extension per protocol class: after addX(P, a), a call addX(P, b) stores b and returns
    // a. The list does not delete the replaced object.
    entry.second = extension;
    return previous;
  }
  data.extensions.emplace_back(protocolClass, extension);
  return nullptr;
}

AcRxObject* AcRxClass::delX(AcRxClass* protocolClass) {
  ClassData& data = LiveData(this, "AcRxClass::delX");
  auto it = std::find_if(data.extensions.begin(), data.extensions.end(),
                         [protocolClass](const ClassData::Extension& e) { return e.first == protocolClass; });
  if (it == data.extensions.end()) return nullptr;
  // Copied out before the erase, which invalidates the iterator.
  AcRxObject* removed = it->second;
  data.extensions.erase(it);
  kvs::testing::record("host.classes", "delX", kvs::testing::text(data.name) + "|" +
                                                   kvs::testing::text(protocolClass->name()));
  return removed;
}

AcRxObject* AcRxClass::getX(const AcRxClass* protocolClass) const {
  for (const auto& [protocol, extension] : LiveData(this, "AcRxClass::getX").extensions)
    if (protocol == protocolClass) return extension;
  return nullptr;
}

AcRxObject* AcRxClass::queryX(const AcRxClass* protocolClass) const {
  if (!protocolClass) return nullptr;
  for (const AcRxClass* c = this; c; c = c->myParent())
    if (AcRxObject* extension = c->getX(protocolClass)) return extension;
  return nullptr;
}
