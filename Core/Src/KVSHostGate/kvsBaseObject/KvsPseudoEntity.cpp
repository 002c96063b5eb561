// The pseudo-primitives' shared host overrides, instantiated for the seven host bases.
#include "kvsBaseObject/KvsPseudoEntity.h"

#include "EntCvt/CEntCvt.h"
#include "Managers/CHeldOpenObject.h"
#include "kvsBaseObject/LegacyRecordReaders.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include <IKvEntities.h>
#include <KVSGeometry.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsIds.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>

#include <type_traits>

namespace {

// What each class of the family is: its row, its name for the version report, the id the old-data
// reader makes its platform object with, and whether its record reads versions 0 and below.
template <class Base>
struct PseudoTraits;

// Each use specializes PseudoTraits for one host base. The primary template has no body, so a base
// without a row here fails to compile. CLASS serves both as the ModuleClass enumerator and, turned
// into a string, as the name in the version report, so the two cannot drift apart.
#define KVS_PSEUDO_TRAITS(BASE, CLASS, LEGACY_ID, READS_OLDER)                                   \
  template <>                                                                                    \
  struct PseudoTraits<BASE> {                                                                    \
    static constexpr ModuleClass row = ModuleClass::CLASS;                                       \
    static constexpr const WCHAR* name = u## #CLASS;                                             \
    static const IID& legacyId() { return LEGACY_ID; }                                           \
    static constexpr bool readsVersionZeroAndBelow = READS_OLDER;                                \
  };

// The last argument matters for versions 0 and below: a line record of version 0 is read, a spline
// record of version 0 is refused. Versions 1 and 2 are read by all seven.
KVS_PSEUDO_TRAITS(AcDbLine, kvsPseudoLine, IID_IKvLine, true)
KVS_PSEUDO_TRAITS(AcDbCircle, kvsPseudoCircle, IID_IKvCircle, true)
KVS_PSEUDO_TRAITS(AcDbArc, kvsPseudoArc, IID_IKvArc, true)
KVS_PSEUDO_TRAITS(AcDbPolyline, kvsPseudoPolyline, IID_IKvPolyline, true)
KVS_PSEUDO_TRAITS(AcDbEllipse, kvsPseudoEllipse, IID_IKvGeometry, true)
KVS_PSEUDO_TRAITS(AcDbSpline, kvsPseudoSpline, IID_IKvGeometry, false)
KVS_PSEUDO_TRAITS(AcDbHatch, kvsPseudoHatch, IID_IKvHatch, true)
#undef KVS_PSEUDO_TRAITS

// The polyline files its own fields (its vertices); the others file only the entity's.
template <class Base>
constexpr bool kFilesHostGeometry = std::is_same_v<Base, AcDbPolyline>;
// The hatch keeps the host's transformed copy, sub-entities and intersections.
template <class Base>
constexpr bool kIsHatch = std::is_same_v<Base, AcDbHatch>;

// Whether the host part of the class takes a platform item of the geometry type.
template <class Base>
bool TakesItem(const KvsEntityGeometry& item) {
  // Only the test for the given Base is compiled in. The polyline matches none and would reach the
  // final false, but dwgInFields does not fill its host part this way, since it files its own
  // vertices.
  const auto type = item.geometryType();
  if constexpr (std::is_same_v<Base, AcDbLine>) return type == KvsEntityGeometry::kLine;
  // Circles and arcs share one item type, so the type alone does not tell a full circle from an
  // arc.
  if constexpr (std::is_same_v<Base, AcDbCircle> || std::is_same_v<Base, AcDbArc>)
    return type == KvsEntityGeometry::kCircArc;
  if constexpr (std::is_same_v<Base, AcDbEllipse>) return type == KvsEntityGeometry::kEllipArc;
  if constexpr (std::is_same_v<Base, AcDbSpline>) return type == KvsEntityGeometry::kSpline;
  if constexpr (kIsHatch<Base>) return type == KvsEntityGeometry::kHatch && item.hatch().kind != 2;
  return false;
}

// The host part of a class that does not file it, read back empty, takes the platform object's first
// item: the host's grips, snaps and curve queries then answer the real geometry, and the sync of a later
// host edit does not copy an empty shape into the platform object. An item of another kind leaves it.
template <class Base>
void FillHostPartFromItem(Base& entity, IKvDbObject* platform) {
  // No platform object, no sink or an empty covering leaves the host part as it was read. When
  // there are several items, only the first counts.
  IKvEntity* sink = platform ? platform->m_pSink.p : nullptr;
  if (!sink || sink->covering().GetSize() < 1) return;
  const KvsEntityGeometry& item = sink->covering()[0];
  if (!TakesItem<Base>(item)) return;
  // This function returns nothing, so a failed conversion does not make dwgInFields refuse the
  // record.
  LOGERR2(CEntCvt::ConvertGeom(&entity, item, nullptr, entity.database()));
}

// With the current version 2, a 3 is refused for every class, 1 and 2 are accepted for every
// class, and 0 or a negative number depends on the class's row.
template <class Base>
bool ReadsVersion(Adesk::Int32 version) {
  if (version > kPseudoRecordVersion) return false;
  return PseudoTraits<Base>::readsVersionZeroAndBelow || version >= 1;
}

}  // namespace

