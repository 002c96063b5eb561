// The paper-space viewport entity and the view record: sizes, centres and their filing.
#include <Host/AcDbViewport.h>

#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>

#include "db/ObjectAccess.h"
#include "entities/EntitySupport.h"
#include "entities/TransformSupport.h"
#include "rx/HostClass.h"

#include <algorithm>
#include <set>

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbViewport, AcDbEntity, u"VIEWPORT")
KVS_HOST_DEFINE_CLASS(AcDbViewTableRecord, AcDbSymbolTableRecord, u"VIEW")

namespace {

bool Finite2d(const AcGePoint2d& p) { return Finite(p.x) && Finite(p.y); }

}  // namespace

Acad::ErrorStatus AcDbViewport::setWidth(double width) {
  return SetIfValid(*this, PositiveLength(width), m_data.width, width);
}

Acad::ErrorStatus AcDbViewport::setHeight(double height) {
  return SetIfValid(*this, PositiveLength(height), m_data.height, height);
}

Acad::ErrorStatus AcDbViewport::setCenterPoint(const AcGePoint3d& center) {
  return SetIfValid(*this, Finite(center), m_data.center, center);
}

Acad::ErrorStatus AcDbViewport::setViewCenter(const AcGePoint2d& center) {
  return SetIfValid(*this, Finite2d(center), m_data.viewCenter, center);
}

Acad::ErrorStatus AcDbViewport::setViewHeight(double height) {
  return SetIfValid(*this, PositiveLength(height), m_data.viewHeight, height);
}

Acad::ErrorStatus AcDbViewport::setCustomScale(double scale) {
  const double viewHeight = m_data.height / scale;
  if (!PositiveLength(scale) || !PositiveLength(viewHeight)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.viewHeight = viewHeight;
  m_data.standardScale = kCustomScale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbViewport::setStandardScale(StandardScaleType scale) {
  return SetIfValid(*this, scale >= kScaleToFit && scale <= 127, m_data.standardScale, scale);
}

Acad::ErrorStatus AcDbViewport::setShadePlot(ShadePlotType type) {
  return SetIfValid(*this, type >= kAsDisplayed && type <= 15, m_data.shadePlot, type);
}

void AcDbViewport::setLocked() { SetIfValid(*this, true, m_data.locked, true); }

void AcDbViewport::setUnlocked() { SetIfValid(*this, true, m_data.locked, false); }

void AcDbViewport::setBackClipOn() { SetIfValid(*this, true, m_data.backClip, true); }

void AcDbViewport::setBackClipOff() { SetIfValid(*this, true, m_data.backClip, false); }

void AcDbViewport::setFrontClipOn() { SetIfValid(*this, true, m_data.frontClip, true); }

void AcDbViewport::setFrontClipOff() { SetIfValid(*this, true, m_data.frontClip, false); }

void AcDbViewport::setFrontClipAtEyeOn() { SetIfValid(*this, true, m_data.frontClipAtEye, true); }

void AcDbViewport::setFrontClipAtEyeOff() { SetIfValid(*this, true, m_data.frontClipAtEye, false); }

void AcDbViewport::kvsSetLayerOverrides(bool has) { SetIfValid(*this, true, m_data.layerOverrides, has); }

Acad::ErrorStatus AcDbViewport::setViewTarget(const AcGePoint3d& target) {
  return SetIfValid(*this, Finite(target), m_data.viewTarget, target);
}

Acad::ErrorStatus AcDbViewport::setViewDirection(const AcGeVector3d& direction) {
  if (!UsableDirection(direction)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.viewDirection, direction.normal());
}

Acad::ErrorStatus AcDbViewport::setTwistAngle(double angle) {
  return SetIfValid(*this, Finite(angle), m_data.twistAngle, angle);
}

void AcDbViewport::setPerspectiveOn() { SetIfValid(*this, true, m_data.perspective, true); }

void AcDbViewport::setPerspectiveOff() { SetIfValid(*this, true, m_data.perspective, false); }

Acad::ErrorStatus AcDbViewport::setLensLength(double length) {
  return SetIfValid(*this, PositiveLength(length), m_data.lensLength, length);
}

AcGeMatrix3d AcDbViewport::kvsModelToPaper() const {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.viewDirection, xAxis, yAxis);
  const AcGeMatrix3d toView =
      AcGeMatrix3d().setCoordSystem(m_data.viewTarget, xAxis, yAxis, m_data.viewDirection.normal()).inverse();
  const AcGeMatrix3d twist = AcGeMatrix3d::rotation(m_data.twistAngle, AcGeVector3d::kZAxis);
  const AcGeVector3d viewCenter(m_data.viewCenter.x, m_data.viewCenter.y, 0.0);
  return AcGeMatrix3d::translation(m_data.center - AcGePoint3d::kOrigin) *
         AcGeMatrix3d::scaling(m_data.height / m_data.viewHeight) * AcGeMatrix3d::translation(-viewCenter) * twist *
         toView;
}

Acad::ErrorStatus AcDbViewport::setNonRectClipEntityId(AcDbObjectId id) {
  if (!id.isNull()) {
    const AcDbObject* clip = Resident(id);
    if (!AcDbEntity::cast(clip) || clip == this || (database() && clip->database() != database()))
      return Acad::eInvalidInput;
  }
  return SetIfValid(*this, true, m_data.clipEntity, id);
}

void AcDbViewport::setNonRectClipOn() { SetIfValid(*this, true, m_data.clipOn, true); }

void AcDbViewport::setNonRectClipOff() { SetIfValid(*this, true, m_data.clipOn, false); }

Acad::ErrorStatus AcDbViewport::subTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  const double scale = ScaleOf(xform);
  m_data.center = xform * m_data.center;
  m_data.width *= scale;
  m_data.height *= scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbViewport::kvsSetNumber(int number) {
  if (number < 0) return Acad::eInvalidInput;
  m_number = number;
  m_data.on = number > 0;
  return Acad::eOk;
}

namespace {

// The lowest number from 2 up that no other viewport of the viewport's space holds. The space and its
// viewports are looked at in place, without opening them: the caller that turns a viewport on often
// holds the space (and other viewports) open for write.
int FreeViewportNumber(const AcDbViewport& viewport) {
  using kvs::standin::host::ObjectAccess;
  std::set<int> taken;
  const AcDbStub* owner = ObjectAccess::Stub(viewport.ownerId());
  if (const auto* space = owner ? AcDbBlockTableRecord::cast(owner->object) : nullptr) {
    for (const AcDbObjectId& id : space->kvsEntityIds()) {
      const AcDbStub* stub = ObjectAccess::Stub(id);
      if (!stub || stub->erased || id == viewport.objectId()) continue;
      if (const auto* other = AcDbViewport::cast(stub->object)) taken.insert(other->number());
    }
  }
  int number = 2;
  while (taken.count(number)) ++number;
  return number;
}

}  // namespace

void AcDbViewport::setOn() {
  assertWriteEnabled();
  m_data.on = true;
  if (m_number == 0) m_number = FreeViewportNumber(*this);
}

void AcDbViewport::setOff() {
  assertWriteEnabled();
  m_data.on = false;
  m_number = 0;
}

bool AcDbViewport::isLayerFrozenInViewport(const AcDbObjectId& layerId) const {
  return std::find(m_data.frozenLayers.begin(), m_data.frozenLayers.end(), layerId) != m_data.frozenLayers.end();
}

Acad::ErrorStatus AcDbViewport::freezeLayersInViewport(const AcDbObjectIdArray& layerIds) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  for (int i = 0; i < layerIds.length(); ++i)
    if (!layerIds[i].isNull() && !isLayerFrozenInViewport(layerIds[i])) m_data.frozenLayers.push_back(layerIds[i]);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbViewport::thawLayersInViewport(const AcDbObjectIdArray& layerIds) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  for (int i = 0; i < layerIds.length(); ++i)
    std::erase(m_data.frozenLayers, layerIds[i]);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbViewport::updateDisplay() const {
  kvs::testing::record("host.gfx", "updateDisplay", kvs::testing::host::idName(objectId()));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbViewport::getGeomExtents(AcDbExtents& extents) const {
  extents = AcDbExtents();
  const AcGeVector3d half(m_data.width / 2.0, m_data.height / 2.0, 0.0);
  extents.addPoint(m_data.center - half);
  extents.addPoint(m_data.center + half);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbViewport::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbEntity::dwgOutFields(filer); }, [&] {
    filer->writeDouble(m_data.width);
    filer->writeDouble(m_data.height);
    filer->writePoint3d(m_data.center);
    filer->writePoint2d(m_data.viewCenter);
    filer->writeDouble(m_data.viewHeight);
    filer->writePoint3d(m_data.viewTarget);
    filer->writeVector3d(m_data.viewDirection);
    filer->writeDouble(m_data.twistAngle);
    filer->writeSoftPointerId(m_data.clipEntity);
    filer->writeBool(m_data.clipOn);
    filer->writeBool(m_data.perspective);
    filer->writeDouble(m_data.lensLength);
    filer->writeBool(m_data.on);
    filer->writeInt16(static_cast<Adesk::Int16>(m_data.standardScale));
    filer->writeBool(m_data.locked);
  });
}

