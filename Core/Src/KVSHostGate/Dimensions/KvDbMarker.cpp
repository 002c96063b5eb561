// The dimension marker: construction, registration, attaching, creating and finding markers, the
// reactions to the followed object, filing and the entity overrides.
#include "Dimensions/KvDbMarker.h"

#include "Dimensions/DimensionHelpers.h"
#include "EntCvt/CEntCvt.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvxCtl/KvxCtlText.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbReactorList.h>
#include <Host/AcDbSymbolTables.h>

#include <tuple>

// While this is true, subErase stops after the base erase and the platform dimension keeps its
// marker text. It is a plain global, so code that sets it must reset it, or later erases would no
// longer clear the text.
bool gMarkerEraseFromDimension = false;

namespace {

// Object manager modes the marker tests: while 8 holds it neither follows erases nor clears the
// platform dimension's marker text; while bit 0x10 is set it is not repositioned.
constexpr DWORD kModeNoErase = 8;
constexpr DWORD kModeNoFollow = 0x10;
// dwgInFields refuses a record with a higher number than this. A version 1 record ends after the
// curve parameter; version 2 adds the scale, so a further field needs a new number and its own
// read condition.
constexpr Adesk::Int32 kRecordVersion = 2;
constexpr const char* kTraceSource = "AcDbMarker";

// Without an object manager the mode reads as 0, so the marker's erase reactions stay active.
DWORD ObjManagerMode() { return gpKvObjManager ? gpKvObjManager->GetMode() : 0; }

// Returns the class already registered, if there is one, so a repeated rxInit registers nothing
// twice. After a new registration the hierarchy has to be rebuilt before casts to the class work.
AcRxClass* Register() {
  if (AcRxClass* known = ModuleClassDesc(ModuleClass::KvDbMarker)) return known;
  AcRxClass* made = RegisterModuleClass(ModuleClass::KvDbMarker);
  acrxBuildClassHierarchy();
  return made;
}

}  // namespace

// ---- Construction and registration ------------------------------------------------------------------

AcRxObject* KvDbMarker::pseudoConstructor() { return new KvDbMarker; }
AcRxClass* KvDbMarker::desc() { return ModuleClassDesc(ModuleClass::KvDbMarker); }
AcRxClass* KvDbMarker::isA() const { return desc(); }
AcRxClass* KvDbMarker::rxInit() { return Register(); }

KvDbMarker::KvDbMarker() {
  (void)setAttachment(kTopCenter);
  // The drawing's TEXTSIZE, which the host gave; one it refuses (0 while unset) leaves the default height.
  (void)setTextHeight(GetSysVarReal(u"TEXTSIZE"));
  (void)setContents(kDefaultText);
}

// The conversion request is only stored here; the next dwgInFields converts the contents it has
// read and drops the flag.
KvDbMarker::KvDbMarker(bool convertOldSymbols) : KvDbMarker() {
  m_flags = kOnCurve | (convertOldSymbols ? kConvertOldSymbols : 0);
}

Acad::ErrorStatus KvDbMarker::setText(const ACHAR* contents) {
  assertWriteEnabled();
  return setContents(contents);
}

// ---- Attaching ------------------------------------------------------------------------------------------

Acad::ErrorStatus KvDbMarker::attachTo(AcDbObject* object) {
  // The marker must already be in the database, because the object stores the marker's id as its
  // persistent reactor.
  if (!object) return Acad::eNullEntityPointer;
  // The object already followed is left alone: no second registration, and no repositioning
  // either.
  if (object->objectId() == m_hostId) return Acad::eOk;
  assertWriteEnabled();
  AcDbObject* previous = nullptr;
  if (!m_hostId.isNull() && OpenObject(previous, m_hostId, AcDb::kForWrite) == S_OK) {
    // Cleared before the old host is touched, so a notice from it no longer matches in modified()
    // and cannot reposition the marker.
    m_hostId.setNull();
    previous->removePersistentReactor(objectId());
    CloseObject(previous);
  }
  object->addPersistentReactor(objectId());
  m_hostId = object->objectId();
  followHost(object);
  return Acad::eOk;
}

