// The offset dimension: registration, zero-filled construction and its members.
#include "Dimensions/KvOffsetDimension.h"

#include <cstring>

#include "kvsBaseObject/ModuleClasses.h"

// Creates and registers the offset dimension and stores its members. The storage is cleared before
// construction, and the class descriptor is looked up by the module's class entry. The setters
// record values as given and compute nothing, so a caller that changes the inputs has to run
// Recompute to bring the stored geometry into line.
AcRxObject* KvOffsetDimension::pseudoConstructor() {
  return new KvOffsetDimension;
}
AcRxClass* KvOffsetDimension::desc() {
  return ModuleClassDesc(ModuleClass::KvOffsetDimension);
}
AcRxClass* KvOffsetDimension::isA() const {
  return desc();
}
AcRxClass* KvOffsetDimension::rxInit() {
  return RegisterModuleEntityClass(ModuleClass::KvOffsetDimension);
}

void* KvOffsetDimension::operator new(std::size_t size) noexcept {
  void* block = AcDbAlignedDimension::operator new(size);
  // Null passes through: as this operator is noexcept, the new expression then skips the
  // constructor and gives null, which pseudoConstructor hands on.
  if (block) std::memset(block, 0, size);
  return block;
}

// The block came from the host heap through the base's operator new; GCC cannot see that through the
// zero-filling operator new above and warns of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void KvOffsetDimension::operator delete(void* block) noexcept { AcDbAlignedDimension::operator delete(block); }
#pragma GCC diagnostic pop

void KvOffsetDimension::setOffsetDistance(double distance) {
  // Comes before the change, as in the other setters, because the host checks the open mode and
  // records undo data from the object's state at this call.
  assertWriteEnabled();
  m_offsetDistance = distance;
}

void KvOffsetDimension::setDimensionLine(const KvsArray<KvsEntityGeometry>& geometry) {
  assertWriteEnabled();
  m_dimensionLine = geometry;
}

void KvOffsetDimension::setReferences(const KvGeometryParam& first, const KvGeometryParam& second) {
  assertWriteEnabled();
  m_firstReference = first;
  m_secondReference = second;
}

void KvOffsetDimension::setParameters(double start, double step, double end) {
  assertWriteEnabled();
  m_startParameter = start;
  m_stepParameter = step;
  m_endParameter = end;
}

// The first arrow direction also serves as the drawing frame's x axis when the reference axis
// cannot.
void KvOffsetDimension::setDirections(const KvGeVector3d& firstArrow, const KvGeVector3d& text,
                                      const KvGeVector3d& secondArrow) {
  assertWriteEnabled();
  m_firstArrowDirection = firstArrow;
  m_textDirection = text;
  m_secondArrowDirection = secondArrow;
}

// The first end is the origin of the drawing frame, so changing it moves that frame too.
void KvOffsetDimension::setLineEnds(const KvGePoint3d& first, const KvGePoint3d& textBase,
                                    const KvGePoint3d& second) {
  assertWriteEnabled();
  m_firstLineEnd = first;
  m_textBasePoint = textBase;
  m_secondLineEnd = second;
}

void KvOffsetDimension::setTangents(const KvGeVector3d& first, const KvGeVector3d& second) {
  assertWriteEnabled();
  m_firstTangent = first;
  m_secondTangent = second;
}

void KvOffsetDimension::setOrigins(const KvGePoint3d& first, const KvGePoint3d& second) {
  assertWriteEnabled();
  m_firstOrigin = first;
  m_secondOrigin = second;
}

// Replaces the whole word; to change one bit, combine it with flags() first.
void KvOffsetDimension::setFlags(Adesk::UInt32 flags) {
  assertWriteEnabled();
  m_flags = flags;
}

void KvOffsetDimension::setMeasuredLength(double length) {
  assertWriteEnabled();
  m_measuredLength = length;
}

void KvOffsetDimension::setFactor(double factor) {
  assertWriteEnabled();
  m_factor = factor;
}

// A zero axis, or one parallel to the normal, is accepted here and passed over when the drawing
// frame is built.
void KvOffsetDimension::setReferenceAxis(const KvGeVector3d& axis) {
  assertWriteEnabled();
  m_referenceAxis = axis;
}
