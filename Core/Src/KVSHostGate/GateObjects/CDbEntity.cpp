// CDbEntity: the common properties, highlight and explode over the host entity, and the composed stream
// and query.
#include <CDbEntity.h>

#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/KvExplode.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "KVSHostGate/KvGetEntityStyle.h"
#include "Managers/CKvsDbTransaction.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "Managers/OpenedObject.h"
#include "GateObjects/kvsDbNoGraphicObject.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <ikavrix.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbHyperlink.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

namespace {

// Handed back by getColor when the host entity cannot be opened. It is never cached, so the next
// call tries the host again.
constexpr DWORD kColourUnknown = 0xFC000000;
constexpr std::int32_t kLineWeightUnknown = -4;

// The bound host entity, opened; null when it is unbound or cannot be opened.
using OpenedEntity = OpenedObject<AcDbEntity>;

// The database of the bound entity (null: the working database).
AcDbDatabase* EntityDatabase(const KvsHostObjectId& id) {
  // The id is converted once to the host's own type, and an invalid one gives null here instead of
  // being asked for its database.
  const AcDbObjectId hostId = id;
  return hostId.isValid() ? hostId.database() : nullptr;
}

// The name of the linetype record of a code in a database; empty when there is none.
KvsStringW LinetypeNameOfCode(std::int32_t code, AcDbDatabase* database) {
  const AcDbObjectId linetypeId = CEntCvt::GetLinetypeId(code, database);
  AcDbObject* record = nullptr;
  // These exits come before a record is held, so they have nothing to close. Past this line the
  // record is open and must reach CloseObject.
  if (linetypeId.isNull() || OpenObject(record, linetypeId, AcDb::kForRead) != S_OK || !record) return KvsStringW();
  KvsStringW name;
  const ACHAR* text = nullptr;
  // The host's text pointer belongs to the record, so the name is copied into the result while the
  // record is still open.
  if (auto* symbol = AcDbSymbolTableRecord::cast(record); symbol && symbol->getName(text) == Acad::eOk && text)
    name = KvsStringW(text);
  CloseObject(record);
  return name;
}

// Marks a host object modified without undo so that it redraws; a non-graphic carrier passes this to the
// owner of the dictionary that holds it.
void MarkForRedraw(AcDbObject* object) {
  if (!kvsDbNoGraphicObject::cast(object)) {
    object->assertWriteEnabled(false, true);
    return;
  }
  // The carrier does not draw itself, so the mark climbs two steps: from the carrier to its
  // dictionary, then to that dictionary's owner. The dictionary is only read for its owner id and
  // is closed before the owner is opened for write. If either one cannot be opened, nothing is
  // marked.
  AcDbObject* dictionary = nullptr;
  if (OpenObject(dictionary, object->ownerId(), AcDb::kForRead) != S_OK || !dictionary) return;
  const AcDbObjectId ownerId = dictionary->ownerId();
  CloseObject(dictionary);
  AcDbObject* owner = nullptr;
  if (OpenObject(owner, ownerId, AcDb::kForWrite) != S_OK || !owner) return;
  owner->assertWriteEnabled(false, true);
  CloseObject(owner);
}

}  // namespace

// ---- Common properties ----

KvsStringW CDbEntity::getLayer() {
  KvsStringW name;
  // The cache is asked first because it also holds values waiting to be written to the host, which
  // must win over what the host still has. A failed open returns an empty name without caching it.
  if (m_propCache.getSProperty(kGEP_LayerName, name)) return name;
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  if (!entity) return KvsStringW();
  name = TakeHostString(entity->layer());
  m_propCache.setSProperty(kGEP_LayerName, name);
  return name;
}

// The cache stores signed integers, so the colour is cast on the way in and back on the way out
// with its bits unchanged. For example, 0xC3000007 is held as -1023410169 and returned as
// 0xC3000007.
DWORD CDbEntity::getColor() {
  std::int32_t colour = 0;
  if (m_propCache.getIProperty(kGEP_Color, colour)) return static_cast<DWORD>(colour);
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  if (!entity) return kColourUnknown;
  const DWORD value = CEntCvt::ColorFromAc(entity->color());
  m_propCache.setIProperty(kGEP_Color, static_cast<std::int32_t>(value));
  return value;
}

