// Test control of the KvTyp module's text outline export (KvTyp/KvTypShx.h): the scripted answer and
// the calls it received. The KvTyp reset clears both before each test.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <vector>

namespace kvs::testing::kvtyp {

// One call of the export: the text as handed in and the three flags.
struct ShxTextCall {
  kvsText text;
  bool vertical = false;
  bool backward = false;
  bool upsideDown = false;
};

// The list every later call answers with, and its result (a failure still fills the list).
KVS_KVTYP_API void setShxTextGeometry(const kvsGeomEntArray& list, HRESULT answer = S_OK);
// The calls since the reset, in order.
KVS_KVTYP_API const std::vector<ShxTextCall>& shxTextCalls();

}  // namespace kvs::testing::kvtyp
