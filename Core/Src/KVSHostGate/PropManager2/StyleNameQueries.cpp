// The queries of names and styles, and the two name caches they fill.
//
// Implementation notes: the dimension style and text style names are cached by record id in the property
// state until the next command starts (ClearPropertyCaches empties them), so one property request opens each
// record once however many rows show its name. An empty name is cached too.
#include "PropManager2/StyleNameQueries.h"

#include "EntCvt/EntCvtStyleNames.h"
#include "GateUtils/RealToInt.h"
#include "PropManager2/PropertyState.h"

#include <Host/AcCm.h>
#include <Host/AcDbAnnotative.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHyperlink.h>
#include <Host/AcDbSymbolTables.h>
#include <KvsDebug.h>
#include <KvxCtl/KvxCtlText.h>

#include <cmath>

namespace {

// The name of a symbol table record of the class; empty when it does not open.
template <class Record>
KvsStringW RecordName(const AcDbObjectId& id) {
  Record* record = nullptr;
  if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return KvsStringW();
  const ACHAR* name = nullptr;
  KvsStringW text;
  if (record->getName(name) == Acad::eOk) text = name;
  record->close();
  return text;
}

// The cached name of the id, or the one make gives (stored, empty or not).
template <class Make>
KvsStringW CachedName(StdPropertyNameCache& cache, const AcDbObjectId& id, Make make) {
  if (const KvsStringW* cached = cache.PLookup(id)) return *cached;
  KvsStringW name = make();
  cache.SetAt(id, name);
  return name;
}

KvsStringW Text(const std::u16string& text) {
  return KvsStringW(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

KvsStringW GetLinetypeDisplayName(const AcDbObjectId& linetypeId) {
  AcDbDatabase* database = linetypeId.database();
  if (linetypeId.isNull() || (database && linetypeId == database->byBlockLinetype()))
    return KvsStringW(kvs::gate::kByBlock);
  if (database && linetypeId == database->byLayerLinetype()) return KvsStringW(kvs::gate::kByLayer);
  if (database && linetypeId == database->continuousLinetype()) return KvsStringW(kvs::gate::kContinuous);
  return RecordName<AcDbLinetypeTableRecord>(linetypeId);
}

KvsStringW GetTransparencyText(const AcDbEntity* entity) {
  const AcCmTransparency transparency = entity->transparency();
  const kvs::gate::StandardNames& names = kvs::gate::GetStandardNames();
  if (transparency.isByLayer()) return Text(names[kvs::gate::kStdLocalByLayer]);
  if (transparency.isByBlock()) return Text(names[kvs::gate::kStdLocalByBlock]);
  KvsStringW text;
  text.Format(u"%d", KvRealToInt32(std::floor((1.0 - transparency.alphaPercent()) * 100.0 + 0.5)));
  return text;
}

KvsStringW GetEntityHyperlink(const AcDbEntity* entity) {
  auto* extension = AcDbEntityHyperlinkPE::cast(entity->queryX(AcDbEntityHyperlinkPE::desc()));
  if (!extension) return KvsStringW();
  AcDbHyperlinkCollection* links = nullptr;
  KvsStringW text;
  // The extension only reads the entity.
  if (extension->getHyperlinkCollection(const_cast<AcDbEntity*>(entity), links, false, true) == Acad::eOk && links &&
      links->count() > 0)
    text = links->item(0)->description();
  delete links;
  return text;
}

KvsStringW GetDimStyleName(const AcDbObjectId& dimStyleId) {
  return CachedName(gPropertyState.stdMaps.dimStyleNameCache, dimStyleId, [&] {
    AcDbDimStyleTableRecord* record = nullptr;
    if (acdbOpenObject(record, dimStyleId, AcDb::kForRead) != Acad::eOk) return KvsStringW();
    const ACHAR* name = nullptr;
    KvsStringW systemName;
    if (record->getName(name) == Acad::eOk) systemName = name;
    record->close();
    KvsStringW userName;
    KvDimStyleSys2User(systemName, userName);
    return userName;
  });
}

KvsStringW GetTextStyleName(const AcDbObjectId& textStyleId) {
  return CachedName(gPropertyState.stdMaps.textStyleNameCache, textStyleId,
                    [&] { return RecordName<AcDbTextStyleTableRecord>(textStyleId); });
}

KvsStringW GetDimTextStyleName(const AcDbDimension* p) {
  AcDbObjectId objID = p->dimtxsty();
  if (objID.isNull()) {
    // The default text style of a dimension is the drawing's current one.
    AcDbDatabase* database = p->database() ? p->database() : acdbHostApplicationServices()->workingDatabase();
    if (!database) return KvsStringW();
    objID = database->textstyle();
  }
  AcDbTextStyleTableRecord* pTSTR = nullptr;
  RETERRIF3(Acad::eOk!=acdbOpenObject(pTSTR, objID, AcDb::kForRead), E_FAIL, KvsStringW());
  const ACHAR* name = nullptr;
  KvsStringW text;
  if (pTSTR->getName(name) == Acad::eOk) text = name;
  pTSTR->close();
  return text;
}

KvsStringW GetMlineStyleName(const AcDbMline* mline) {
  AcDbMlineStyle* style = nullptr;
  if (acdbOpenObject(style, mline->style(), AcDb::kForRead) != Acad::eOk) return KvsStringW();
  KvsStringW name(style->name());
  style->close();
  return name;
}

bool IsAnnotative(const AcDbObject* object) {
  auto* extension = AcDbAnnotativeObjectPE::cast(object->queryX(AcDbAnnotativeObjectPE::desc()));
  // The extension only reads the object.
  return extension && extension->annotative(const_cast<AcDbObject*>(object));
}
