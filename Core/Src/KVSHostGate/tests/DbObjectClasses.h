// Test classes of the platform object chain: the abstract levels made concrete with trivial answers.
#pragma once

#include <CDbObject.h>
#include <CKvDbConstraint.h>
#include <CKvDbObject.h>

#include <string>

namespace kvs::testing::core {

// The object base alone: the slots the base leaves pure, answered trivially; getGUID can be made to
// fail.
class TestPrototype final : public CDbObjectPrototype {
 public:
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID&, bool) override { return S_OK; }
  HRESULT RemoveDependentId(const kvsWorkID&, bool) override { return S_OK; }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>&) override { return S_OK; }
  HRESULT syncEntity(const kvsWorkID*) override { return S_OK; }
  HRESULT getGUID(GUID& guid) override {
    if (m_failGuid) return E_UNEXPECTED;
    return CDbObjectPrototype::getGUID(guid);
  }

  bool m_failGuid = false;
};

// CDbObject with its one pure slot answered.
class TestDbObject final : public CDbObject {
 public:
  HRESULT syncEntity(const kvsWorkID*) override { return S_OK; }
};

// A variant's type and text form, e.g. "9:abc".
inline std::string Describe(const KVSVariant& value) {
  const WCHAR* text = value;
  std::string out = std::to_string(value.GetType()) + ":";
  for (const WCHAR* c = text; c && *c; ++c) out += static_cast<char>(*c);
  return out;
}

}  // namespace kvs::testing::core
