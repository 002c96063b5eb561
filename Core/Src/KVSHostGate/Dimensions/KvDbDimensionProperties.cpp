// The adapter's property source: the host's standard properties (0x1000), the platform dimension's own
// (0x2000) and the dimension scale.
//
// Implementation notes: the platform dimension's names and descriptions come from its property source
// (its IKvPropertyCarrier part), which is the carrier the entity base keeps (CDbEntity::m_pCarrier):
// it is made ready, once per refresh stamp, before the source is asked. The base's getProperties replaces the list it is given, so the names
// listed here and the base's are gathered apart and appended to the caller's list in turn.
#include "Dimensions/KvDbDimension.h"

#include "GateObjects/EntityPropertyCarrier.h"

#include "PropManager2/GetAcadProps.h"
#include "PropManager2/StdPropertyMaps.h"

#include <KVSGeometry.h>

#include <cmath>

namespace {

constexpr double kScaleTolerance = 0.0001;
// The notice code of a dimension scale change handed to the platform dimension's setParameters.
constexpr DWORD kParamsScaleChanged = 2;

using PropertySourcePtr = MComQIPtr<IKvPropertyCarrier, &IID_IKvPropertyCarrier>;

bool IsNameProperty(const KvsStringW& name) { return name.CompareNoCase(u"Name") == 0; }

}  // namespace

HRESULT KvDbDimension::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  // While the palette collects properties it lists the groups itself: the base alone answers.
  if (gbInGetAcadProps) return CDbEntityPrototype::getProperties(names, flags);
  if (flags & KVS_PROPERTY_GROUP_GENERAL) {
    // The General entry's last name is not one a dimension shows.
    if (const StdPropertyClassEntry* general = FindStdPropertyClass(IID_IUnknown))
      for (int i = 0; i + 1 < general->names.GetSize(); ++i) names.Add(general->names[i]);
  }
  if (flags & KVS_PROPERTY_GROUP_OWN) {
    RefreshEntityCarrier(*this);
    PropertySourcePtr source(m_pSink.p);
    KvsArray<KvsStringW> own;
    if (source.p && SUCCEEDED(source->getProperties(own, KVS_PROPERTY_GROUP_OWN))) names.Append(own);
  }
  KvsArray<KvsStringW> base;
  const HRESULT hr = CDbEntityPrototype::getProperties(base, flags & ~KVS_PROPERTY_GROUP_GENERAL);
  if (SUCCEEDED(hr)) names.Append(base);
  return hr;
}

HRESULT KvDbDimension::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  if ((flags & KVS_PROPERTY_GROUP_OWN) && !IsNameProperty(name)) {
    RefreshEntityCarrier(*this);
    PropertySourcePtr source(m_pSink.p);
    if (source.p && source->getProperty(name, flags, value) == S_OK) return S_OK;
  }
  return CDbEntityPrototype::getProperty(name, flags, value);
}

HRESULT KvDbDimension::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (m_lStatus & KVS_DB_UPDATE_REFUSED) return KVS_E_CHANGE_REFUSED;
  if (!(flags & KVS_PROPERTY_GROUP_OWN) || name != KvsStringW(u"Scale"))
    return CDbEntityPrototype::setProperty(name, flags, value);
  const double scale = static_cast<double>(value);
  // A scale that is no number would reach the dimension's geometry and the host's DIMSCALE.
  if (!std::isfinite(scale)) return E_INVALIDARG;
  if (EQU(scale, m_dimScale, kScaleTolerance)) return S_OK;
  writeEnabled(0);
  // The scale is kept also without a platform dimension, which then has nobody to tell.
  const double oldScale = m_dimScale;
  m_dimScale = scale;
  if (!m_pSink.p) return S_OK;
  KvsParamList params;
  KvsParam oldParam;
  oldParam.m_type = KvsParam::kReal;
  oldParam.m_name = KvsStringW(u"OldScale");
  oldParam.m_real = oldScale;
  params.m_params.Add(oldParam);
  m_pSink->setParameters(params, kParamsScaleChanged);
  return S_OK;
}

HRESULT KvDbDimension::getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) {
  if (flags & KVS_PROPERTY_GROUP_OWN) {
    RefreshEntityCarrier(*this);
    PropertySourcePtr source(m_pSink.p);
    if (source.p && source->getPropertyInfo(name, flags, info) == S_OK) return S_OK;
  }
  if (flags & KVS_PROPERTY_GROUP_GENERAL) return FindStdPropertyInfo(name, info) ? S_OK : E_FAIL;
  return CDbEntityPrototype::getPropertyInfo(name, flags, info);
}
