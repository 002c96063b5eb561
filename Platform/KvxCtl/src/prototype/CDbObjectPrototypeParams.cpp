// The platform object base's parameter redefinitions: values by parameter id over the platform's
// defaults, and their part of the object's stream.
#include <KvxCtl/KvxCtl.h>

#include <KvTyp/KvTyp.h>

namespace {

// The standard the platform's defaults are asked under.
constexpr std::int32_t kDefaultStandard = 0x8000;

}  // namespace

// Null when the map cannot be made.
CDbObjectPrototype::RedefinitionMap* CDbObjectPrototype::Redefinitions() {
  if (!m_pRedefinitions) m_pRedefinitions = new RedefinitionMap;
  return m_pRedefinitions;
}

HRESULT CDbObjectPrototype::GetParam(std::int32_t id, KVSVariant& value) {
  if (m_pRedefinitions && m_pRedefinitions->Lookup(id, value)) return S_OK;
  value = gpKvDefParamManager ? gpKvDefParamManager->getDefParam(id, kDefaultStandard, nullptr) : 0;
  return S_FALSE;
}

HRESULT CDbObjectPrototype::GetIntParam(std::int32_t id, std::int32_t& value) {
  KVSVariant held;
  const HRESULT hr = GetParam(id, held);
  value = static_cast<std::int32_t>(held);
  return hr;
}

HRESULT CDbObjectPrototype::GetBoolParam(std::int32_t id, bool& value) {
  KVSVariant held;
  const HRESULT hr = GetParam(id, held);
  value = static_cast<bool>(held);
  return hr;
}

HRESULT CDbObjectPrototype::GetRealParam(std::int32_t id, double& value) {
  KVSVariant held;
  const HRESULT hr = GetParam(id, held);
  value = static_cast<double>(held);
  return hr;
}

HRESULT CDbObjectPrototype::GetStringParam(std::int32_t id, KvsStringW& value) {
  KVSVariant held;
  const HRESULT hr = GetParam(id, held);
  value = static_cast<const WCHAR*>(held);
  return hr;
}

// A redefinition is a change of the object.
HRESULT CDbObjectPrototype::SetParam(std::int32_t id, const KVSVariant& value) {
  RedefinitionMap* map = Redefinitions();
  if (!map) return E_OUTOFMEMORY;
  map->SetAt(id, value);
  return writeEnabled(0);
}

HRESULT CDbObjectPrototype::SetIntParam(std::int32_t id, std::int32_t value) {
  return SetParam(id, KVSVariant(value));
}

HRESULT CDbObjectPrototype::SetBoolParam(std::int32_t id, bool value) {
  return SetParam(id, KVSVariant(value));
}

HRESULT CDbObjectPrototype::SetRealParam(std::int32_t id, double value) {
  return SetParam(id, KVSVariant(value));
}

HRESULT CDbObjectPrototype::SetStringParam(std::int32_t id, const WCHAR* value) {
  return SetParam(id, KVSVariant(value ? value : u""));
}

HRESULT CDbObjectPrototype::RemoveRedefinition(std::int32_t id) {
  if (!m_pRedefinitions || !m_pRedefinitions->RemoveKey(id)) return S_FALSE;
  return writeEnabled(0);
}

HRESULT CDbObjectPrototype::GetRedefined(KvsArray<std::int32_t>& ids) {
  ids.RemoveAll();
  if (!m_pRedefinitions) return S_FALSE;
  KVSPOSITION position = m_pRedefinitions->GetStartPosition();
  while (position) {
    const std::int32_t* id = nullptr;
    KVSVariant* value = nullptr;
    m_pRedefinitions->GetNextAssoc(position, id, value);
    ids.Add(*id);
  }
  return ids.GetSize() > 0 ? S_OK : S_FALSE;
}

HRESULT CDbObjectPrototype::MatchProperties(IKvParameterRedefinition* source) {
  if (!source) return E_INVALIDARG;
  if (source == this) return S_OK;
  KvsArray<std::int32_t> ids;
  source->GetRedefined(ids);
  if (ids.GetSize() == 0) return S_OK;
  RedefinitionMap* map = Redefinitions();
  if (!map) return E_OUTOFMEMORY;
  for (int i = 0; i < ids.GetSize(); ++i) map->SetAt(ids[i], source->GetParamValue(ids[i]));
  return writeEnabled(0);
}

// ---- In the stream ----

HRESULT CDbObjectPrototype::writeRedefinitions(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  const std::int32_t count = m_pRedefinitions ? m_pRedefinitions->GetCount() : 0;
  HRESULT hr = pStream->writeInt(count);
  if (FAILED(hr) || count == 0) return hr;
  KVSPOSITION position = m_pRedefinitions->GetStartPosition();
  while (position) {
    const std::int32_t* id = nullptr;
    KVSVariant* value = nullptr;
    m_pRedefinitions->GetNextAssoc(position, id, value);
    hr = pStream->writeInt(*id);
    if (SUCCEEDED(hr)) hr = pStream->writeVariant(*value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The count is checked before anything is made; a count of 0 gives no map. A thrown code (no memory for
// a pair) is answered, and the new map goes with it.
HRESULT CDbObjectPrototype::parseRedefinitions(IKvsStream* pStream, RedefinitionHolder& parsed) {
  parsed.reset();
  if (!pStream) return E_POINTER;
  std::int32_t count = 0;
  HRESULT hr = pStream->readInt(count);
  if (FAILED(hr)) return hr;
  // Each pair is an integer item and a variant item.
  const std::size_t pairBytes = kvsStreamMinItemSize(kMST_Int32) + kvsStreamMinItemSize(kMST_Variant);
  if (!kvsStreamCountFits(pStream, count, pairBytes)) return KVS_E_STREAM_FORMAT;
  if (count == 0) return S_OK;
  RedefinitionHolder read(new RedefinitionMap);
  if (!read) return E_OUTOFMEMORY;
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t id = 0;
      KVSVariant value;
      hr = pStream->readInt(id);
      if (SUCCEEDED(hr)) hr = pStream->readVariant(value);
      if (FAILED(hr)) return hr;
      read->SetAt(id, value);
    }
  } catch (KvsThrowCode code) {
    return code;
  }
  parsed = std::move(read);
  return S_OK;
}

// The pairs replace the redefinitions only once every pair was read.
HRESULT CDbObjectPrototype::readRedefinitions(IKvsStream* pStream) {
  RedefinitionHolder read;
  const HRESULT hr = parseRedefinitions(pStream, read);
  if (FAILED(hr)) return hr;
  delete m_pRedefinitions;
  m_pRedefinitions = read.release();
  return S_OK;
}
