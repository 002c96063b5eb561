// The arc-length dimension's filing, grips, snap points, extents and transform. Its geometry and style
// are the host part's, which the entity level files and moves; the class adds a version marker.
#include "Dimensions/KvArcDimension.h"

#include "kvsBaseObject/ModuleClasses.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDbFiler.h>

#include <cstdint>
#include <functional>

namespace {

// Used only in the report about a refused DWG record; the DXF subclass name comes from the module
// class table instead.
constexpr const ACHAR* kRecordName = u"AcDbArcDim";

}  // namespace

// Writes the base fields, then the marker, then one integer. dwgInFields reads them in this same
// order, so a change here needs the matching change there.
Acad::ErrorStatus KvArcDimension::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  AcDbEntity::dwgOutFields(filer);
  // The reader turns true into version 1, the only version it accepts.
  filer->writeBool(true);
  // The reader discards this value but still reads it, so it has to stay for the two sides to keep
  // step.
  filer->writeInt32(0);
  return filer->filerStatus();
}

Acad::ErrorStatus KvArcDimension::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  // A refused record leaves the dimension as it was.
  const std::function<void()> restore = kvsFilingSnapshot();
  // Each error return below goes through here, so the snapshot is put back before the status is
  // answered. An empty std::function would throw when called, hence the test.
  const auto refuse = [&](Acad::ErrorStatus status) {
    if (restore) restore();
    return status;
  };
  if (const Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return refuse(status);
  bool marker = false;
  std::int32_t version = 0;
  // A false marker and a failed read both leave version 0, which is refused below.
  if (filer->readBool(&marker) == Acad::eOk) version = marker ? 1 : 0;
  if (version != 1) {
    if (gpKvContext) gpKvContext->ReportUnreadableRecord(kRecordName, version);
    return refuse(Acad::eRecordNotReadable);
  }
  Adesk::Int32 ignored = 0;
  // The read's own result is not looked at; a failure shows in the filer status tested next.
  filer->readInt32(&ignored);
  if (filer->filerStatus() != Acad::eOk) return refuse(filer->filerStatus());
  return Acad::eOk;
}

// Adds only the subclass name after the base's groups; no values of its own follow it.
Acad::ErrorStatus KvArcDimension::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer); status != Acad::eOk) return status;
  const KvsStringW dxfName = ModuleClassDxfName(ModuleClassRowOf(ModuleClass::KvArcDimension));
  filer->writeString(AcDb::kDxfSubclass, dxfName.GetString());
  return filer->filerStatus();
}

// DXF input is refused before anything is read, so the dimension keeps its state.
Acad::ErrorStatus KvArcDimension::dxfInFields(AcDbDxfFiler* /*filer*/) {
  return Acad::eRecordNotReadable;
}

// The order of these points is a contract with subMoveGripPointsAt, which knows a grip only by its
// index here: 0 centre, 1 and 2 the extension line points, 3 text, 4 arc point.
Acad::ErrorStatus KvArcDimension::subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& /*osnapModes*/,
                                                   AcDbIntArray& /*geomIds*/) const {
  assertReadEnabled();
  gripPoints.append(centerPoint());
  gripPoints.append(xLine1Point());
  gripPoints.append(xLine2Point());
  gripPoints.append(textPosition());
  gripPoints.append(arcPoint());
  return Acad::eOk;
}

// Only the first index is acted on. Index 3, for example, moves the text position by the offset;
// an index outside 0 to 4 moves nothing and still answers eOk.
Acad::ErrorStatus KvArcDimension::subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  if (indices.length() == 0) return Acad::eOk;
  // A moved point the host refuses is answered, the point kept.
  switch (indices[0]) {
    case 0: return setCenterPoint(centerPoint() + offset);
    case 1: return setXLine1Point(xLine1Point() + offset);
    case 2: return setXLine2Point(xLine2Point() + offset);
    case 3: return setTextPosition(textPosition() + offset);
    case 4: return setArcPoint(arcPoint() + offset);
    default: return Acad::eOk;
  }
}

// The snap points are those the base finds; its status is not passed on.
Acad::ErrorStatus KvArcDimension::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark,
                                                 const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                                 const AcGeMatrix3d& viewXform, AcGePoint3dArray& snapPoints,
                                                 AcGeIntArray& geomIds) const {
  AcDbEntity::getOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
  return Acad::eOk;
}

Acad::ErrorStatus KvArcDimension::subGetGeomExtents(AcDbExtents& extents) const {
  AcDbEntity::subGetGeomExtents(extents);
  return Acad::eOk;
}

Acad::ErrorStatus KvArcDimension::subTransformBy(const AcGeMatrix3d& xform) {
  return AcDbEntity::subTransformBy(xform);
}
