// The gate's objects linked into the test program, attached as the module's load would: a way of
// bringing the gate up for ScenarioSetup. Header-only, for the gate's test program (which links the
// gate's objects).
#pragma once

#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"
#include "KVSHostGate/PlatformStartup.h"
#include "scenario/ScenarioSetup.h"

#include <Host/Testing/AppTesting.h>
#include <Windows/Kernel.h>

namespace kvs::testing::gate {

class AttachedGate final : public GateBringUp {
 public:
  void Up() override {
    AttachModuleObjects();
    GateProcessAttach(GetModuleHandleW(nullptr));
    m_appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
    KVSInit();
    KVSReInit();
  }
  void Down() override {
    KVSUnInit();
    kvs::testing::host::unloadApplication(m_appId);
    GateProcessDetach();
    DetachModuleObjects();
  }

 private:
  void* m_appId = nullptr;
};

}  // namespace kvs::testing::gate
