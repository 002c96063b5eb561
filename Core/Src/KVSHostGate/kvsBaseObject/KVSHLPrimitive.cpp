// The hidden-line primitive: registration, setters, filing and the host operations it refuses or ignores.
#include "kvsBaseObject/KVSHLPrimitive.h"

#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDbFiler.h>

#include <functional>

namespace {

// dwgInFields accepts this value alone. A change to the fields or their order in dwgOutFields
// needs a new number and a branch that still reads 1, or drawings already saved are refused.
constexpr Adesk::Int32 kRecordVersion = 1;
constexpr const ACHAR* kRecordClassName = u"KVSHLPrimitive";
// The default parameter that gives a new primitive's colour word, read under the standard.
constexpr std::int32_t kParamSymbolColor = 5;
constexpr std::int32_t kParamStandard = 0x8000;
// The re-link flag: a null host id clears the work id's link.
constexpr std::uint32_t kRelink = 1;

}  // namespace

AcRxObject* KVSHLPrimitive::pseudoConstructor() {
  return new KVSHLPrimitive;
}
AcRxClass* KVSHLPrimitive::desc() {
  return ModuleClassDesc(ModuleClass::KVSHLPrimitive);
}
AcRxClass* KVSHLPrimitive::isA() const {
  return desc();
}
AcRxClass* KVSHLPrimitive::rxInit() {
  return RegisterModuleEntityClass(ModuleClass::KVSHLPrimitive);
}

KVSHLPrimitive::KVSHLPrimitive() {
  // Every construction takes a new id, including the one pseudoConstructor makes for a record
  // about to be read; dwgInFields then replaces it with the filed id.
  m_id.Generate();
  if (gpKvDefParamManager)
    m_color = static_cast<DWORD>(gpKvDefParamManager->getDefParam(kParamSymbolColor, kParamStandard, nullptr));
}

// Like the other setters, this makes the write check before it assigns: the check also records
// undo, which has to see the old value.
void KVSHLPrimitive::setPosition(const AcGePoint3d& position) {
  assertWriteEnabled(true, true);
  m_position = position;
}
void KVSHLPrimitive::setDirection(const AcGeVector3d& direction) {
  assertWriteEnabled(true, true);
  m_direction = direction;
}
void KVSHLPrimitive::setKind(std::int32_t kind) {
  assertWriteEnabled(true, true);
  m_kind = kind;
}
void KVSHLPrimitive::setFlags(std::int32_t flags) {
  assertWriteEnabled(true, true);
  m_flags = flags;
}
void KVSHLPrimitive::setColor(DWORD color) {
  assertWriteEnabled(true, true);
  m_color = color;
}

Acad::ErrorStatus KVSHLPrimitive::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  AcDbEntity::dwgOutFields(filer);
  filer->writeInt32(kRecordVersion);
  filer->writePoint3d(m_position);
  filer->writeVector3d(m_direction);
  filer->writeInt32(m_kind);
  filer->writeInt32(m_flags);
  // The id goes out as raw GUID bytes followed by its index. The colour word is not in the record,
  // so dwgInFields leaves the one the primitive already holds.
  filer->writeBytes(&m_id.guid, sizeof(m_id.guid));
  filer->writeInt32(m_id.index);
  return filer->filerStatus();
}

