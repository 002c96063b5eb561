// The offset dimension over the host's aligned dimension: the length of a piece of a platform curve
// measured along it, its dimension line the curve offset by a distance. The platform's offset
// dimension computes the geometry; the entity keeps the result. Until it draws and files itself it
// files, transforms and draws as its parent; its members are kept in memory only.
#pragma once

#include <Host/AcDbDimensions.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>

#include <cstddef>

class KvOffsetDimension : public AcDbAlignedDimension {
 public:
  ACRX_DECLARE_MEMBERS(KvOffsetDimension)
  // Registers the class once with the constants of its row (and rebuilds the hierarchy); the class.
  static AcRxClass* rxInit();
  // A new default object on the host heap; null when the heap fails.
  static AcRxObject* pseudoConstructor();

  // Flag bits.
  static constexpr Adesk::UInt32 kReverseArrows = 0x4;  // both arrowheads turned round
  static constexpr Adesk::UInt32 kComputing = 0x10;     // raised while the platform object computes

  // The storage is zero-filled before the object is built, so every byte the members leave alone
  // starts at zero.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  KvOffsetDimension() = default;
  ~KvOffsetDimension() override = default;

  double offsetDistance() const { return m_offsetDistance; }
  const KvsArray<KvsEntityGeometry>& dimensionLine() const { return m_dimensionLine; }
  const KvGeometryParam& firstReference() const { return m_firstReference; }
  const KvGeometryParam& secondReference() const { return m_secondReference; }
  double startParameter() const { return m_startParameter; }
  double stepParameter() const { return m_stepParameter; }
  double endParameter() const { return m_endParameter; }
  const KvGeVector3d& firstArrowDirection() const { return m_firstArrowDirection; }
  const KvGeVector3d& textDirection() const { return m_textDirection; }
  const KvGeVector3d& secondArrowDirection() const { return m_secondArrowDirection; }
  const KvGePoint3d& firstLineEnd() const { return m_firstLineEnd; }
  const KvGePoint3d& textBasePoint() const { return m_textBasePoint; }
  const KvGePoint3d& secondLineEnd() const { return m_secondLineEnd; }
  const KvGeVector3d& firstTangent() const { return m_firstTangent; }
  const KvGeVector3d& secondTangent() const { return m_secondTangent; }
  const KvGePoint3d& firstOrigin() const { return m_firstOrigin; }
  const KvGePoint3d& secondOrigin() const { return m_secondOrigin; }
  Adesk::UInt32 flags() const { return m_flags; }
  double measuredLength() const { return m_measuredLength; }
  double factor() const { return m_factor; }
  const KvGeVector3d& referenceAxis() const { return m_referenceAxis; }

  // Setters need write access.
  void setOffsetDistance(double distance);
  void setDimensionLine(const KvsArray<KvsEntityGeometry>& geometry);
  void setReferences(const KvGeometryParam& first, const KvGeometryParam& second);
  void setParameters(double start, double step, double end);
  void setDirections(const KvGeVector3d& firstArrow, const KvGeVector3d& text,
                     const KvGeVector3d& secondArrow);
  void setLineEnds(const KvGePoint3d& first, const KvGePoint3d& textBase, const KvGePoint3d& second);
  void setTangents(const KvGeVector3d& first, const KvGeVector3d& second);
  void setOrigins(const KvGePoint3d& first, const KvGePoint3d& second);
  void setFlags(Adesk::UInt32 flags);
  void setMeasuredLength(double length);
  void setFactor(double factor);
  void setReferenceAxis(const KvGeVector3d& axis);

 private:
  double m_offsetDistance = 0.0;
  KvsArray<KvsEntityGeometry> m_dimensionLine;
  KvGeometryParam m_firstReference;
  KvGeometryParam m_secondReference;
  double m_startParameter = 0.0;
  double m_stepParameter = 0.0;
  double m_endParameter = 0.0;
  KvGeVector3d m_firstArrowDirection;
  KvGeVector3d m_textDirection;
  KvGeVector3d m_secondArrowDirection;
  KvGePoint3d m_firstLineEnd;
  KvGePoint3d m_textBasePoint;
  KvGePoint3d m_secondLineEnd;
  KvGeVector3d m_firstTangent;
  KvGeVector3d m_secondTangent;
  KvGePoint3d m_firstOrigin;
  KvGePoint3d m_secondOrigin;
  Adesk::UInt32 m_flags = 0;
  double m_measuredLength = 0.0;
  double m_factor = 0.0;
  KvGeVector3d m_referenceAxis;
};
