// The parameter object of a property's dialog function, and the sample dialog function of the tests.
#include <KvTyp/KvTypPropertyDialog.h>

#include <KvTyp/Testing/KvTypPropertyDialogTesting.h>
#include <Windows/Testing/Testing.h>

#include "dialogs/KvPropertyDialogParams.h"
#include "testing/KvTypReset.h"

namespace {

// Makes the parameter object that a property's dialog function receives, and supplies a sample
// dialog function that copies the ids, parent and name it was given into a shared test script,
// then returns the script's answer. Tests reach that script through propertyDialogScript, which
// sets up the reset before handing it out.
class KvPropertyDialogParams final : public IKvPropertyDialogParams {
 public:
  KvPropertyDialogParams() { AddInterface(IID_IKvPropertyDialogParams, static_cast<IKvPropertyDialogParams*>(this)); }
  const IID* getTypeID() override { return &IID_IKvPropertyDialogParams; }
};

kvs::testing::kvtyp::PropertyDialogScript& Script() {
  // Built on first use and kept on the heap; the reset assigns a fresh value in place, so
  // references handed out earlier stay valid.
  static auto* script = [] {
    auto* made = new kvs::testing::kvtyp::PropertyDialogScript();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.propertyDialog",
                                  [made] { *made = kvs::testing::kvtyp::PropertyDialogScript(); });
    return made;
  }();
  return *script;
}

}  // namespace

namespace kvs::standin::kvtyp {

HRESULT MakePropertyDialogParams(IKvObject** object) {
  auto* made = new KvPropertyDialogParams();
  // This reference belongs to the caller, who has to release it.
  made->AddRef();
  *object = made;
  return S_OK;
}

}  // namespace kvs::standin::kvtyp

namespace kvs::testing::kvtyp {

PropertyDialogScript& propertyDialogScript() {
  kvs::standin::kvtyp::EnsureReset();
  return Script();
}

std::int32_t samplePropertyDialog(IKvPropertyDialogParams* params) {
  // A null parameter object gives -1 and leaves no call in the script.
  if (!params) return -1;
  PropertyDialogCall call;
  for (std::int32_t i = 0; i < params->m_ids.GetSize(); ++i) call.ids.push_back(params->m_ids[i]);
  call.parent = params->m_hParent;
  call.name = params->m_stName.GetString();
  PropertyDialogScript& script = propertyDialogScript();
  script.calls.push_back(std::move(call));
  return script.answer;
}

}  // namespace kvs::testing::kvtyp
