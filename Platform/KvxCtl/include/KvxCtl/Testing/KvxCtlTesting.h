// Test control of KvxCtl: the scripted answers of the platform object base.
//
// CDbObjectPrototype journals to kvxctl.object:
//   "writeEnabled <flags>", "OnErase", "removeFromDocument" (flags in hexadecimal, 0x%X).
// Its erase, update and removeFromDocument answer the values set here; the KvxCtl reset (registered
// on first use) clears them before each test.
#pragma once

#include <KvxCtl/KvxCtl.h>

#include <optional>

namespace kvs::testing::kvxctl {

struct PrototypeAnswers {
  std::optional<HRESULT> erase;               // default S_OK
  std::optional<HRESULT> update;              // default S_OK when changed, else S_FALSE
  std::optional<HRESULT> removeFromDocument;  // default S_OK
};

// The answers every CDbObjectPrototype gives, for the current test.
KVS_KVXCTL_API PrototypeAnswers& prototypeAnswers();

}  // namespace kvs::testing::kvxctl
