// Native gate test fixture: the documents fixture with a gate of the test's own installed, and the
// gate's module-wide state emptied around each test.
#pragma once

#include "DocumentTestFixture.h"
#include "EventsCaller/CEventsCaller.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/GateFlags.h"

#include <gtest/gtest.h>

namespace kvs::testing::gate {

class NativeGateTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ResetState();
  }
  void TearDown() override {
    ResetState();
    DocumentTest::TearDown();
  }
  static void ResetState() {
    gDirectDeleteIds.RemoveAll();
    DirectEditTarget = KvsEditRequest();
    gEventsCaller.m_nCommandDepth = 0;
  }

  CKvNativeGate m_gate;
};

}  // namespace kvs::testing::gate