// Does the work of attachTo by id inside a transaction, which also closes both hosts. The same id
// is not skipped: the reactor is removed and added again and followHost runs, so attachToCurve can
// give a new parameter on the same curve.
Acad::ErrorStatus KvDbMarker::reattach(const AcDbObjectId& id) {
  assertWriteEnabled();
  AcDbTransactionManager* manager = CurrentTransactionManager();
  if (!manager || !manager->startTransaction()) return Acad::eNoTransactionStarted;
  AcDbObject* previous = nullptr;
  if (!m_hostId.isNull() && manager->getObject(previous, m_hostId, AcDb::kForWrite) == Acad::eOk)
    previous->removePersistentReactor(objectId());
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = manager->getObject(object, id, AcDb::kForWrite);
  if (status != Acad::eOk) {
    // The old host has been given up by now, so after a failed open the marker follows nothing
    // instead of naming an object that may no longer notify it.
    m_hostId.setNull();
    KvsStringW text;
    // Only the low 32 bits of the id are printed, to fit eight digits: 0x7FF612345678 appears as
    // 12345678.
    text.Format(u"Error %u while opening host object %08X", static_cast<unsigned>(status),
                static_cast<unsigned>(static_cast<std::uint64_t>(id.asOldId()) & 0xFFFFFFFFu));
    TraceToDebugMonitorW(text, KVS_CATEGORY_TRACE, KVS_COLOUR_WARNING, kTraceSource, __LINE__);
  } else {
    object->addPersistentReactor(objectId());
    m_hostId = id;
    followHost(object);
  }
  // Runs after a failed open too, so the removal of the old reactor is kept and the transaction
  // never stays open; the caller learns of the failure from the status.
  manager->endTransaction();
  return status;
}

Acad::ErrorStatus KvDbMarker::attachToDimension(const AcDbObjectId& id) {
  m_flags = 0;
  return reattach(id);
}

Acad::ErrorStatus KvDbMarker::attachToCurve(const AcDbObjectId& id, double parameter) {
  // Parameter and flag are in place before reattach, which calls followHost.
  m_curveParam = parameter;
  m_flags = kOnCurve;
  return reattach(id);
}

// ---- Creating and finding markers ---------------------------------------------------------------------

AcDbObjectId KvDbMarker::CreateMarker(AcDbObject* object, const KvsStringW& text, const AcGePoint3d& point) {
  if (!object) return {};
  const bool isDimension = AcDbDimension::cast(object) != nullptr;
  const AcDbCurve* curve = AcDbCurve::cast(object);
  // Only dimensions and curves can carry a marker. This is tested before anything is allocated, so
  // the early returns have nothing to release.
  if (!isDimension && !curve) return {};
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return {};

  auto* marker = new KvDbMarker;
  // The text style is best effort: if the current style cannot be found or set, the marker keeps
  // the one it was constructed with.
  if (gpKvStyleManager) {
    const KvsStringW styleName = gpKvStyleManager->CurrentTextStyle(false);
    AcDbObjectId styleId;
    if (SUCCEEDED(CEntCvt::GetTextStyleId(styleId, styleName, database, true))) {
      LOGERRIF(marker->setTextStyle(styleId) != Acad::eOk, E_FAIL);
    }
  }

  // Appended and left open for write, so that it can attach and take its text before it closes.
  const ACHAR* spaceName = IsPaperSpaceActive(database) ? u"*Paper_Space" : u"*Model_Space";
  AcDbObjectId markerId;
  AcDbBlockTable* table = nullptr;
  Acad::ErrorStatus status = database->getBlockTable(table, AcDb::kForRead);
  if (status == Acad::eOk) {
    AcDbBlockTableRecord* space = nullptr;
    status = table->getAt(spaceName, space, AcDb::kForWrite);
    if (status == Acad::eOk) {
      status = space->appendAcDbEntity(markerId, marker);
      space->close();
    }
    table->close();
  }
  // One status covers opening the table, opening the space and appending. On failure the database
  // has not taken the marker, so it is deleted here; after a successful append the database owns
  // it and it may only be closed.
  if (status != Acad::eOk) {
    delete marker;
    return {};
  }

  // The point matters only for a curve; a dimension's marker is attached without it.
  if (isDimension) {
    marker->attachTo(object);
  } else {
    AcGePoint3d onCurve;
    double parameter = 0.0;
    // The given point may lie off the curve, and a parameter exists only for points on it, so the
    // nearest point is found first. The curve is not extended: for a line from (0,0) to (10,0),
    // the point (14,3) gives (10,0) and parameter 10. If either step fails, parameter 0 is used.
    if (curve->getClosestPointTo(point, onCurve, false) == Acad::eOk &&
        curve->getParamAtPoint(onCurve, parameter) == Acad::eOk)
      marker->attachToCurve(object->objectId(), parameter);
    else
      marker->attachToCurve(object->objectId(), 0.0);
  }
  // The results of attaching and of setting the text are not checked, so the returned id says that
  // the marker is in the drawing, not that it follows the object.
  marker->setText(text);
  marker->close();
  return markerId;
}