template <class Base>
Adesk::Boolean KvsPseudoEntity<Base>::subWorldDraw(AcGiWorldDraw* draw) {
  assertReadEnabled();
  // Without an object id the host geometry is what gets drawn. Both paths answer true, which tells
  // the host that no drawing per viewport is needed.
  if (!inDatabase()) {
    Base::subWorldDraw(draw);
    return Adesk::kTrue;
  }
  // Has to come before worldDraw, which draws the platform object this call prepares.
  if constexpr (kIsHatch<Base>) PreparePseudoHatchItem(dbObject());
  CKVSEntity2::worldDraw(draw, this, true);
  return Adesk::kTrue;
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  Acad::ErrorStatus status;
  // The qualified AcDbEntity call skips the host base's own fields. dwgInFields makes the same
  // choice from the same constant; if the two differed, the version would be read from the wrong
  // place in the record.
  if constexpr (kFilesHostGeometry<Base>)
    status = Base::dwgOutFields(filer);
  else
    status = AcDbEntity::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeInt32(kPseudoRecordVersion);
  // A block the platform object fails to write is logged by the mix-in; the record stands as written.
  CKVSEntity2::dwgOutFields(filer, this);
  return filer->filerStatus();
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::dwgInFields(AcDbDwgFiler* filer) {
  using Traits = PseudoTraits<Base>;
  assertWriteEnabled(true, true);
  // A refused record leaves the host part as it was.
  const std::function<void()> restore = this->kvsFilingSnapshot();
  Acad::ErrorStatus status;
  if constexpr (kFilesHostGeometry<Base>)
    status = Base::dwgInFields(filer);
  else
    status = AcDbEntity::dwgInFields(filer);
  if (status != Acad::eOk) return status;

  Adesk::Int32 version = 0;
  // Starts as a failure, so an unreadable integer and a refused version both fall through to the
  // common refusal below without setting it.
  HRESULT read = E_FAIL;
  if (filer->readInt32(&version) == Acad::eOk && filer->filerStatus() == Acad::eOk) {
    if (!ReadsVersion<Base>(version)) {
      if (gpKvContext) gpKvContext->ReportUnreadableRecord(Traits::name, version);
    } else if (version == 1) {
      // Version 1 has its own layout and goes to the old-data reader, which is told by the class's
      // id what platform object to make.
      read = ReadLegacyPseudoEntity(filer, this, Traits::legacyId());
    } else {
      // Takes version 2 and, for the classes that read them, versions 0 and below as well: a
      // circle record of version 0 goes through the same block reader as a current one.
      read = CKVSEntity2::dwgInFields(filer);
    }
  }
  // Anything but S_OK refuses the record, other success codes included. The base fields are
  // already in the object by now, so the snapshot has to put them back.
  if (read != S_OK) {
    if (restore) restore();
    return Acad::eRecordNotReadable;
  }
  // Comes last because it needs the platform object that the block or the old record has just
  // supplied.
  if constexpr (!kFilesHostGeometry<Base>) FillHostPartFromItem<Base>(*this, dbObject());
  return filer->filerStatus();
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  Acad::ErrorStatus status;
  if constexpr (kFilesHostGeometry<Base>)
    status = Base::dxfOutFields(filer);
  else
    status = AcDbEntity::dxfOutFields(filer);
  if (status != Acad::eOk) return status;
  // Held in a local so that the buffer behind GetString outlives the write.
  const KvsStringW dxfName = ModuleClassDxfName(ModuleClassRowOf(PseudoTraits<Base>::row));
  filer->writeString(AcDb::kDxfSubclass, dxfName.GetString());
  return filer->filerStatus();
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::dxfInFields(AcDbDxfFiler* /*filer*/) {
  return Acad::eRecordNotReadable;
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::explode(AcDbVoidPtrArray& entitySet) const {
  // Only S_OK counts as exploded; any other code, even a success code, hands the same array to the
  // host base.
  if (CKVSEntity2::explode(entitySet, this) == S_OK) return Acad::eOk;
  return Base::explode(entitySet);
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subTransformBy(const AcGeMatrix3d& xform) {
  // Both shapes have to move together: in a drawing the platform object is what is drawn, while
  // the host geometry answers grips and snaps. Moving just one would put the grips away from the
  // picture.
  CKVSEntity2::transformBy(xform);
  return Base::subTransformBy(xform);
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subGetTransformedCopy(const AcGeMatrix3d& xform,
                                                              AcDbEntity*& entity) const {
  if constexpr (kIsHatch<Base>) {
    return Base::subGetTransformedCopy(xform, entity);
  } else {
    assertReadEnabled();
    // Cleared first, so that every failing path leaves the caller with null.
    entity = nullptr;
    // The clone's transformBy comes back to subTransformBy above, so its platform object and host
    // geometry are both transformed. Until it is handed over through entity, the clone belongs to
    // this function.
    auto* copy = dynamic_cast<AcDbEntity*>(this->clone());
    // No copy to hand back is a failure, not an empty success.
    if (!copy) return Acad::eOutOfMemory;
    // A matrix the copy does not take leaves no copy.
    if (const Acad::ErrorStatus moved = copy->transformBy(xform); moved != Acad::eOk) {
      delete copy;
      return moved;
    }
    entity = copy;
    return Acad::eOk;
  }
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subErase(bool erasing) {
  assertWriteEnabled(true, true);
  if (const Acad::ErrorStatus status = Base::subErase(erasing); status != Acad::eOk) return status;
  // A named local, so it lives until the erase in the return statement has finished; a temporary
  // would be gone before that call. The same holds in subHandOverTo.
  const CHeldOpenObject held(this);
  return CKVSEntity2::erase(erasing);
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subClose() {
  if (const Acad::ErrorStatus status = Base::subClose(); status != Acad::eOk) return status;
  // The true is the sync flag, which carries a host edit into the platform object. A host close
  // that failed returns earlier, so nothing is synced then.
  CKVSEntity2::close(this, true);
  return Acad::eOk;
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subHandOverTo(AcDbObject* newObject) {
  if (const Acad::ErrorStatus status = Base::subHandOverTo(newObject); status != Acad::eOk) return status;
  const CHeldOpenObject held(this);
  return CKVSEntity2::handOverTo(newObject);
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subGetSubentPathsAtGsMarker(
    AcDb::SubentType type, Adesk::GsMarker gsMark, const AcGePoint3d& pickPoint, const AcGeMatrix3d& viewXform,
    int& numPaths, AcDbFullSubentPath*& subentPaths, int numInserts, AcDbObjectId* entAndInsertStack) const {
  // For the curves the choice follows subWorldDraw: markers mean something only to the side that
  // drew them, the platform object with an object id and the host base without one. The marker and
  // sub-entity methods below use the same condition, so a path obtained from one can be passed to
  // another.
  if (kIsHatch<Base> || !inDatabase())
    return Base::subGetSubentPathsAtGsMarker(type, gsMark, pickPoint, viewXform, numPaths, subentPaths, numInserts,
                                             entAndInsertStack);
  return CKVSEntity2::getSubentPathsAtGsMarker(type, gsMark, pickPoint, viewXform, numPaths, subentPaths,
                                               numInserts, entAndInsertStack);
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subGetGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                                                    AcArray<Adesk::GsMarker>& gsMarkers) const {
  if (kIsHatch<Base> || !inDatabase()) return Base::subGetGsMarkersAtSubentPath(subPath, gsMarkers);
  return CKVSEntity2::getGsMarkersAtSubentPath(subPath, gsMarkers);
}

template <class Base>
AcDbEntity* KvsPseudoEntity<Base>::subSubentPtr(const AcDbFullSubentPath& id) const {
  if (kIsHatch<Base> || !inDatabase()) return Base::subSubentPtr(id);
  return CKVSEntity2::subentPtr(id);
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                                         AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                                         Adesk::GsMarker otherGsMarker) const {
  if (kIsHatch<Base> || !inDatabase())
    return Base::subIntersectWith(entity, intType, points, thisGsMarker, otherGsMarker);
  // The call goes through the mix-in's type so that its own intersectWith is chosen. The host
  // entity has a public method of that name, which would lead back into subIntersectWith.
  const CKVSEntity2* part = this;
  return part->intersectWith(this, entity, intType, nullptr, points, thisGsMarker, otherGsMarker);
}

template <class Base>
Acad::ErrorStatus KvsPseudoEntity<Base>::subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                                         const AcGePlane& projPlane, AcGePoint3dArray& points,
                                                         Adesk::GsMarker thisGsMarker,
                                                         Adesk::GsMarker otherGsMarker) const {
  if (kIsHatch<Base> || !inDatabase())
    return Base::subIntersectWith(entity, intType, projPlane, points, thisGsMarker, otherGsMarker);
  const CKVSEntity2* part = this;
  // Differs from the overload above only in the plane: there a null pointer says that nothing is
  // projected, here the caller's plane is passed by address.
  return part->intersectWith(this, entity, intType, &projPlane, points, thisGsMarker, otherGsMarker);
}

// The member bodies are visible only in this source, so these instantiations are what other
// sources link against. A further host base needs a line here as well as a traits row.
template class KvsPseudoEntity<AcDbLine>;
template class KvsPseudoEntity<AcDbCircle>;
template class KvsPseudoEntity<AcDbArc>;
template class KvsPseudoEntity<AcDbPolyline>;
template class KvsPseudoEntity<AcDbEllipse>;
template class KvsPseudoEntity<AcDbSpline>;
template class KvsPseudoEntity<AcDbHatch>;
