// The single-line text.
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>

#include <Windows/TextMetric.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbText, AcDbEntity, u"TEXT")

namespace {

bool ValidHorizontal(int mode) { return mode >= AcDb::kTextLeft && mode <= AcDb::kTextFit; }
bool ValidVertical(int mode) { return mode >= AcDb::kTextBase && mode <= AcDb::kTextTop; }

}  // namespace

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style, double height,
                   double rotation) {
  if (Finite(position)) m_data.position = position;
  if (text) m_data.text = text;
  if (NullOrRecordOf(*this, style, AcDbTextStyleTableRecord::desc())) m_data.style = style;
  if (PositiveLength(height)) m_data.height = height;
  if (Finite(rotation)) m_data.rotation = rotation;
}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& position) {
  return SetIfValid(*this, Finite(position), m_data.position, position);
}

Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) {
  return SetIfValid(*this, Finite(point), m_data.alignment, point);
}

bool AcDbText::isDefaultAlignment() const {
  return m_data.horizontal == AcDb::kTextLeft && m_data.vertical == AcDb::kTextBase;
}

Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) {
  return SetIfValid(*this, ValidHorizontal(mode), m_data.horizontal, mode);
}

Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) {
  return SetIfValid(*this, ValidVertical(mode), m_data.vertical, mode);
}

Acad::ErrorStatus AcDbText::adjustAlignment(const AcDbDatabase*) {
  const bool fit = m_data.horizontal == AcDb::kTextFit;
  if (!fit && m_data.horizontal != AcDb::kTextAlign) return Acad::eOk;
  // The text's width at height 1 and width factor 1.
  const double unitWidth = kvs::standin::MeasureText(m_data.text, 1.0).width;
  const double length = m_data.position.distanceTo(m_data.alignment);
  if (!(unitWidth > 0.0) || !(length > 0.0)) return Acad::eOk;
  if (fit) return setWidthFactor(length / (unitWidth * m_data.height));
  return setHeight(length / (unitWidth * m_data.widthFactor));
}

Acad::ErrorStatus AcDbText::setRotation(double rotation) {
  return SetIfValid(*this, Finite(rotation), m_data.rotation, rotation);
}

Acad::ErrorStatus AcDbText::setHeight(double height) {
  return SetIfValid(*this, PositiveLength(height), m_data.height, height);
}

Acad::ErrorStatus AcDbText::setWidthFactor(double factor) {
  return SetIfValid(*this, PositiveLength(factor), m_data.widthFactor, factor);
}

Acad::ErrorStatus AcDbText::setOblique(double angle) { return SetIfValid(*this, Finite(angle), m_data.oblique, angle); }

Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.normal, normal.normal());
}

Acad::ErrorStatus AcDbText::setThickness(double thickness) {
  return SetIfValid(*this, Finite(thickness), m_data.thickness, thickness);
}

Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) {
  return SetIfValid(*this, NullOrRecordOf(*this, style, AcDbTextStyleTableRecord::desc()), m_data.style, style);
}

Acad::ErrorStatus AcDbText::mirrorInX(bool mirror) { return SetIfValid(*this, true, m_data.mirroredX, mirror); }

Acad::ErrorStatus AcDbText::mirrorInY(bool mirror) { return SetIfValid(*this, true, m_data.mirroredY, mirror); }

ACHAR* AcDbText::textString() const { return acutNewString(m_data.text.c_str()); }

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
  if (!text) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.text, std::u16string(text));
}

Acad::ErrorStatus AcDbText::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbEntity::dwgOutFields(filer); }, [&] {
    filer->writePoint3d(m_data.position);
    filer->writePoint3d(m_data.alignment);
    filer->writeInt16(static_cast<Adesk::Int16>(m_data.horizontal));
    filer->writeInt16(static_cast<Adesk::Int16>(m_data.vertical));
    for (double value : {m_data.rotation, m_data.height, m_data.widthFactor, m_data.oblique, m_data.thickness})
      filer->writeDouble(value);
    filer->writeVector3d(m_data.normal);
    filer->writeSoftPointerId(m_data.style);
    filer->writeString(m_data.text.c_str());
    filer->writeBool(m_data.mirroredX);
    filer->writeBool(m_data.mirroredY);
  });
}

Acad::ErrorStatus AcDbText::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    Data data;
    Adesk::Int16 horizontal = 0, vertical = 0;
    filer->readPoint3d(&data.position);
    filer->readPoint3d(&data.alignment);
    filer->readInt16(&horizontal);
    filer->readInt16(&vertical);
    for (double* value : {&data.rotation, &data.height, &data.widthFactor, &data.oblique, &data.thickness})
      filer->readDouble(value);
    filer->readVector3d(&data.normal);
    filer->readSoftPointerId(&data.style);
    filer->readString(data.text);
    filer->readBool(&data.mirroredX);
    filer->readBool(&data.mirroredY);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!Finite(data.position) || !Finite(data.alignment) || !ValidHorizontal(horizontal) ||
        !ValidVertical(vertical) || !Finite(data.rotation) || !PositiveLength(data.height) ||
        !PositiveLength(data.widthFactor) || !Finite(data.oblique) || !Finite(data.thickness) ||
        !UsableDirection(data.normal))
      return Unreadable(*filer);
    data.horizontal = static_cast<AcDb::TextHorzMode>(horizontal);
    data.vertical = static_cast<AcDb::TextVertMode>(vertical);
    data.normal = UnitAsFiled(data.normal);
    m_data = std::move(data);
    return Acad::eOk;
  });
}

std::function<void()> AcDbText::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbText*& text, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(text, id, mode, openErased);
}
