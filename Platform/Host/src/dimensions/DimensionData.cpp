// The data every dimension keeps besides its variables (text, plane, rotations, block, flags), the
// defining-point slots of the concrete classes, and their filing through the entity's data hook.
#include <Host/AcDbDimensions.h>

#include "dimensions/DimensionJournal.h"
#include "dimstyle/DimValues.h"
#include "entities/EntitySupport.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>

using namespace kvs::standin::host;

AcGePoint3d AcDbDimension::textPosition() const { return m_common.textPosition; }

Acad::ErrorStatus AcDbDimension::setTextPosition(const AcGePoint3d& position) {
  if (!Finite(position)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_common.textPosition = position;
  m_common.defaultTextPosition = false;
  JournalDimSet(*this, "textPosition");
  return Acad::eOk;
}

bool AcDbDimension::isUsingDefaultTextPosition() const { return m_common.defaultTextPosition; }

Acad::ErrorStatus AcDbDimension::useDefaultTextPosition() {
  assertWriteEnabled();
  m_common.defaultTextPosition = true;
  JournalDimSet(*this, "useDefaultTextPosition");
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimension::useSetTextPosition() {
  assertWriteEnabled();
  m_common.defaultTextPosition = false;
  JournalDimSet(*this, "useSetTextPosition");
  return Acad::eOk;
}

ACHAR* AcDbDimension::dimensionText() const { return acutNewString(m_common.text.c_str()); }

Acad::ErrorStatus AcDbDimension::setDimensionText(const ACHAR* text) {
  assertWriteEnabled();
  m_common.text = text ? text : u"";
  JournalDimSet(*this, "dimensionText");
  return Acad::eOk;
}

AcGeVector3d AcDbDimension::normal() const { return m_common.normal; }

Acad::ErrorStatus AcDbDimension::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_common.normal = normal.normal();
  JournalDimSet(*this, "normal");
  return Acad::eOk;
}

double AcDbDimension::elevation() const { return m_common.elevation; }

Acad::ErrorStatus AcDbDimension::setElevation(double elevation) {
  return JournalDimSet(*this, SetIfValid(*this, Finite(elevation), m_common.elevation, elevation), "elevation");
}

void AcDbDimension::getEcs(AcGeMatrix3d& ecs) const {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_common.normal, xAxis, yAxis);
  ecs.setCoordSystem(AcGePoint3d::kOrigin, xAxis, yAxis, m_common.normal.normal());
}

double AcDbDimension::textRotation() const { return m_common.textRotation; }

Acad::ErrorStatus AcDbDimension::setTextRotation(double angle) {
  return JournalDimSet(*this, SetIfValid(*this, Finite(angle), m_common.textRotation, angle), "textRotation");
}

double AcDbDimension::horizontalRotation() const { return m_common.horizontalRotation; }

Acad::ErrorStatus AcDbDimension::setHorizontalRotation(double angle) {
  return JournalDimSet(*this, SetIfValid(*this, Finite(angle), m_common.horizontalRotation, angle), "horizontalRotation");
}

AcDbObjectId AcDbDimension::dimBlockId() const { return m_common.block; }

Acad::ErrorStatus AcDbDimension::setDimBlockId(const AcDbObjectId& blockId) {
  assertWriteEnabled();
  m_common.block = blockId;
  JournalDimSet(*this, "dimBlockId");
  return Acad::eOk;
}

AcGePoint3d AcDbDimension::dimBlockPosition() const { return m_common.blockPosition; }

Acad::ErrorStatus AcDbDimension::setDimBlockPosition(const AcGePoint3d& position) {
  return JournalDimSet(*this, SetIfValid(*this, Finite(position), m_common.blockPosition, position), "dimBlockPosition");
}

bool AcDbDimension::isConstraintDynamic() const { return m_common.constraintDynamic; }

Acad::ErrorStatus AcDbDimension::setConstraintDynamic(bool dynamic) {
  return JournalDimSet(*this, SetIfValid(*this, true, m_common.constraintDynamic, dynamic), "constraintDynamic");
}

bool AcDbDimension::isConstraintObject() const { return m_common.constraintDynamic; }

bool AcDbDimension::arrowFirstIsFlipped() const { return m_common.arrowFirstFlipped; }
bool AcDbDimension::arrowSecondIsFlipped() const { return m_common.arrowSecondFlipped; }

