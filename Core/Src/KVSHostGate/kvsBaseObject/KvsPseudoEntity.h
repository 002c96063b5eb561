// KvsPseudoEntity<Base>: a genuine host curve or hatch (Base) that also carries one platform object. The
// host answers its geometry, grips, snaps and property edits; drawing, filing, erase, close, hand-over,
// explode and transform reach the platform object through the CKVSEntity2 part.
//
// Implementation notes: the member bodies live in KvsPseudoEntity.cpp, instantiated there for the seven
// host bases. The host geometry is a working copy that only the polyline files; closing with the sync
// flag takes a host edit into the platform object. The mix-in's linetype scale stays 1.0: the entity's
// own scale is not passed on.
#pragma once

#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcDb.h>

// The DWG record's version the family writes.
inline constexpr Adesk::Int32 kPseudoRecordVersion = 2;

template <class Base>
class KvsPseudoEntity : public Base, public CKVSEntity2 {
 public:
  KVS_ENTITY2_HOST_NAMES(Base)
  // The host base's constructors, geometry passed on unchanged.
  using Base::Base;
  KvsPseudoEntity() = default;

  // ---- The mix-in's answers: the host object's ids and access checks ----
  AcDbObjectId objectId(AcDbObjectId& id) const override { return id = Base::objectId(); }
  AcDbObjectId ownerId(AcDbObjectId& id) const override { return id = Base::ownerId(); }
  void assertReadEnabled() const override { Base::assertReadEnabled(); }
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true) override {
    Base::assertWriteEnabled(autoUndo, recordModified);
  }

  // ---- Filing ----
  // The base fields (the polyline's own, vertices included; the entity's for the others), the version
  // and the platform-object block; the filer's status.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  // Reads what dwgOutFields wrote, or an old record (version 1) through the old-data reader. A version
  // the class does not read is reported to the platform context and answers eRecordNotReadable (301),
  // as does a failing block or old record.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // The base groups, then group 100 with the class's DXF name. The platform object is not written.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  // Refused: eRecordNotReadable (301), nothing read.
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // The platform object's explode; on its failure the host base's own.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

 protected:
  // Without an object id the host base draws itself; otherwise the platform object is drawn. True.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  // The platform object, then the host geometry; the host's status.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // A transformed clone (the hatch: the host's own copy).
  Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& entity) const override;
  // The host step first; the mix-in's step only when it succeeds.
  Acad::ErrorStatus subErase(bool erasing) override;
  Acad::ErrorStatus subClose() override;
  Acad::ErrorStatus subHandOverTo(AcDbObject* newObject) override;
  // Without an object id (and always for the hatch) the host's answers; otherwise the mix-in's.
  Acad::ErrorStatus subGetSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker gsMark,
                                                const AcGePoint3d& pickPoint, const AcGeMatrix3d& viewXform,
                                                int& numPaths, AcDbFullSubentPath*& subentPaths, int numInserts,
                                                AcDbObjectId* entAndInsertStack) const override;
  Acad::ErrorStatus subGetGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                                AcArray<Adesk::GsMarker>& gsMarkers) const override;
  AcDbEntity* subSubentPtr(const AcDbFullSubentPath& id) const override;
  Acad::ErrorStatus subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType, AcGePoint3dArray& points,
                                     Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const override;
  Acad::ErrorStatus subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType, const AcGePlane& projPlane,
                                     AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                     Adesk::GsMarker otherGsMarker) const override;

 private:
  bool inDatabase() const { return !Base::objectId().isNull(); }
};