// Searches the object's own reactor list and answers the first marker that names the object as its
// host, or a null id.
AcDbObjectId KvDbMarker::FindMarker(const AcDbObject* object) {
  if (!object) return {};
  const AcDbVoidPtrArray list = acdbReactorList(object);
  for (int i = 0; i < list.length(); ++i) {
    // Only persistent reactors stand for an object id; transient ones are plain pointers and must
    // not be asked for one.
    if (!acdbIsPersistentReactor(list[i])) continue;
    const AcDbObjectId id = acdbPersistentReactorObjectId(list[i]);
    AcDbObject* reactor = nullptr;
    if (OpenObject(reactor, id, AcDb::kForRead) != S_OK || !reactor) continue;
    const KvDbMarker* marker = KvDbMarker::cast(reactor);
    // The marker's own host id is compared as well, so a marker that is listed here but follows
    // another object is not taken. The answer is stored before the close, after which the marker
    // pointer must not be used.
    const bool follows = marker && marker->hostId() == object->objectId();
    CloseObject(reactor);
    if (follows) return id;
  }
  return {};
}

// ---- Reactions ------------------------------------------------------------------------------------------

void KvDbMarker::modified(const AcDbObject* dbObj) {
  if (!dbObj || dbObj->objectId() != m_hostId) return;
  Adesk::Boolean wasWritable = false;
  // A notified marker is not open for write, so it is upgraded for the change. The work depends on
  // isWriteEnabled, since the marker may be writable even if the upgrade fails; the downgrade runs
  // only after a successful upgrade, which keeps the two paired.
  const Acad::ErrorStatus upgraded = upgradeFromNotify(wasWritable);
  if (isWriteEnabled()) followHost(dbObj);
  if (upgraded == Acad::eOk) downgradeToNotify(wasWritable);
}

void KvDbMarker::erased(const AcDbObject* dbObj, Adesk::Boolean erasing) {
  if (!dbObj || dbObj->objectId() != m_hostId || ObjManagerMode() == kModeNoErase) return;
  Adesk::Boolean wasWritable = false;
  const Acad::ErrorStatus upgraded = upgradeFromNotify(wasWritable);
  // The argument is passed on, so a host that is unerased brings its marker back. Erasing goes
  // through subErase, with its effect on the platform dimension.
  if (isWriteEnabled()) erase(erasing);
  if (upgraded == Acad::eOk) downgradeToNotify(wasWritable);
}

Acad::ErrorStatus KvDbMarker::subErase(bool erasing) {
  // The base erase comes first, because the platform text may be cleared only once the erase has
  // succeeded. An unerase returns below without restoring that text.
  const Acad::ErrorStatus status = AcDbMText::subErase(erasing);
  if (gMarkerEraseFromDimension || status != Acad::eOk || !erasing || ObjManagerMode() == kModeNoErase)
    return status;
  // Erased by the user: the platform dimension it belongs to loses its marker text.
  kvsWorkID workId;
  if (m_hostId.isNull() || !gIdsManager.LookupByAcadId(m_hostId, workId, false) || !gpKvObjManager) return status;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(workId, &object) != S_OK || !object) return status;
  void* part = nullptr;
  // A host whose platform object is no dimension, such as a curve, has no marker text and is
  // passed over. The query adds a reference of its own, so part and object are each released.
  if (SUCCEEDED(object->QueryInterface(IID_IKvDimension, &part)) && part) {
    auto* dimension = static_cast<IKvDimension*>(part);
    dimension->setMarkerText(KvsStringW());
    dimension->Release();
  }
  object->Release();
  return status;
}