Acad::ErrorStatus AcDbDimension::setArrowFirstIsFlipped(bool flipped) {
  return JournalDimSet(*this, SetIfValid(*this, true, m_common.arrowFirstFlipped, flipped), "arrowFirstIsFlipped");
}

Acad::ErrorStatus AcDbDimension::setArrowSecondIsFlipped(bool flipped) {
  return JournalDimSet(*this, SetIfValid(*this, true, m_common.arrowSecondFlipped, flipped), "arrowSecondIsFlipped");
}

AcGePoint3d AcDbDimension::kvsPoint(int slot) const { return m_common.points.at(static_cast<std::size_t>(slot)); }

Acad::ErrorStatus AcDbDimension::kvsSetPoint(int slot, const AcGePoint3d& point) {
  return SetIfValid(*this, Finite(point), m_common.points.at(static_cast<std::size_t>(slot)), point);
}

double AcDbDimension::kvsValue(int slot) const { return m_common.values.at(static_cast<std::size_t>(slot)); }

Acad::ErrorStatus AcDbDimension::kvsSetValue(int slot, double value) {
  return SetIfValid(*this, Finite(value), m_common.values.at(static_cast<std::size_t>(slot)), value);
}

// ---- Filing ----

Acad::ErrorStatus AcDbDimension::kvsHostDwgOutFields(AcDbDwgFiler* filer) const {
  filer->writeHardPointerId(m_data.style);
  WriteCount(*filer, m_data.own.size());
  for (std::size_t i = 0; i < m_data.own.size(); ++i) filer->writeBool(m_data.own.test(i));
  WriteDimValues(*filer, m_data.values);
  const Common& c = m_common;
  filer->writePoint3d(c.textPosition);
  filer->writeBool(c.defaultTextPosition);
  filer->writeString(c.text.c_str());
  filer->writeVector3d(c.normal);
  for (double value : {c.elevation, c.textRotation, c.horizontalRotation}) filer->writeDouble(value);
  // A copy is not the block's owner: it builds a block of its own at its first close.
  const AcDb::FilerType type = filer->filerType();
  const bool copy = type == AcDb::kCopyFiler || type == AcDb::kDeepCloneFiler || type == AcDb::kWblockCloneFiler;
  filer->writeHardPointerId(copy ? AcDbObjectId() : c.block);
  filer->writePoint3d(c.blockPosition);
  for (bool flag : {c.constraintDynamic, c.arrowFirstFlipped, c.arrowSecondFlipped}) filer->writeBool(flag);
  for (const AcGePoint3d& point : c.points) filer->writePoint3d(point);
  for (double value : c.values) filer->writeDouble(value);
  return filer->filerStatus();
}

// The entity's read (AcDbEntity::dwgInFields) puts the whole object back when this part fails.
Acad::ErrorStatus AcDbDimension::kvsHostDwgInFields(AcDbDwgFiler* filer) {
  Data data;
  filer->readHardPointerId(&data.style);
  std::size_t count = 0;
  if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
  if (count != data.own.size()) return Unreadable(*filer);
  for (std::size_t i = 0; i < count; ++i) {
    bool own = false;
    filer->readBool(&own);
    data.own.set(i, own);
  }
  if (Acad::ErrorStatus status = ReadDimValues(*filer, data.values); status != Acad::eOk) return status;
  Common c;
  filer->readPoint3d(&c.textPosition);
  filer->readBool(&c.defaultTextPosition);
  filer->readString(c.text);
  filer->readVector3d(&c.normal);
  for (double* value : {&c.elevation, &c.textRotation, &c.horizontalRotation}) filer->readDouble(value);
  filer->readHardPointerId(&c.block);
  filer->readPoint3d(&c.blockPosition);
  for (bool* flag : {&c.constraintDynamic, &c.arrowFirstFlipped, &c.arrowSecondFlipped}) filer->readBool(flag);
  for (AcGePoint3d& point : c.points) filer->readPoint3d(&point);
  for (double& value : c.values) filer->readDouble(&value);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  bool finite = Finite(c.textPosition) && Finite(c.blockPosition) && Finite(c.elevation) &&
                Finite(c.textRotation) && Finite(c.horizontalRotation) && UsableDirection(c.normal);
  for (const AcGePoint3d& point : c.points) finite = finite && Finite(point);
  for (double value : c.values) finite = finite && Finite(value);
  if (!finite) return Unreadable(*filer);
  c.normal = UnitAsFiled(c.normal);
  m_data = std::move(data);
  m_common = std::move(c);
  return Acad::eOk;
}
