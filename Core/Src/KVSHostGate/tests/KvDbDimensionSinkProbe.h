// A platform dimension for the adapter's property and entity tests: the test double with the parameter
// notices it is handed recorded, a settable placement matrix, its kind as its class id, and a property
// source (its IKvPropertyCarrier part): the carrier its owner's entity base made ready, as a platform
// dimension answers it, or one scripted by a PropertyScript for the rows that test the adapter alone.
#pragma once

#include <CDbEntity.h>
#include <KVSGeometry.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <KvxCtl/Testing/PropertySamples.h>
#include <Windows/Strings.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kvs::testing::gate {

// The property source a ProbeDimension answers for IKvPropertyCarrier: the four property operations
// from its script.
class ScriptedCarrier final : public IKvPropertyCarrier {
 public:
  kvs::testing::PropertyScript script;

  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD group) override {
    return script.getProperties(names, group);
  }
  HRESULT getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) override {
    return script.getProperty(name, group, value);
  }
  HRESULT setProperty(const KvsStringW& name, DWORD group, const KVSVariant& value) override {
    return script.setProperty(name, group, value);
  }
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info) override {
    return script.getPropertyInfo(name, group, info);
  }
  HRESULT bind(const kvsWorkID&, const GUID&) override { return E_NOTIMPL; }
  HRESULT AddProperty(const KvsStringW&, DWORD, const KvPropertyInfo&, const KVSVariant&) override {
    return E_NOTIMPL;
  }
  void clear() override {}
  bool isEmpty() override { return true; }
};

class ProbeDimension : public kvs::testing::TestDimension {
 public:
  ProbeDimension() { m_carrier = new ScriptedCarrier; }

  // Each setParameters call as "<flags> <name>=<real> (type <type>)...".
  std::vector<std::string> notices;
  // The placement matrix getMatrix answers with S_OK; none: the entity default (identity, E_NOTIMPL).
  std::optional<KvGeMatrix3d> matrix;
  // Whether the property source answers, and whether it is the owner's carrier (CDbEntity::m_pCarrier)
  // rather than the scripted one.
  bool answersCarrier = true;
  bool ownerCarrier = false;
  // Whether it answers the platform dimension interface id through isKindOf.
  bool answersDimension = true;
  MObjPtr<ScriptedCarrier> m_carrier;

  HRESULT setParameters(KvsParamList& params, DWORD flags) override {
    std::string text = std::to_string(flags);
    for (int i = 0; i < params.m_params.GetSize(); ++i) {
      const KvsParam& param = params.m_params[i];
      char real[32];
      std::snprintf(real, sizeof(real), "%g", param.m_real);
      text += " " + kvs::standin::ToUtf8(param.m_name.GetString()) + "=" + real + " (type " +
              std::to_string(param.m_type) + ")";
    }
    notices.push_back(text);
    return S_OK;
  }
  HRESULT getMatrix(KvGeMatrix3d& out) override {
    if (!matrix) return IKvEntity::getMatrix(out);
    out = *matrix;
    return S_OK;
  }
  // The class id of a platform dimension is its kind's.
  const IID* getTypeID() override { return &kind; }
  bool isKindOf(REFIID id) override {
    if (id == IID_IKvDimension && !answersDimension) return false;
    return TestDimension::isKindOf(id);
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvPropertyCarrier && answersCarrier && ownerCarrier) {
      auto* entity = dynamic_cast<CDbEntity*>(m_owner);
      *ppv = nullptr;
      if (!entity || !entity->m_pCarrier.p) return E_NOINTERFACE;
      return entity->m_pCarrier.p->QueryInterface(riid, ppv);
    }
    if (ppv && riid == IID_IKvPropertyCarrier && answersCarrier) {
      *ppv = static_cast<IKvPropertyCarrier*>(m_carrier.p);
      m_carrier->AddRef();
      return S_OK;
    }
    return TestDimension::QueryInterface(riid, ppv);
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// Makes a ProbeDimension the owner's platform dimension in place of the one it held (linked both ways).
inline ProbeDimension* AttachProbeDimension(IKvDbObject* owner) {
  auto* dimension = new ProbeDimension;
  dimension->m_owner = owner;
  dimension->attachTo(owner);
  return dimension;
}

}  // namespace kvs::testing::gate
