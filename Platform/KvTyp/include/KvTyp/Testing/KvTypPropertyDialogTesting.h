// Test control of the property dialog functions (KvTyp/KvTypPropertyDialog.h): a sample dialog
// function that a test puts into a property description's dialogFunction.
#pragma once

#include <KvTyp/KvTypPropertyDialog.h>

#include <cstdint>
#include <string>
#include <vector>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

namespace kvs::testing::kvtyp {

// One call of the sample dialog function: the parameter object's three fields as it found them.
struct PropertyDialogCall {
  std::vector<kvsWorkID> ids;
  HWND parent = nullptr;
  std::u16string name;
};

// The sample's answer and its calls; back to answer 0 and no calls before each test.
struct PropertyDialogScript {
  std::int32_t answer = 0;
  std::vector<PropertyDialogCall> calls;
};
KVS_KVTYP_API PropertyDialogScript& propertyDialogScript();

// The sample dialog function: records the call and answers propertyDialogScript().answer (-1, nothing
// recorded, for null parameters).
KVS_KVTYP_API std::int32_t samplePropertyDialog(IKvPropertyDialogParams* params);

}  // namespace kvs::testing::kvtyp
