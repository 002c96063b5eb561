// The text outline export as a recording double: it keeps each call and answers the scripted list.
#include <KvTyp/KvTypShx.h>
#include <KvTyp/Testing/KvTypShxTesting.h>

#include "testing/KvTypReset.h"

namespace kvs::standin::kvtyp {

// One function-local static script holds both the reply to give and the log of calls received. A
// test sets the reply, the export logs its arguments and returns that reply, and the test reads
// the log back. Until a reply is set, the export returns E_FAIL.
struct ShxTextScript {
  kvsGeomEntArray list;
  HRESULT answer = E_FAIL;
  std::vector<kvs::testing::kvtyp::ShxTextCall> calls;
};

ShxTextScript& ShxScript() {
  static ShxTextScript script;
  return script;
}

void ResetShxText() { ShxScript() = ShxTextScript(); }

}  // namespace kvs::standin::kvtyp

extern "C" HRESULT KvGetShxTextGeometry(kvsGeomEntArray* list, const kvsText* text, BOOL vertical, BOOL backward,
                                        BOOL upsideDown) {
  kvs::standin::kvtyp::EnsureReset();
  // A call with a null pointer is rejected before it is logged.
  if (!list || !text) return E_POINTER;
  auto& script = kvs::standin::kvtyp::ShxScript();
  script.calls.push_back({*text, vertical != FALSE, backward != FALSE, upsideDown != FALSE});
  *list = script.list;
  // The list has been written by now even when the answer is a failure code.
  return script.answer;
}

namespace kvs::testing::kvtyp {

void setShxTextGeometry(const kvsGeomEntArray& list, HRESULT answer) {
  kvs::standin::kvtyp::EnsureReset();
  auto& script = kvs::standin::kvtyp::ShxScript();
  script.list = list;
  script.answer = answer;
}

const std::vector<ShxTextCall>& shxTextCalls() {
  kvs::standin::kvtyp::EnsureReset();
  return kvs::standin::kvtyp::ShxScript().calls;
}

}  // namespace kvs::testing::kvtyp
