// The multiline's style and the multiline style's name.
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbFiler.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <cmath>

KVS_HOST_DEFINE_CLASS(AcDbMlineStyle, AcDbObject, u"MLINESTYLE")

Acad::ErrorStatus AcDbMline::setStyle(const AcDbObjectId& styleId) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_style = styleId;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::setScale(double scale) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(scale)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_scale = scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::setJustification(Mline::MlineJustification justification) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_justification = justification;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeHardPointerId(m_style);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbMline::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    AcDbObjectId style;
    if (Acad::ErrorStatus status = filer->readHardPointerId(&style); status != Acad::eOk) return status;
    m_style = style;
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbMlineStyle::setName(const ACHAR* name) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_name = name ? name : u"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMlineStyle::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(m_name.c_str());
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbMlineStyle::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbObject::dwgInFields(filer); }, [&] {
    std::u16string name;
    if (Acad::ErrorStatus status = filer->readString(name); status != Acad::eOk) return status;
    m_name = std::move(name);
    return Acad::eOk;
  });
}

Acad::ErrorStatus acdbOpenObject(AcDbMlineStyle*& style, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return kvs::standin::host::OpenTyped(style, id, mode, openErased);
}
