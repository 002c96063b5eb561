// Fixture of the scale bar, dialog, pane and menu tests: the drawing-scale fixture with the gate's
// resources under a module instance of the test's own, the drawing's document current, "SetScale"
// registered and run inside a platform command, and the bar and panes dropped after each test.
#pragma once

#include "Commands/CKvCommandRegistry.h"
#include "Commands/OwnCommands.h"
#include "EventsCaller/CEventsCaller.h"
#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"
#include "ScaleBarTesting.h"
#include "ScaleDlg/KvPane.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleFixture.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcAp.h>
#include <Host/Testing/HostTesting.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvs::testing::gate {

class ScaleUiTest : public ScaleTest {
 protected:
  void SetUp() override {
    ScaleTest::SetUp();
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kScaleModule;
    kvs::gate::RegisterGateResources(kScaleModule);
    gKvDocManager.SetCurrentDocument(m_document);
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    m_hostDocument = kvs::testing::host::openDocument(u"ScaleBar.dwg");
    ASSERT_NE(m_hostDocument, nullptr);
    ASSERT_EQ(m_registry.RegisterCommand(&m_setScale), S_OK);
    m_registry.SetInCommand(m_hostDocument, 1);
    auto& answers = kvs::testing::kvxctl::styleManagerAnswers();
    answers.scales = {{u"1:50", 50.0}, {u"1:100", 100.0}};
    answers.styles.setScale(u"1:50", 50.0);
    answers.styles.setScale(u"1:100", 100.0);
    answers.styles.SetCurrentScale(100.0, true);
    answers.styles.SetCurrentScale(100.0, false);
    SetRules(true);
    kvs::testing::kvtyp::context().setName(0, u"KvProduct");
  }
  void TearDown() override {
    DropScaleBar();
    RemoveScalePanes();
    m_registry.ClearInCommand(m_hostDocument);
    gEventsCaller.m_selection.RemoveAll();
    gpKvCommandRegistry = m_previousRegistry;
    kvs::gate::UnregisterGateResources(kScaleModule);
    TheModuleState().instance = m_previousInstance;
    ScaleTest::TearDown();
  }

  static double CurrentScale() { return kvs::testing::kvxctl::styleManagerAnswers().styles.CurrentScale(true); }
  // The context's journal lines of one kind ("SetString", "RunCommand", ...).
  static std::vector<std::string> ContextCalls(const std::string& kind) {
    std::vector<std::string> lines;
    for (const auto& entry : kvs::testing::journal("kvtyp.context").entries())
      if (entry.kind == kind) lines.push_back(entry.text);
    return lines;
  }

  const HINSTANCE kScaleModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x5CA1E});
  HINSTANCE m_previousInstance = nullptr;
  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  CKvNativeGate m_gate;
  AcApDocument* m_hostDocument = nullptr;
  kvsCmd m_setScale{&KvSetScaleCommand, u"SetScale", 4};
};

}  // namespace kvs::testing::gate
