// The scenario tests' setting.
#include "ScenarioSetup.h"

#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvsIds.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/Testing/AppTesting.h>

#include <Windows/Kernel.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

namespace {

// A missing export fails the test, but the assertion leaves only this helper, so the caller goes
// on with its next step.
void CallExport(HMODULE module, const char* name) {
  auto function = reinterpret_cast<void (*)()>(GetProcAddress(module, name));
  ASSERT_NE(function, nullptr) << name;
  function();
}

// Keeps the journal lines that begin with the word, in journal order.
std::vector<std::string> RegisteredFactories() {
  std::vector<std::string> factories;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind("RegisterFactory", 0) == 0) factories.push_back(line);
  return factories;
}

}  // namespace

void LoadedGate::Up() {
  m_appId = kvs::testing::host::loadApplication(m_module);
  // This handle adds no reference to the module, so it is good only until the application is
  // unloaded.
  m_handle = GetModuleHandleW(m_module.c_str());
  ASSERT_NE(m_handle, nullptr);
  CallExport(m_handle, "KVSInit");
  CallExport(m_handle, "KVSReInit");
}

void LoadedGate::Down() {
  // Does nothing when no application is loaded, so a second call has no effect.
  if (!m_appId) return;
  // Looked up and called while the module is still loaded; a module without this export is simply
  // unloaded.
  auto uninit = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(m_handle, "KVSUnInit")));
  if (uninit) uninit();
  kvs::testing::host::unloadApplication(m_appId);
  m_appId = nullptr;
  m_handle = nullptr;
}

ScenarioSetup::ScenarioSetup(GateBringUp& gate) : m_gate(gate) {
  kvs::testing::registerSamples();
  // The pointers are noted before the gate comes up, so the snapshot tells whether each one
  // changed, not whether it is set.
  IKvNativeGate* const gateBefore = gpKvNativeGate;
  IKvDocumentsManager* const documentsBefore = gpKvDocManager;
  IKvStyleManager* const stylesBefore = gpKvStyleManager;
  IKvsTransactionManager* const transactionsBefore = gpKvTransManager;

  EXPECT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  m_document = acDocManager->curDocument();
  // Without a drawing the gate is not brought up and the snapshot stays empty.
  if (!m_document) return;
  acDocManager->lockDocument(m_document, AcAp::kWrite);
  acdbHostApplicationServices()->setWorkingDatabase(m_document->database());

  // Drops the lines of the samples registered above, so the snapshot lists only factories
  // registered while the gate came up.
  kvs::testing::journal("kvtyp.objmgr").clear();
  m_gate.Up();
  m_snapshot = GateSnapshot{gpKvNativeGate != gateBefore, gpKvDocManager != documentsBefore,
                            gpKvStyleManager != stylesBefore, gpKvTransManager != transactionsBefore,
                            RegisteredFactories()};
}

// The drawing is closed while the gate is up, as the host closes its drawings before it unloads
// applications: the gate's objects in it are deleted by the code that made them.
ScenarioSetup::~ScenarioSetup() {
  closeDocument();
  m_gate.Down();
}

void ScenarioSetup::closeDocument() {
  if (!m_document) return;
  acDocManager->unlockDocument(m_document);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  acDocManager->appContextCloseDocument(m_document);
  // Makes a later call, such as the destructor's after an early close, return at once.
  m_document = nullptr;
}

}  // namespace kvs::testing::gate
