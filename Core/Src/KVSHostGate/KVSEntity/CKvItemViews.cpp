// The typed views of point and text items.
#include "KVSEntity/CKvItemViews.h"

namespace kvs::gate {

HRESULT CKvPoint::setPosition(const KvGePoint3d& point) {
  const KvGePoint3d position = point;  // point may be the item's own record
  KvGePoint3d* record = writeItem().editPoint();
  if (!record) return E_FAIL;
  if (record->isEqualTo(position, KvGeContext::gTol)) return S_FALSE;
  if (IKvDbObject* object = owner()->owner()) object->writeEnabled(0);
  *record = position;
  return S_OK;
}

HRESULT CKvText::setText(const kvsText& text) {
  return writeRecord<&KvsEntityGeometry::editText>([&](kvsText& record) {
    record = text;
    owner()->covering() = owner()->m_2dOriginalCache;
  });
}

}  // namespace kvs::gate