// Looks for a cached code, then a cached name, then the host entity. Only the code read from the
// host is stored, and 0 is returned when the entity cannot be opened.
std::int32_t CDbEntity::getLinetype() {
  std::int32_t code = 0;
  if (m_propCache.getIProperty(kGEP_LinetypeCode, code)) return code;
  // A name set through the base names the linetype; its code is not cached beside it (the cache holds
  // either the name or the code).
  KvsStringW name;
  if (m_propCache.getSProperty(kGEP_LinetypeName, name))
    return CEntCvt::GetLinetypeCode(CEntCvt::GetLinetypeIdByName(name.GetString(), EntityDatabase(m_acadId)));
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  if (!entity) return 0;
  code = CEntCvt::GetLinetypeCode(entity->linetypeId());
  m_propCache.setIProperty(kGEP_LinetypeCode, code);
  return code;
}

// Mirrors getLinetype with the order reversed: cached name, cached code, host. A name worked out
// from a cached code is not stored, so the cache keeps the code alone and the lookup runs on each
// call.
KvsStringW CDbEntity::getLinetypeName() {
  KvsStringW name;
  if (m_propCache.getSProperty(kGEP_LinetypeName, name)) return name;
  std::int32_t code = 0;
  if (m_propCache.getIProperty(kGEP_LinetypeCode, code)) return LinetypeNameOfCode(code, EntityDatabase(m_acadId));
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  if (!entity) return KvsStringW();
  name = TakeHostString(entity->linetype());
  m_propCache.setSProperty(kGEP_LinetypeName, name);
  return name;
}

double CDbEntity::getLinetypeScale() {
  double scale = 1.0;
  if (m_propCache.getRProperty(kGEP_LinetypeScale, scale)) return scale;
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  // The fallback 1.0 is returned without being cached, so an entity that becomes available later
  // still reports its real scale.
  if (!entity) return 1.0;
  scale = entity->linetypeScale();
  m_propCache.setRProperty(kGEP_LinetypeScale, scale);
  return scale;
}

std::int32_t CDbEntity::getLineWeight() {
  std::int32_t weight = 0;
  if (m_propCache.getIProperty(kGEP_LineWeight, weight)) return weight;
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  // As with the colour, the unknown value stays out of the cache. Storing it would hide the real
  // weight until the cache is emptied.
  if (!entity) return kLineWeightUnknown;
  weight = CEntCvt::LineWeightFromAc(entity->lineWeight());
  m_propCache.setIProperty(kGEP_LineWeight, weight);
  return weight;
}

HRESULT CDbEntity::getHyperlinks(KvsArray<KvHyperlink>& hyperlinks) {
  // With the flag set, m_hyperlinks is a list still to be written by writeHostProperties and must
  // not be overwritten from the host. Without it, the list is rebuilt on each call, and an entity
  // that cannot be opened gives an empty list and S_OK.
  if ((m_lStatus & KVS_DB_HYPERLINKS_SET) == 0) {
    m_hyperlinks.RemoveAll();
    OpenedEntity entity(m_acadId, AcDb::kForRead);
    auto* extension = entity ? AcDbEntityHyperlinkPE::cast(entity->queryX(AcDbEntityHyperlinkPE::desc())) : nullptr;
    AcDbHyperlinkCollection* collection = nullptr;
    if (extension && extension->getHyperlinkCollection(entity.get(), collection, false, true) == Acad::eOk &&
        collection) {
      for (int i = 0; i < collection->count(); ++i) {
        const AcDbHyperlink* link = collection->item(i);
        KvHyperlink entry;
        entry.m_name = KvsStringW(link->name());
        entry.m_description = KvsStringW(link->description());
        entry.m_subLocation = KvsStringW(link->subLocation());
        m_hyperlinks.Add(entry);
      }
    }
    // The caller owns the collection the host hands out, and its links go with it. Their texts
    // were copied into the entries above. When no collection was given, the pointer is null and
    // the delete does nothing.
    delete collection;
  }
  // The caller's array is replaced, not extended, so entries it held before the call are lost.
  hyperlinks.RemoveAll();
  hyperlinks.Append(m_hyperlinks);
  return S_OK;
}