Acad::ErrorStatus KvDbMarker::subClose() {
  const Acad::ErrorStatus status = AcDbMText::subClose();
  if (status != Acad::eOk || !isModified() || !isWriteEnabled()) return status;
  const auto current = static_cast<Adesk::UInt32>(attachment());
  // Only a changed attachment point calls for repositioning; other edits close without opening the
  // host.
  if (current == m_lastAttachment) return status;
  // Recorded before the host is opened, so one change is handled once, even if the host cannot be
  // opened or the marker is closed again meanwhile.
  m_lastAttachment = current;
  AcDbObject* host = nullptr;
  if (!m_hostId.isNull() && OpenObject(host, m_hostId, AcDb::kForRead) == S_OK && host) {
    followHost(host);
    CloseObject(host);
  }
  return status;
}

// ---- Entity overrides -----------------------------------------------------------------------------------

Adesk::Boolean KvDbMarker::subWorldDraw(AcGiWorldDraw* draw) {
  assertReadEnabled();
  AcDbObject::subWorldDraw(draw);
  return true;
}

// The next three answer the entity's status: a marker without lines has no extents and no snap
// points, and explodes into nothing, which a caller must not take for a successful explode.
Acad::ErrorStatus KvDbMarker::subGetGeomExtents(AcDbExtents& extents) const {
  return AcDbEntity::subGetGeomExtents(extents);
}

Acad::ErrorStatus KvDbMarker::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark,
                                             const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                             const AcGeMatrix3d& viewXform, AcGePoint3dArray& snapPoints,
                                             AcGeIntArray& geomIds) const {
  return AcDbEntity::getOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
}

Acad::ErrorStatus KvDbMarker::explode(AcDbVoidPtrArray& entitySet) const { return AcDbEntity::explode(entitySet); }

Acad::ErrorStatus KvDbMarker::subTransformBy(const AcGeMatrix3d& xform) {
  const Acad::ErrorStatus status = AcDbEntity::subTransformBy(xform);
  if (status != Acad::eOk) return status;
  AcDbObject* host = nullptr;
  if (!m_hostId.isNull() && OpenObject(host, m_hostId, AcDb::kForRead) == S_OK && host) {
    followHost(host);
    CloseObject(host);
  }
  return Acad::eOk;
}

// A copy that keeps the text and everything filed, follows nothing (no host id, so its own transform
// does not pull it back under this marker's host) and is moved by the matrix.
Acad::ErrorStatus KvDbMarker::subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const {
  assertReadEnabled();
  // The copy stays null on every failing return. On success the caller owns it, as it is in no
  // database.
  copy = nullptr;
  AcRxObject* made = clone();
  auto* marker = KvDbMarker::cast(made);
  if (!marker) {
    delete made;
    return Acad::eNotApplicable;
  }
  marker->m_hostId.setNull();
  if (const Acad::ErrorStatus status = marker->transformBy(xform); status != Acad::eOk) {
    delete marker;
    return status;
  }
  copy = marker;
  return Acad::eOk;
}

Acad::ErrorStatus KvDbMarker::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  AcDbObject* host = nullptr;
  if (!m_hostId.isNull() && OpenObject(host, m_hostId, AcDb::kForRead) == S_OK && host) {
    CloseObject(host);  // a following marker is placed by its host, not by a grip
    return Acad::eOk;
  }
  gripPoints.append(location());
  return Acad::eOk;
}

Acad::ErrorStatus KvDbMarker::subMoveGripPointsAt(const AcDbIntArray&, const AcGeVector3d& offset) {
  assertWriteEnabled();
  AcGeVector3d axis = normal();
  axis.normalize();
  // Removes the part of the offset along the normal, so a drag keeps the marker in its plane: with
  // normal (0,0,1) the offset (3,4,5) becomes (3,4,0).
  const AcGeVector3d inPlane = offset - axis * offset.dotProduct(axis);
  AcDbTransactionManager* manager = CurrentTransactionManager();
  if (manager && manager->startTransaction()) {
    AcDbObject* host = nullptr;
    const AcDbCurve* curve = nullptr;
    if (!m_hostId.isNull() && manager->getObject(host, m_hostId, AcDb::kForRead) == Acad::eOk)
      curve = AcDbCurve::cast(host);
    AcGePoint3d onCurve;
    double parameter = 0.0;
    // On a curve the drag changes the parameter, not the location: the dragged point is projected
    // onto the curve and followHost places the marker from there. This happens before the
    // transaction ends, since the curve pointer belongs to it.
    if (curve && curve->getClosestPointTo(location() + inPlane, onCurve, false) == Acad::eOk &&
        curve->getParamAtPoint(onCurve, parameter) == Acad::eOk) {
      m_curveParam = parameter;
      followHost(curve);
      manager->endTransaction();
      return Acad::eOk;
    }
    manager->endTransaction();
  }
  // Reached without a transaction, without a curve as host, or when the projection fails; the
  // marker is then simply moved within its plane.
  return setLocation(location() + inPlane);
}

