// The shape's name and placement.
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbXdata.h>

#include <cmath>

namespace {

// The write check of a resident shape; a shape outside a database is always writable.
bool CanWrite(const AcDbShape& shape) {
  return shape.objectId().isNull() || shape.isWriteEnabled();
}

}  // namespace

ACHAR* AcDbShape::name() const { return acutNewString(m_name.c_str()); }

Acad::ErrorStatus AcDbShape::setName(const ACHAR* name) {
  if (!CanWrite(*this)) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_name = name ? name : u"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::setPosition(const AcGePoint3d& position) {
  if (!CanWrite(*this)) return Acad::eNotOpenForWrite;
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  m_position = position;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::setSize(double size) {
  if (!CanWrite(*this)) return Acad::eNotOpenForWrite;
  if (!std::isfinite(size)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_size = size;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::setRotation(double rotation) {
  if (!CanWrite(*this)) return Acad::eNotOpenForWrite;
  if (!std::isfinite(rotation)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_rotation = rotation;
  return Acad::eOk;
}