double CDbEntity::getVisibility(const kvsWorkID*, std::int32_t, void*) {
  // A negative m_visibility means that no value is set here, and the host decides. So 0.5 is
  // returned as it is, while -1 gives 0.0 for an invisible host entity and 1.0 otherwise. An
  // entity that cannot be opened counts as visible.
  if (m_visibility >= 0) return m_visibility;
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  if (!entity) return 1.0;
  return entity->visibility() == AcDb::kInvisible ? 0.0 : 1.0;
}

// Both scale setters go through setProperty with the same property type and differ only in the
// name they pass.
HRESULT CDbEntity::setScale(double scale) { return setProperty(KvsStringW(u"Scale"), KVS_PROPERTY_REAL_SCALE, KVSVariant(scale)); }

HRESULT CDbEntity::setDimScale(double scale) {
  return setProperty(KvsStringW(u"DimScale"), KVS_PROPERTY_REAL_SCALE, KVSVariant(scale));
}

// ---- Highlight and explode ----

HRESULT CDbEntity::highlight(bool on, DWORD marker) {
  const bool highlighted = (m_lStatus & KVS_DB_HIGHLIGHTED) != 0;
  // Returns early when nothing would change. With marker 3 highlighted, a call with on and 3 stops
  // here, but on with 5 goes ahead. Switching off ignores the marker and stops only if nothing is
  // highlighted.
  if (on ? highlighted && marker == m_highlightMarker : !highlighted) return S_OK;
  {
    // This inner block ends the document lock, with the object already closed, before the base
    // call and the redraw below.
    const AcDbObjectId id = m_acadId;
    AcAxDocLock lock(id.isValid() ? id.database() : nullptr);
    AcDbObject* object = nullptr;
    if (!id.isNull() && OpenObject(object, id, AcDb::kForWrite) == S_OK && object) {
      AcDbEntity* entity = AcDbEntity::cast(object);
      // The host highlights ordinary entities itself. Module entities, 3D solids and objects that
      // are not entities are only marked as modified, so that they redraw.
      if (entity && !IsModuleEntity(object) && !AcDb3dSolid::cast(object)) {
        if (on)
          entity->highlight(kNullSubent, true);
        else
          entity->unhighlight(kNullSubent, true);
      } else {
        MarkForRedraw(object);
      }
      CloseObject(object);
    }
  }
  // The result is the base's alone: a host object that could not be opened does not make the call
  // fail, and the redraw still follows.
  const HRESULT hr = CDbEntityPrototype::highlight(on, marker);
  if (!m_acadId.isNull()) DrawEntityNow(m_acadId);
  if (gpKvTransManager) gpKvTransManager->UpdateDisplay();
  return hr;
}

HRESULT CDbEntity::explode(kvsGeomEntArray& pieces) {
  // The host entity is taken apart only when the base cannot deliver the pieces. Any result other
  // than S_OK, S_FALSE included, leads to this fallback.
  if (CDbEntityPrototype::explode(pieces) == S_OK) return S_OK;
  OpenedEntity entity(m_acadId, AcDb::kForRead);
  if (!entity) return E_FAIL;
  KvExplodedParts parts;
  // The module's usual switches: any entity, hatches, external references and polylines kept whole.
  const HRESULT hr =
      KvGetEntityGeometryList(entity.get(), parts.Array(), entity->database(), false, true, true, true);
  // The parts are walked from last to first, so parts A, B, C are added as C, B, A. A part whose
  // style cannot be read is left out without failing the call. Parts gathered before a failure are
  // still added, although E_FAIL is returned.
  for (int i = parts.Length() - 1; i >= 0; --i) {
    AcDbEntity* part = parts.At(i);
    KvsEntityGeometry geometry;
    if (SUCCEEDED(KvGetEntityStyle(geometry, part))) {
      geometry.setSProperty(kGEP_LayerName, TakeHostString(part->layer()));
      pieces.Add(geometry);
    }
  }
  return FAILED(hr) ? E_FAIL : S_OK;
}

// ---- Stream and query ----

HRESULT CDbEntity::write(IKvsStream* pStream) {
  // The entity part goes before the object part, and read must take them in the same order or it
  // would parse one as the other.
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
  // The entity side is asked first, so an interface that both bases offer comes from the same side
  // each time, as COM identity requires.
  const HRESULT hr = CDbEntityPrototype::QueryInterface(riid, ppv);
  if (SUCCEEDED(hr)) return hr;
  return CDbObject::QueryInterface(riid, ppv);
}
