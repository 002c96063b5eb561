// The geometry item: copying, the null item, the point payload and the extended properties.
#include <KvTyp/KvTypValues.h>

#include "values/KvTypValuesData.h"

using kvs::standin::KvGeomPayload;
using kvs::standin::KvGeomProperty;
using kvs::standin::KvGeomPropertySet;

namespace {

// Manages a geometry item that owns two optional heap blocks, a payload for the shape and a set of
// numbered properties. Both pointers may be null, and the code treats that as nothing stored.
// Copies duplicate the blocks, so each item deletes its own. Property reads go through
// FindProperty and writes through PropertyEntry, which creates the set on first use.
KvGeomProperty* FindProperty(KvGeomPropertySet* set, std::int32_t id) {
  if (!set) return nullptr;
  for (int i = 0; i < set->items.GetSize(); ++i)
    if (set->items[i].id == id) return &set->items[i];
  return nullptr;
}

}  // namespace

KvsEntityGeometry::KvsEntityGeometry(const KvGePoint3d& point) { setPoint(point); }

KvsEntityGeometry::KvsEntityGeometry(const KvsEntityGeometry& other) { *this = other; }

KvsEntityGeometry::~KvsEntityGeometry() { setNull(); }

KvsEntityGeometry& KvsEntityGeometry::operator=(const KvsEntityGeometry& other) {
  // Without this check setNull would destroy the source before it is copied.
  if (&other == this) return *this;
  setNull();
  if (other.m_pPayload) m_pPayload = new KvGeomPayload(*other.m_pPayload);
  if (other.m_pProperties) m_pProperties = new KvGeomPropertySet(*other.m_pProperties);
  m_kind = other.m_kind;
  m_color = other.m_color;
  m_linetype = other.m_linetype;
  m_lineweight = other.m_lineweight;
  return *this;
}

// Also serves as the destructor's cleanup, so the pointers are nulled after each delete and a
// second call does no harm.
void KvsEntityGeometry::setNull() {
  delete m_pPayload;
  m_pPayload = nullptr;
  removeAllProperties();
  m_kind = kNull;
  m_color = KVS_COLOR_UNSET;
  m_linetype = 0;
  m_lineweight = KVS_LINEWEIGHT_UNSET;
}

KvGePoint3d KvsEntityGeometry::point() const {
  if (m_kind != kPoint || !m_pPayload) return KvGePoint3d();
  return m_pPayload->point;
}

void KvsEntityGeometry::setPoint(const KvGePoint3d& point) {
  // An existing payload is reused and then overwritten with a default one, so nothing of the
  // earlier shape remains. Colour, linetype, lineweight and properties are kept.
  if (!m_pPayload) m_pPayload = new KvGeomPayload;
  *m_pPayload = KvGeomPayload();
  m_pPayload->point = point;
  m_kind = kPoint;
}

bool KvsEntityGeometry::hasProperty(std::int32_t id) const { return FindProperty(m_pProperties, id) != nullptr; }

// An entry has separate integer, real and text fields and no record of which was set. The getters
// succeed as soon as the id exists: after only setIProperty(7, 3), getRProperty(7) also returns
// true, with the real field as it was created.
bool KvsEntityGeometry::getIProperty(std::int32_t id, std::int32_t& value) const {
  const KvGeomProperty* property = FindProperty(m_pProperties, id);
  if (!property) return false;
  value = property->integer;
  return true;
}

bool KvsEntityGeometry::getRProperty(std::int32_t id, double& value) const {
  const KvGeomProperty* property = FindProperty(m_pProperties, id);
  if (!property) return false;
  value = property->real;
  return true;
}

bool KvsEntityGeometry::getSProperty(std::int32_t id, KvsStringW& value) const {
  const KvGeomProperty* property = FindProperty(m_pProperties, id);
  if (!property) return false;
  value = property->text;
  return true;
}

// The entry of a property, added when missing.
static KvGeomProperty& PropertyEntry(KvGeomPropertySet*& set, std::int32_t id) {
  // Looking first keeps ids unique, so setting an integer and a text under one id fills two fields
  // of the same entry.
  if (KvGeomProperty* property = FindProperty(set, id)) return *property;
  if (!set) set = new KvGeomPropertySet;
  KvGeomProperty fresh;
  fresh.id = id;
  // The reference points into the array and is meant for immediate use; a later Add or RemoveAt
  // can invalidate it.
  return set->items[set->items.Add(fresh)];
}

void KvsEntityGeometry::setIProperty(std::int32_t id, std::int32_t value) { PropertyEntry(m_pProperties, id).integer = value; }

void KvsEntityGeometry::setRProperty(std::int32_t id, double value) { PropertyEntry(m_pProperties, id).real = value; }

void KvsEntityGeometry::setSProperty(std::int32_t id, const KvsStringW& value) {
  PropertyEntry(m_pProperties, id).text = value;
}

void KvsEntityGeometry::removeProperty(std::int32_t id) {
  if (!m_pProperties) return;
  for (int i = 0; i < m_pProperties->items.GetSize(); ++i) {
    if (m_pProperties->items[i].id != id) continue;
    m_pProperties->items.RemoveAt(i);
    // Stopping at the first match is enough because PropertyEntry adds no id twice. It also avoids
    // going on with indexes that RemoveAt has shifted.
    return;
  }
}

void KvsEntityGeometry::removeAllProperties() {
  delete m_pProperties;
  m_pProperties = nullptr;
}