Acad::ErrorStatus AcDbViewport::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    Data data;
    filer->readDouble(&data.width);
    filer->readDouble(&data.height);
    filer->readPoint3d(&data.center);
    filer->readPoint2d(&data.viewCenter);
    filer->readDouble(&data.viewHeight);
    filer->readPoint3d(&data.viewTarget);
    filer->readVector3d(&data.viewDirection);
    filer->readDouble(&data.twistAngle);
    filer->readSoftPointerId(&data.clipEntity);
    filer->readBool(&data.clipOn);
    filer->readBool(&data.perspective);
    filer->readDouble(&data.lensLength);
    filer->readBool(&data.on);
    Adesk::Int16 standardScale = -1;
    filer->readInt16(&standardScale);
    filer->readBool(&data.locked);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (standardScale < kScaleToFit || standardScale > 127) return Unreadable(*filer);
    data.shadePlot = m_data.shadePlot;  // not filed
    data.standardScale = static_cast<StandardScaleType>(standardScale);
    if (!PositiveLength(data.width) || !PositiveLength(data.height) || !Finite(data.center) ||
        !Finite2d(data.viewCenter) || !PositiveLength(data.viewHeight) || !Finite(data.viewTarget) ||
        !UsableDirection(data.viewDirection) || !Finite(data.twistAngle) || !PositiveLength(data.lensLength))
      return Unreadable(*filer);
    data.viewDirection = UnitAsFiled(data.viewDirection);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbViewport::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbViewport*& viewport, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(viewport, id, mode, openErased);
}

Acad::ErrorStatus AcDbViewTableRecord::setTarget(const AcGePoint3d& target) {
  return SetIfValid(*this, Finite(target), m_data.target, target);
}

Acad::ErrorStatus AcDbViewTableRecord::setCenterPoint(const AcGePoint2d& center) {
  return SetIfValid(*this, Finite2d(center), m_data.center, center);
}

Acad::ErrorStatus AcDbViewTableRecord::setWidth(double width) {
  return SetIfValid(*this, PositiveLength(width), m_data.width, width);
}

Acad::ErrorStatus AcDbViewTableRecord::setHeight(double height) {
  return SetIfValid(*this, PositiveLength(height), m_data.height, height);
}