// ---- Filing ---------------------------------------------------------------------------------------------

Acad::ErrorStatus KvDbMarker::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  // The version leads the marker's own fields, so that a reader can refuse a newer record before
  // it interprets the rest.
  filer->writeInt32(kRecordVersion);
  filer->writeInt32(static_cast<Adesk::Int32>(m_flags));
  filer->writeHardPointerId(m_hostId);
  filer->writeDouble(m_curveParam);
  filer->writeDouble(m_scale);
  return filer->filerStatus();
}

Acad::ErrorStatus KvDbMarker::dwgInFields(AcDbDwgFiler* filer) {
  // Kept because the filed flags overwrite m_flags below, and the conversion request comes from
  // the constructor, not from the record.
  const Adesk::UInt32 flagsBefore = m_flags;
  // Taken before the base class reads, so a later failure can put back the state from before the
  // whole read.
  const std::function<void()> restore = kvsFilingSnapshot();
  if (const Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return status;
  Adesk::Int32 version = kRecordVersion;
  filer->readInt32(&version);
  // The filer's status is tested first, since the version means nothing after a failed read.
  if (filer->filerStatus() == Acad::eOk && version > kRecordVersion) {
    if (gpKvContext) gpKvContext->ReportUnreadableRecord(u"AcDbMarker", version);
    restore();
    return Acad::eRecordNotReadable;
  }
  Adesk::Int32 flags = 0;
  AcDbObjectId hostId;
  // The fields are read into locals and reach the members only when the filer reports no error.
  // The scale starts from the present value, which a version 1 record therefore keeps.
  double parameter = 0.0, scale = m_scale;
  filer->readInt32(&flags);
  filer->readSoftPointerId(&hostId);
  filer->readDouble(&parameter);
  if (version > 1) filer->readDouble(&scale);
  if (const Acad::ErrorStatus status = filer->filerStatus(); status != Acad::eOk) {
    restore();
    return status;
  }
  m_flags = static_cast<Adesk::UInt32>(flags);
  m_hostId = hostId;
  m_curveParam = parameter;
  m_scale = scale;
  if (flagsBefore & kConvertOldSymbols) {
    m_flags &= ~kConvertOldSymbols;
    KvsStringW contents(kvsContents());
    ConvertOldSpecSymbols(contents);
    if (const Acad::ErrorStatus status = setContents(contents); status != Acad::eOk) {
      restore();
      return status;
    }
  }
  // The attachment just read becomes the reference value, so the next subClose does not mistake it
  // for a change.
  m_lastAttachment = static_cast<Adesk::UInt32>(attachment());
  return filer->filerStatus();
}

Acad::ErrorStatus KvDbMarker::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer); status != Acad::eOk) return status;
  const AcRxClass* aClass = desc();
  filer->writeString(AcDb::kDxfSubclass, aClass && aClass->dxfName() ? aClass->dxfName() : u"");
  return filer->filerStatus();
}

// Reading from DXF is refused outright; the marker's state is not touched.
Acad::ErrorStatus KvDbMarker::dxfInFields(AcDbDxfFiler*) { return Acad::eRecordNotReadable; }

// Adds the marker's own fields to the base snapshot. A new field must go into both the tuple and
// the tie, at the same position.
std::function<void()> KvDbMarker::kvsEntitySnapshot() {
  std::function<void()> base = AcDbMText::kvsEntitySnapshot();
  const auto saved = std::make_tuple(m_hostId, m_flags, m_curveParam, m_scale, m_lastAttachment);
  // The function holds a plain pointer to this marker, so it may run only while the marker exists.
  return [this, base, saved] {
    if (base) base();
    std::tie(m_hostId, m_flags, m_curveParam, m_scale, m_lastAttachment) = saved;
  };
}