Acad::ErrorStatus KVSHLPrimitive::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled(true, true);
  // A refused record leaves the primitive as it was.
  const std::function<void()> restore = kvsFilingSnapshot();
  // The snapshot may be an empty function, hence the test. It is taken before the base fields are
  // read, since those go straight into the object and a later refusal has to undo them.
  const auto refuse = [&]() {
    if (restore) restore();
    return Acad::eRecordNotReadable;
  };
  AcDbEntity::dwgInFields(filer);
  Adesk::Int32 version = 0;
  filer->readInt32(&version);
  // Tested before the version is judged, so that a failed read is not reported as an unreadable
  // version 0.
  if (filer->filerStatus() != Acad::eOk) return refuse();
  if (version != kRecordVersion) {
    if (gpKvContext) gpKvContext->ReportUnreadableRecord(kRecordClassName, version);
    return refuse();
  }
  // The fields go into locals and reach the members only once the filer's status is good, so a
  // record that breaks off halfway changes none of them.
  AcGePoint3d position;
  AcGeVector3d direction;
  Adesk::Int32 kind = 0, flags = 0;
  kvsWorkID id;
  filer->readPoint3d(&position);
  filer->readVector3d(&direction);
  filer->readInt32(&kind);
  filer->readInt32(&flags);
  filer->readBytes(&id.guid, sizeof(id.guid));
  filer->readInt32(&id.index);
  if (filer->filerStatus() != Acad::eOk) return refuse();
  m_position = position;
  m_direction = direction;
  m_kind = kind;
  m_flags = flags;
  m_id = id;
  // Runs after m_id has taken the filed id, so that this id, not the constructor's, is linked to
  // the host object.
  gIdsManager.updateLink(m_id, objectId(), kRelink);
  return Acad::eOk;
}

Acad::ErrorStatus KVSHLPrimitive::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  AcDbEntity::dxfOutFields(filer);
  const KvsStringW dxfName = ModuleClassDxfName(ModuleClassRowOf(ModuleClass::KVSHLPrimitive));
  filer->writeString(AcDb::kDxfSubclass, dxfName.GetString());
  return filer->filerStatus();
}

Acad::ErrorStatus KVSHLPrimitive::dxfInFields(AcDbDxfFiler* /*filer*/) {
  return Acad::eRecordNotReadable;
}

Acad::ErrorStatus KVSHLPrimitive::setColorIndex(Adesk::UInt16 /*index*/, bool /*doSubents*/) {
  assertWriteEnabled(true, true);
  return Acad::eNotApplicable;
}

Acad::ErrorStatus KVSHLPrimitive::setLineWeight(AcDb::LineWeight /*weight*/, bool /*doSubents*/) {
  assertWriteEnabled(true, true);
  return Acad::eNotApplicable;
}

Acad::ErrorStatus KVSHLPrimitive::getPlane(AcGePlane& /*plane*/, AcDb::Planarity& /*planarity*/) const {
  return Acad::eNotApplicable;
}

Adesk::Boolean KVSHLPrimitive::subWorldDraw(AcGiWorldDraw* /*draw*/) {
  assertReadEnabled();
  return Adesk::kFalse;
}

// The symbol's size depends on the viewport, so the extents take only its point.
Acad::ErrorStatus KVSHLPrimitive::subGetGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents.addPoint(m_position);
  return Acad::eOk;
}

Acad::ErrorStatus KVSHLPrimitive::subTransformBy(const AcGeMatrix3d& /*xform*/) {
  assertWriteEnabled(true, true);
  return Acad::eOk;
}

// The copy's transformBy ends in subTransformBy, which ignores the matrix. A primitive at (1, 2,
// 0) copied with a shift of (10, 0, 0) therefore gives a copy that is still at (1, 2, 0).
Acad::ErrorStatus KVSHLPrimitive::subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& entity) const {
  assertReadEnabled();
  entity = nullptr;
  auto* copy = new KVSHLPrimitive;
  if (!copy) return Acad::eOutOfMemory;
  // m_id is not copied: the constructor has given the copy its own, and a shared id would stand
  // for two host objects.
  copy->m_position = m_position;
  copy->m_direction = m_direction;
  copy->m_kind = m_kind;
  copy->m_flags = m_flags;
  copy->m_color = m_color;
  // A matrix the copy does not take leaves no copy.
  if (const Acad::ErrorStatus moved = copy->transformBy(xform); moved != Acad::eOk) {
    delete copy;
    return moved;
  }
  entity = copy;
  return Acad::eOk;
}
