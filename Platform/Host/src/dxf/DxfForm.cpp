// The host classes with a DXF form, and the rule that gives a derived class its nearest host class's.
#include "dxf/DxfForm.h"

#include "rx/ClassRegistry.h"

#include <unordered_set>
#include <string>

namespace kvs::standin::host {

namespace {

// Filled by the static registrars; read only after static initialisation. Hashed: every object a DXF
// file holds asks.
std::unordered_set<std::u16string>& Forms() {
  static std::unordered_set<std::u16string> forms;
  return forms;
}

}  // namespace

DxfFormRegistrar::DxfFormRegistrar(const ACHAR* hostClassName) {
  Forms().insert(hostClassName);
}

bool HasDxfForm(const AcRxClass* aClass) {
  // The chain is short; the bound only guards against a cycle of unlinked parent names.
  for (int depth = 0; aClass && depth < 64; ++depth) {
    const ClassData& data = kvsRxClassAccess::Of(aClass);
    if (data.host) {
      // A host class lives as long as the process and the list is complete before any object is filed,
      // so the answer for the host class met last is kept: a drawing's objects ask one after another.
      static const AcRxClass* lastHost = nullptr;
      static bool lastAnswer = false;
      if (aClass != lastHost) {
        lastAnswer = Forms().count(data.name) != 0;
        lastHost = aClass;
      }
      return lastAnswer;
    }
    if (data.parent) {
      aClass = data.parent;
      continue;
    }
    aClass = AcRxClass::cast(ClassRegistry::Instance().Classes().Find(data.parentName));
  }
  return false;
}

}  // namespace kvs::standin::host
