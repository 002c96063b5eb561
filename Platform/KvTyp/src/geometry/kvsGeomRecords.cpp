// The small geometry records: text, hatch, arrow, triangle and repeated shape.
#include "SameElements.h"

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using kvs::standin::SameElements;

// Equality uses this tight tolerance and the numeric setters the coarser one below. A height
// changed by 0.00005 is stored without raising kChanged, yet the texts then compare unequal.
constexpr double kRealTol = 1e-10;
constexpr double kSetterTol = 0.0001;

// A NaN on either side gives false, so a record holding one does not even equal itself.
bool Near(double a, double b, double tol = kRealTol) {
  return std::fabs(a - b) <= tol;
}

// How much the matrix stretches the vector's direction (1 for a zero vector).
double Stretch(const KvGeMatrix3d& matrix, const KvGeVector3d& v) {
  const double length = v.length();
  if (length == 0.0) return 1.0;
  // Works on a copy because transformBy changes the vector in place. With a matrix scaling y by 3,
  // the vector (0, 5, 0) becomes 15 long and the result is 15 / 5 = 3.
  return KvGeVector3d(v).transformBy(matrix).length() / length;
}

}  // namespace

// ---- Text ------------------------------------------------------------------------------------------

kvsText::kvsText(const KvsStringW& text, const KvGePoint3d& position, const KvGeVector3d& direction,
                 const KvsStringW& styleName, double height, double oblique, double widthFactor)
    : m_text(text),
      m_styleName(styleName),
      m_position(position),
      m_direction(direction),
      m_height(height),
      m_oblique(oblique),
      m_widthFactor(widthFactor) {}

// The assignment deletes the held m_pGeometry, so the member has to be null already when this body
// runs.
kvsText::kvsText(const kvsText& other) {
  *this = other;
}

kvsText::~kvsText() {
  delete m_pGeometry;
}

kvsText& kvsText::operator=(const kvsText& other) {
  if (this == &other) return *this;
  // The geometry list is owned, hence the deep copy; it is made before the old one is deleted so
  // that a throwing allocation does not leave a dangling pointer.
  kvsGeomEntArray* geometry = other.m_pGeometry ? new kvsGeomEntArray(*other.m_pGeometry) : nullptr;
  delete m_pGeometry;
  m_text = other.m_text;
  m_styleName = other.m_styleName;
  m_position = other.m_position;
  m_direction = other.m_direction;
  m_horzMode = other.m_horzMode;
  m_vertMode = other.m_vertMode;
  m_width = other.m_width;
  m_height = other.m_height;
  m_oblique = other.m_oblique;
  m_widthFactor = other.m_widthFactor;
  m_lineSpacing = other.m_lineSpacing;
  m_multiLine = other.m_multiLine;
  m_flags = other.m_flags;
  m_boxWidth = other.m_boxWidth;
  m_boxHeight = other.m_boxHeight;
  m_pGeometry = geometry;
  return *this;
}

// The box size is not compared, being derived by Prepare() from the other fields. The flags are,
// so a text marked as changed differs from an unmarked one with the same content.
bool kvsText::operator==(const kvsText& other) const {
  if (m_text != other.m_text || m_styleName != other.m_styleName || !m_position.isEqualTo(other.m_position) ||
      !m_direction.isEqualTo(other.m_direction) || m_horzMode != other.m_horzMode ||
      m_vertMode != other.m_vertMode || m_multiLine != other.m_multiLine || m_flags != other.m_flags)
    return false;
  if (!Near(m_width, other.m_width) || !Near(m_height, other.m_height) || !Near(m_oblique, other.m_oblique) ||
      !Near(m_widthFactor, other.m_widthFactor) || !Near(m_lineSpacing, other.m_lineSpacing))
    return false;
  // A missing list and an empty one count as the same; past the next check both pointers are set
  // and can be dereferenced.
  const bool mineEmpty = !m_pGeometry || m_pGeometry->GetSize() == 0;
  const bool theirsEmpty = !other.m_pGeometry || other.m_pGeometry->GetSize() == 0;
  if (mineEmpty || theirsEmpty) return mineEmpty == theirsEmpty;
  return *m_pGeometry == *other.m_pGeometry;
}

// Raises the mark and never clears it, so one real change survives later calls that change
// nothing.
void kvsText::markIf(bool differs) {
  if (differs) m_flags |= kChanged;
}

void kvsText::setText(const KvsStringW& text) {
  // The comparison has to come before the assignment; afterwards the two values would be the same
  // and no change would be seen.
  markIf(m_text != text || isChanged());
  m_text = text;
}

