// KvDbGraphicsContainer3: the transient graphics entity of a document, its drawing, filing and queries.
#include "GraphicsManager/KvDbGraphicsContainer3.h"

#include "GraphicsManager/CKvsGraphics3.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "Styles/StyleTables.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <KvTyp/KvTyp.h>

namespace {

// The filed version; a later one is refused.
constexpr Adesk::Int32 kFiledVersion = 1;
// The standard argument that asks the style manager for the current standard.
constexpr std::int32_t kCurrentStandard = 0x8000;

KVS_STANDARD CurrentStandard() {
  return gpKvStyleManager ? gpKvStyleManager->getStandard(kCurrentStandard) : kCurrentStandard;
}

// Draws a list as every item of the container is drawn: no overrides, no cache, no entity, scale 1.
void DrawList(AcGiWorldDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD standard) {
  drawEntityGeometry(draw, list, flags, standard, nullptr, nullptr, nullptr, KVS_WORKDB, nullptr, 1.0);
}

// Draws the visible entries of a displayed object's display list, each with its own geometry.
void DrawObject(AcGiWorldDraw* draw, IKvDisplayedObject* object, KVS_STANDARD standard) {
  KvsArray<KvsDisplayEntry> entries;
  object->GetDisplayList(entries);
  for (int i = 0; i < entries.GetSize(); ++i) {
    const KvsDisplayEntry& entry = entries[i];
    if (entry.flags & KVS_DISPLAY_HIDDEN) continue;
    kvsGeomEntArray list;
    object->GetEntryGeometry(entry.id, list);
    const DWORD flags = (entry.flags & KVS_DISPLAY_FACING_TEXT) ? KVS_RENDER_TEXT_FACING : 0;
    DrawList(draw, list, flags, standard);
  }
}

}  // namespace

bool KvGraphicsItem::IsEmpty() const {
  switch (kind) {
    case kGeometry:
      return geometry.GetSize() == 0;
    case kObject:
      return !object;
    case kClient:
      return !client;
  }
  return true;
}

AcRxObject* KvDbGraphicsContainer3::pseudoConstructor() { return new KvDbGraphicsContainer3; }

AcRxClass* KvDbGraphicsContainer3::desc() { return ModuleClassDesc(ModuleClass::KvDbGraphicsContainer3); }
// Before the class is registered (or after its deletion) the container still answers a class: the host
// entity's.
AcRxClass* KvDbGraphicsContainer3::isA() const {
  AcRxClass* own = desc();
  return own ? own : AcDbEntity::desc();
}

KvDbGraphicsContainer3::~KvDbGraphicsContainer3() = default;

void KvDbGraphicsContainer3::rxInit() {
  if (desc()) return;
  RegisterModuleClass(ModuleClass::KvDbGraphicsContainer3);
  acrxBuildClassHierarchy();
}

void KvDbGraphicsContainer3::rxUninit() { DeleteModuleClass(ModuleClass::KvDbGraphicsContainer3); }

int KvDbGraphicsContainer3::FindLast(std::uint32_t id) const {
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i)
    if (m_items[static_cast<std::size_t>(i)].id == id) return i;
  return -1;
}

// The items are moved out first: releasing a client may run its destructor, which asks the manager to
// remove its item from this very array.
void KvDbGraphicsContainer3::RemoveAllItems() {
  std::vector<KvGraphicsItem> items;
  items.swap(m_items);
}

Adesk::Boolean KvDbGraphicsContainer3::subWorldDraw(AcGiWorldDraw* draw) {
  const KVS_STANDARD standard = CurrentStandard();
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    if (it->kind == KvGraphicsItem::kGeometry) DrawList(draw, it->geometry, 0, standard);
    if (it->kind == KvGraphicsItem::kObject && it->object) DrawObject(draw, it->object, standard);
  }
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    if (it->kind != KvGraphicsItem::kClient || !it->client) continue;
    kvsGeomEntArray list;
    it->client->GetItemsGeometry(list);
    DrawList(draw, list, 0, standard);
  }
  return Adesk::kTrue;
}

Acad::ErrorStatus KvDbGraphicsContainer3::dwgOutFields(AcDbDwgFiler* filer) const {
  if (const Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeInt32(kFiledVersion);
  return filer->filerStatus();
}

Acad::ErrorStatus KvDbGraphicsContainer3::dwgInFields(AcDbDwgFiler* filer) {
  if (const Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return status;
  // The version is read first, so that a refused record leaves the items as they were.
  Adesk::Int32 version = 0;
  if (const Acad::ErrorStatus status = filer->readInt32(&version); status != Acad::eOk) return status;
  if (version > kFiledVersion) {
    filer->setFilerStatus(Acad::eRecordNotReadable);
    return Acad::eRecordNotReadable;
  }
  RemoveAllItems();
  return Acad::eOk;
}

Acad::ErrorStatus KvDbGraphicsContainer3::dxfOutFields(AcDbDxfFiler* filer) const {
  if (const Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer); status != Acad::eOk) return status;
  const AcRxClass* own = desc();
  const ACHAR* name = own ? own->dxfName() : nullptr;
  filer->writeString(AcDb::kDxfSubclass, name ? name : u"");
  return filer->filerStatus();
}

Acad::ErrorStatus KvDbGraphicsContainer3::dxfInFields(AcDbDxfFiler* /*filer*/) { return Acad::eRecordNotReadable; }

Acad::ErrorStatus KvDbGraphicsContainer3::getOsnapPoints(AcDb::OsnapMode, Adesk::IntPtr, const AcGePoint3d&,
                                                         const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray&,
                                                         AcGeIntArray&) const {
  return Acad::eNotApplicable;
}

Acad::ErrorStatus KvDbGraphicsContainer3::getGripPoints(AcGePoint3dArray&, AcDbIntArray&, AcDbIntArray&) const {
  return Acad::eNotApplicable;
}

Acad::ErrorStatus KvDbGraphicsContainer3::subGetTransformedCopy(const AcGeMatrix3d&,
                                                                AcDbEntity*& copy) const {
  copy = nullptr;
  return Acad::eNotApplicable;
}

Acad::ErrorStatus KvDbGraphicsContainer3::subGetGeomExtents(AcDbExtents&) const { return Acad::eNotApplicable; }

Acad::ErrorStatus KvDbGraphicsContainer3::subTransformBy(const AcGeMatrix3d&) { return Acad::eOk; }
