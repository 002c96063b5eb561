// CDbEntity: the common properties, highlight and explode over the host entity.
#include <CDbEntity.h>

#include <KvsDebug.h>

KvsStringW CDbEntity::getLayer() { return KvsStringW(); }
DWORD CDbEntity::getColor() { return 0xFC000000; }
std::int32_t CDbEntity::getLinetype() { return 0; }
KvsStringW CDbEntity::getLinetypeName() { return KvsStringW(); }
double CDbEntity::getLinetypeScale() { return 1.0; }
std::int32_t CDbEntity::getLineWeight() { return -4; }
HRESULT CDbEntity::getHyperlinks(KvsArray<KvHyperlink>& hyperlinks) {
  hyperlinks = m_hyperlinks;
  return S_OK;
}
double CDbEntity::getVisibility(const kvsWorkID*, std::int32_t, void*) { return m_visibility < 0 ? 1.0 : m_visibility; }

HRESULT CDbEntity::setScale(double scale) { return CDbEntityPrototype::setScale(scale); }
HRESULT CDbEntity::setDimScale(double scale) { return CDbEntityPrototype::setDimScale(scale); }

HRESULT CDbEntity::getBoundingBox(kvsBoundBlock& box) { return CDbEntityPrototype::getBoundingBox(box); }
HRESULT CDbEntity::explode(kvsGeomEntArray& pieces) { return CDbEntityPrototype::explode(pieces); }
HRESULT CDbEntity::highlight(bool on, DWORD marker) { return CDbEntityPrototype::highlight(on, marker); }

HRESULT CDbEntity::write(IKvsStream* pStream) {
  ERRRET2(CDbEntityPrototype::write(pStream));
  ERRRET2(CDbObject::write(pStream));
  return S_OK;
}

HRESULT CDbEntity::read(IKvsStream* pStream) {
  ERRRET2(CDbEntityPrototype::read(pStream));
  ERRRET2(CDbObject::read(pStream));
  return S_OK;
}

HRESULT CDbEntity::QueryInterface(REFIID riid, void** ppv) {
  const HRESULT hr = CDbEntityPrototype::QueryInterface(riid, ppv);
  if (SUCCEEDED(hr)) return hr;
  return CDbObject::QueryInterface(riid, ppv);
}