void kvsText::setStyleName(const KvsStringW& name) {
  markIf(m_styleName != name || isChanged());
  m_styleName = name;
}

void kvsText::setPosition(const KvGePoint3d& position) {
  // Points are compared within a tolerance but the new value is stored either way, so a tiny move
  // takes effect without raising the mark.
  markIf(!m_position.isEqualTo(position) || isChanged());
  m_position = position;
}

void kvsText::setDirection(const KvGeVector3d& direction) {
  markIf(!m_direction.isEqualTo(direction) || isChanged());
  m_direction = direction;
}

void kvsText::setHorzMode(std::int32_t mode) {
  markIf(m_horzMode != mode || isChanged());
  m_horzMode = mode;
}

void kvsText::setVertMode(std::int32_t mode) {
  markIf(m_vertMode != mode || isChanged());
  m_vertMode = mode;
}

// Returns true when the height stayed within kSetterTol and false when it changed. Each call
// compares with the last stored value, so a series of steps of 0.00005 never raises the mark.
bool kvsText::setHeight(double height) {
  const bool differs = std::fabs(m_height - height) > kSetterTol;
  markIf(differs);
  m_height = height;
  return !differs;
}

void kvsText::setOblique(double oblique) {
  markIf(std::fabs(m_oblique - oblique) > kSetterTol);
  m_oblique = oblique;
}

void kvsText::setWidthFactor(double factor) {
  markIf(std::fabs(m_widthFactor - factor) > kSetterTol);
  m_widthFactor = factor;
}

void kvsText::setGeometry(const kvsGeomEntArray& geometry) {
  // Copied before the delete, so the argument may be the very list held here. An empty list is
  // stored as null, and the changed mark is not touched.
  kvsGeomEntArray* copy = geometry.GetSize() ? new kvsGeomEntArray(geometry) : nullptr;
  delete m_pGeometry;
  m_pGeometry = copy;
}

void kvsText::transformBy(const KvGeMatrix3d& matrix) {
  // Measured before m_direction is transformed, since it needs the old direction. Height and width
  // both take this one factor, the stretch along the text.
  const double stretch = Stretch(matrix, m_direction);
  m_position.transformBy(matrix);
  m_direction.transformBy(matrix);
  // The scale has gone into height and width, so the direction goes back to unit length.
  m_direction.normalize();
  m_height *= stretch;
  m_width *= stretch;
  if (m_pGeometry) m_pGeometry->transformBy(matrix);
}

// An explicit positive width wins; otherwise the width is estimated from the character count. Four
// characters of height 2.5 and factor 0.8 give 4 * 2.5 * 0.8 = 8. A factor that is not positive
// counts as 1.
double kvsText::ruleWidth() const {
  const double factor = m_widthFactor > 0.0 ? m_widthFactor : 1.0;
  return m_width > 0.0 ? m_width : m_text.GetLength() * m_height * factor;
}

// Stores the box size by the same rule that boundBlock() and GetContour() apply. Those two compute
// it afresh, so they do not depend on this having been called.
void kvsText::Prepare(kvsBoundBlock* bounds) {
  m_boxWidth = ruleWidth();
  m_boxHeight = m_height;
  if (bounds) *bounds = boundBlock();
}

kvsBoundBlock kvsText::boundBlock() const {
  const double width = ruleWidth();
  const KvGeVector3d along = m_direction.isZeroLength() ? KvGeVector3d(1.0, 0.0, 0.0) : m_direction.normal();
  // Z cross the text direction points to the left of the direction: text along X rises along Y. A
  // zero direction was replaced by X above, as it cannot be normalised.
  const KvGeVector3d up = KvGeVector3d(0.0, 0.0, 1.0).crossProduct(along);
  kvsBoundBlock block;
  block.extend(m_position);
  block.extend(m_position + along * width);
  block.extend(m_position + up * m_height);
  block.extend(m_position + along * width + up * m_height);
  return block;
}

bool kvsText::GetContour(kvsPline3d& contour, double gap) const {
  // Cleared before any check, so a false return leaves an empty contour rather than the caller's
  // old one.
  contour.clear();
  const double width = ruleWidth();
  // The negated comparisons also turn away NaN, which a plain <= 0.0 would let through.
  if (m_text.IsEmpty() || !(m_height > 0.0) || !(width > 0.0)) return false;
  const double margin = gap > 0.0 ? gap : 0.0;  // NaN counts as 0 too
  const KvGeVector3d along = m_direction.isZeroLength() ? KvGeVector3d(1.0, 0.0, 0.0) : m_direction.normal();
  const KvGeVector3d up = KvGeVector3d(0.0, 0.0, 1.0).crossProduct(along);
  const KvGePoint3d low = m_position - along * margin - up * margin;
  // Twice the margin, because the corner has already moved back by one. A text of 8 by 2.5 with a
  // gap of 0.5 gives a frame of 9 by 3.5.
  const KvGeVector3d across = along * (width + 2.0 * margin);
  const KvGeVector3d rise = up * (m_height + 2.0 * margin);
  contour.addVertex(low);
  contour.addVertex(low + across);
  contour.addVertex(low + across + rise);
  contour.addVertex(low + rise);
  // The flag supplies the fourth side, so the first corner is not added again.
  contour.setClosed(true);
  return true;
}

