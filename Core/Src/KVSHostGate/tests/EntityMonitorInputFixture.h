// The fixture of the entity monitor's input tests: the gate attached, a document open, the input
// started and the prompt journal empty; after each test nothing of an input may be left behind.
#pragma once

#include "EntityMonitorTesting.h"
#include "GateHostFixture.h"

#include "KVSHostGate/ModuleEntry.h"

#include <Host/AcAp.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <KvTyp/Testing/KvTypPainterTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

class EntityMonitorInputFixture : public GateHostTest {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override {
    GateHostTest::SetUp();
    GateProcessAttach(GetModuleHandleW(nullptr));
    kvs::testing::kvtyp::context().setName(55, u"KV");
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::noteInputStart();
    kvs::testing::journal("host.prompt").clear();
  }
  void TearDown() override {
    EXPECT_EQ(MonitorInputLeftovers(), Lines());
    EXPECT_EQ(kvs::testing::kvtyp::manualDrawLeftovers(), Lines());
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    GateProcessDetach();
    GateHostTest::TearDown();
  }
  // The prompt and print lines of host.prompt.
  static Lines Prompts() {
    Lines lines;
    for (const std::string& line : kvs::testing::journal("host.prompt").lines())
      if (line.rfind("prompt ", 0) == 0 || line.rfind("print ", 0) == 0) lines.push_back(line);
    return lines;
  }

  AcApDocument* m_document = nullptr;
};

}  // namespace kvs::testing::gate
