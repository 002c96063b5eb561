// The editors as recording doubles: each call is kept for the test and answers the script's next
// KvxEditAnswer; programs get "cancelled".
#include <KvxCtl/KvxEditors.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <utility>

#include "testing/KvxCtlAnswers.h"

namespace {

// Lets a test play the user's part in four editing functions. While a test is active, each
// function describes its call in a KvxEditCall and passes it to Answer, which keeps it, takes the
// next scripted answer and runs that answer's hook. The function then turns the answer's number
// into its own kind of result. Without an active test nothing is kept and each returns its
// cancelled value.
struct EditCalls {
  std::vector<kvs::testing::kvxctl::KvxEditCall> list;
};

// Keeps the call, takes the answer and runs its hook inside the call.
kvs::testing::KvxEditAnswer Answer(kvs::testing::kvxctl::KvxEditCall call, KvNativeTextPreview preview = nullptr) {
  // Kept before the answer is taken, so the hook already finds this call in the list. The hook
  // receives the local copy, which stays valid if a nested call makes the list grow.
  kvs::testing::kvxctl::editCalls().push_back(call);
  auto answer = kvs::testing::script().take<kvs::testing::KvxEditAnswer>();
  if (answer.during) answer.during(call, preview);
  return answer;
}

}  // namespace

namespace kvs::testing::kvxctl {

std::vector<KvxEditCall>& editCalls() { return kvs::standin::kvxctl::PerTestAnswers<EditCalls>("kvxctl.edit").list; }

}  // namespace kvs::testing::kvxctl

BOOL KvEditNativeText(void* record, KvNativeTextPreview preview) {
  if (!kvs::testing::active()) return FALSE;
  kvs::testing::kvxctl::KvxEditCall call;
  call.function = "KvEditNativeText";
  call.record = record;
  return Answer(std::move(call), preview).answer != 0 ? TRUE : FALSE;
}

HRESULT KvInPlaceEdit(const kvsWorkID& object, const KvGePoint3d& point) {
  if (!kvs::testing::active()) return E_ABORT;
  kvs::testing::kvxctl::KvxEditCall call;
  call.function = "KvInPlaceEdit";
  call.object = object;
  call.point = point;
  // The scripted number becomes the HRESULT unchanged, so 0 is S_OK.
  return static_cast<HRESULT>(Answer(std::move(call)).answer);
}

int SelectArrowDlg(const POINT& at, std::int32_t& kind, const KvsArray<std::int32_t>& permitted, HWND parent) {
  if (!kvs::testing::active()) return 1;
  kvs::testing::kvxctl::KvxEditCall call;
  call.function = "SelectArrowDlg";
  call.at = at;
  call.kind = kind;
  // Copied one by one, so the kept call does not depend on the caller's array.
  for (int i = 0; i < permitted.GetSize(); ++i) call.permitted.push_back(permitted.GetData()[i]);
  call.parent = parent;
  const auto answer = Answer(std::move(call));
  // kind changes only when the answer is 0; with any other number the caller keeps its value.
  if (answer.answer == 0) kind = answer.chosenKind;
  return answer.answer;
}

HRESULT KvEditOverrides(CDbObjectPrototype* prototype, KvDbRedefinitionMap* overrides, const KvGePoint3d& point) {
  if (!kvs::testing::active()) return E_ABORT;
  kvs::testing::kvxctl::KvxEditCall call;
  call.function = "KvEditOverrides";
  // Both pointers are kept as given, so they can be followed only while the caller's objects live,
  // as they do during the hook.
  call.prototype = prototype;
  call.overrides = overrides;
  call.point = point;
  return static_cast<HRESULT>(Answer(std::move(call)).answer);
}