// ---- Hatch -----------------------------------------------------------------------------------------

bool kvsHatch::operator==(const kvsHatch& other) const {
  if (!SameElements(contours, other.contours) || !SameElements(boundaryIds, other.boundaryIds)) return false;
  return origin.isEqualTo(other.origin) && Near(patternAngle, other.patternAngle) &&
         Near(patternSpacing, other.patternSpacing) && Near(patternScale, other.patternScale) &&
         hatchStyle == other.hatchStyle && patternType == other.patternType &&
         patternName == other.patternName && fillColor == other.fillColor && isDouble == other.isDouble &&
         associative == other.associative && kind == other.kind && gradientType == other.gradientType &&
         gradientName == other.gradientName && Near(gradientAngle, other.gradientAngle) &&
         gradientColor1 == other.gradientColor1 && Near(gradientValue1, other.gradientValue1) &&
         gradientColor2 == other.gradientColor2 && Near(gradientValue2, other.gradientValue2) &&
         oneColorMode == other.oneColorMode && Near(shadeTint, other.shadeTint) &&
         Near(gradientShift, other.gradientShift);
}

// Pattern type 0 is solid when its line spacing is below 0.0001, type 1 when its name is SOLID in
// any letter case; other types are never solid.
bool kvsHatch::isSolid() const {
  if (patternType == 0) return patternSpacing < kSetterTol;
  if (patternType == 1) return _wcsicmp(patternName, u"SOLID") == 0;
  return false;
}

void kvsHatch::transformBy(const KvGeMatrix3d& matrix) {
  for (int i = 0; i < contours.GetSize(); ++i) contours[i].transformBy(matrix);
  // The origin is two-dimensional: it is lifted to z = 0 for the matrix, and the resulting z is
  // dropped.
  KvGePoint3d o(origin.x, origin.y, 0.0);
  o.transformBy(matrix);
  origin.set(o.x, o.y);
  // The pattern has one scale for all directions, so the stretch of the X axis stands for the
  // whole matrix.
  const double stretch = Stretch(matrix, KvGeVector3d(1.0, 0.0, 0.0));
  patternSpacing *= stretch;
  patternScale *= stretch;
}

kvsBoundBlock kvsHatch::boundBlock() const {
  kvsBoundBlock block;
  for (int i = 0; i < contours.GetSize(); ++i) block.extend(contours[i].boundBlock());
  return block;
}

// ---- Arrow, triangle, reference, repeated shape ----------------------------------------------------------

bool kvsArrow::operator==(const kvsArrow& other) const {
  return position.isEqualTo(other.position) && direction.isEqualTo(other.direction) && kind == other.kind &&
         Near(size, other.size) && Near(size2, other.size2);
}

void kvsArrow::transformBy(const KvGeMatrix3d& matrix) {
  // Has to precede the direction's transform. Unlike a text's, the direction is not normalised
  // afterwards and keeps the length the matrix gives it.
  const double stretch = Stretch(matrix, direction);
  position.transformBy(matrix);
  direction.transformBy(matrix);
  size *= stretch;
  size2 *= stretch;
}

kvsBoundBlock kvsArrow::boundBlock() const {
  // Reaches size to each side in x and y whatever the direction, and has no depth in z.
  const KvGeVector3d half(size, size, 0.0);
  return kvsBoundBlock(position - half, position + half);
}

// Corners are compared by position in the array, so the same triangle listed from another corner
// is unequal.
bool kvsTriangle::operator==(const kvsTriangle& other) const {
  return points[0].isEqualTo(other.points[0]) && points[1].isEqualTo(other.points[1]) &&
         points[2].isEqualTo(other.points[2]);
}

bool kvsRepeatedShape::operator==(const kvsRepeatedShape& other) const {
  return base == other.base && Near(rLineLength, other.rLineLength) &&
         Near(rSpaceLength, other.rSpaceLength) && Near(rShapeOffset, other.rShapeOffset) &&
         shape == other.shape;
}
