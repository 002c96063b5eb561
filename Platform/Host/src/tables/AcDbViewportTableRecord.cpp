// Viewport records: the view's width, height, centre and target, with their filing.
#include <Host/AcDbSymbolTables.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

// Holds the viewport record's own values in m_data and files them in DWG form. The setters change
// one value at a time, each behind a validity check, while dwgInFields reads all four into a local
// copy, checks them by the same rules and assigns them together. Writing and reading run the
// parent record's part first and must keep the same order of values.
KVS_HOST_DEFINE_CLASS(AcDbViewportTable, AcDbSymbolTable, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbViewportTableRecord, AcDbSymbolTableRecord, u"VPORT")

namespace {

// Both tests are needed: the comparison alone would let infinity through, and isfinite alone zero
// and negatives. The DXF writer divides the width by the height and so relies on this rule.
bool ValidSize(double value) { return std::isfinite(value) && value > 0.0; }
bool Finite2d(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Acad::ErrorStatus AcDbViewportTableRecord::setWidth(double width) {
  return SetIfValid(*this, ValidSize(width), m_data.width, width);
}

Acad::ErrorStatus AcDbViewportTableRecord::setHeight(double height) {
  return SetIfValid(*this, ValidSize(height), m_data.height, height);
}

Acad::ErrorStatus AcDbViewportTableRecord::setCenterPoint(const AcGePoint2d& center) {
  return SetIfValid(*this, Finite2d(center), m_data.center, center);
}

Acad::ErrorStatus AcDbViewportTableRecord::setTarget(const AcGePoint3d& target) {
  return SetIfValid(*this, Finite(target), m_data.target, target);
}

Acad::ErrorStatus AcDbViewportTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer); status != Acad::eOk) return status;
  // No tag goes with the values, so dwgInFields must read them in exactly this order.
  filer->writeDouble(m_data.width);
  filer->writeDouble(m_data.height);
  filer->writePoint2d(m_data.center);
  filer->writePoint3d(m_data.target);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbViewportTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbSymbolTableRecord::dwgInFields(filer); }, [&] {
    // Read into a local, so that a failed or refused read leaves m_data as it was.
    Data data;
    filer->readDouble(&data.width);
    filer->readDouble(&data.height);
    filer->readPoint2d(&data.center);
    filer->readPoint3d(&data.target);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!ValidSize(data.width) || !ValidSize(data.height) || !Finite2d(data.center) || !Finite(data.target))
      return Unreadable(*filer);
    m_data = data;
    return Acad::eOk;
  });
}

// The returned function holds a copy of today's values and a bare this pointer, so it must not be
// called once the record is gone.
std::function<void()> AcDbViewportTableRecord::kvsRecordSnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus AcDbViewportTableRecord::kvsSetNumber(int number) {
  // Numbers start at 1; a refused one leaves the old number in place.
  if (number < 1) return Acad::eInvalidInput;
  m_number = number;
  return Acad::eOk;
}
