// The offset dimension over the host's aligned dimension: the length of a piece of a platform curve
// measured along it, its dimension line the curve offset by a distance. The platform's offset
// dimension computes the geometry; the entity keeps the result, draws and explodes it in its own frame
// (origin the first dimension-line end, x the reference axis, z the normal) and files it as one
// platform stream plus the host ids met in it. Extents, object snaps and the transformed copy are the
// host aligned dimension's.
#pragma once

#include <Host/AcDbDimensions.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>

#include <cstddef>
#include <functional>

class IKvsStream;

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

  // The members as one platform stream block (version 1, sub-version 3). read takes older sub-versions
  // (factor 1.0 before 2, the reference axis from the first arrow direction before 3); another block
  // version is reported to the platform and answers 0x8004BA10. E_INVALIDARG for a null stream; a
  // failing item's code otherwise.
  HRESULT write(IKvsStream* pStream) const;
  HRESULT read(IKvsStream* pStream);

  // The entity's base data, a version, the stream's size and bytes and the host ids the stream met.
  // Every read failure answers eMakeMeProxy (301) and leaves the object as it was.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // Has the platform's offset dimension compute the geometry again from the references, parameters,
  // offset, flags, factor, normal and scale, and takes the result. E_ABORT when the platform object
  // cannot be made, E_FAIL when it fails (nothing changed then). Needs write access.
  HRESULT Recompute();

  // P1, P2, A1, A2 and the projected text position while both references have a target; otherwise
  // P1 and the projected text position.
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  // The grip-data form: none (eNotImplementedYet), so the host asks the point form above.
  Acad::ErrorStatus getGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                  const AcGeVector3d& curViewDir, int bitflags) const override;
  // The drawn pieces as new host entities in world coordinates.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
  // The grip-data move: eNotImplementedYet with nothing moved, so the host moves by index.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                        int bitflags) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  // Moves the first (first true) or second extension-line origin along the measured curve towards
  // the point.
  HRESULT MoveExtensionOrigin(const AcGePoint3d& point, bool first);
  // The point of the measured curve nearest to the point, with its curve parameter (world coordinates).
  HRESULT ProjectToCurve(const AcGePoint3d& point, KvGePoint3d& onCurve, double& parameter) const;
  // Sets the offset distance from a moved dimension-line end (first true: A1).
  void MoveLineEnd(const AcGePoint3d& moved, bool first);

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
