// The style references of the platform-object block: linetypes and text styles of the carried object's
// geometry, as host ids filed after the block.
#include "KVSEntity/KvStyleReferences.h"

#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/CastByType.h"

#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>

namespace {

template <class T, class A>
void AddOnce(KvsArray<T, A>& list, const T& value) {
  if (!list.Contains(value)) list.Add(value);
}

// The sink's geometry-holder list: the IKvCdEntity's own geometry when it holds any, else the sink's
// current list.
const kvsGeomEntArray& HolderList(IKvEntity* sink) {
  // Every save asks this of every custom entity: the cast is made once per dynamic type of the sink.
  auto* cd = CastByType<IKvCdEntity>(sink);
  MComQIPtr<IKvCdEntity, &IID_IKvCdEntity> queried;
  if (!cd && SUCCEEDED(KvsQueryInterface(static_cast<IKvObject*>(sink), IID_IKvCdEntity, queried))) cd = queried.p;
  if (cd && cd->m_2dOriginalCache.GetSize() > 0) return cd->m_2dOriginalCache;
  return sink->covering();
}

}  // namespace

void KvCollectStyleNames(IKvEntity* sink, KvStyleReferenceNames& names) {
  if (!sink) return;
  const kvsGeomEntArray& items = HolderList(sink);
  for (int i = items.GetSize() - 1; i >= 0; --i) {
    const KvsEntityGeometry& item = items[i];
    KvsStringW linetypeName;
    if (item.getSProperty(kGEP_LinetypeName, linetypeName))
      AddOnce(names.linetypeNames, linetypeName);
    else if (item.linetypeCode() != 0)
      AddOnce(names.linetypeCodes, item.linetypeCode());
    if (item.geometryType() == KvsEntityGeometry::kText) AddOnce(names.textStyleNames, item.text().styleName());
  }
  // The empty name is the current text style of the drawing.
  if (names.textStyleNames.Remove(KvsStringW()) && gpKvStyleManager)
    AddOnce(names.textStyleNames, gpKvStyleManager->CurrentTextStyle(false));
}

void KvGatherStyleIds(const KvStyleReferenceNames& names, AcDbDatabase* database, AcDb::FilerType type,
                      AcDbObjectIdArray& ids) {
  for (int i = names.linetypeCodes.GetSize() - 1; i >= 0; --i)
    ids.append(CEntCvt::GetLinetypeId(names.linetypeCodes[i], database));
  for (int i = names.linetypeNames.GetSize() - 1; i >= 0; --i)
    ids.append(CEntCvt::GetLinetypeIdByName(names.linetypeNames[i], database, false));
  const bool useCache = type != AcDb::kIdXlateFiler;
  for (int i = names.textStyleNames.GetSize() - 1; i >= 0; --i) {
    AcDbObjectId id;
    if (SUCCEEDED(CEntCvt::GetTextStyleId(id, names.textStyleNames[i], database, useCache)) && !id.isNull())
      ids.append(id);
  }
}

void KvWriteStyleReferences(AcDbDwgFiler* filer, IKvEntity* sink, AcDbDatabase* database) {
  AcDbObjectIdArray ids;
  if (sink) {
    KvStyleReferenceNames names;
    KvCollectStyleNames(sink, names);
    KvGatherStyleIds(names, database, filer->filerType(), ids);
  }
  filer->writeInt32(ids.length());
  for (int i = ids.length() - 1; i >= 0; --i) filer->writeHardPointerId(ids[i]);
}
