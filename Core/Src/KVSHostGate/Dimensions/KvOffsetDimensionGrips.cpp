// The offset dimension's recomputation through the platform's offset dimension, its grips and grip
// moves, and its transformation.
#include "Dimensions/KvOffsetDimension.h"

#include "Dimensions/KvDimScale.h"
#include "Dimensions/KvOffsetDimensionFrame.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvsPtr.h>

#include <Host/AcDbSymbolTables.h>

#include <cmath>
#include <numbers>
#include <tuple>

namespace {

constexpr const char* kSource = "AcDbOffsetDimension";
// How far beyond the start the step parameter lies; also the closeness at which a start meets the end.
constexpr double kStepBeyondStart = 0.0003;

// A failing condition: reported with its text, its code answered.
#define OFFSET_REFUSE(cond, code, text)               \
  if (cond) {                                         \
    ReportError((code), text, kSource, __LINE__);     \
    return (code);                                    \
  } else                                              \
    (void)0

bool HasTarget(const KvGeometryParam& reference) { return !reference.m_targetId.isNull(); }

// The style's DIMTMOVE of the dimension; 0 when its record does not open.
int StyleTextMove(const AcDbDimension* dimension) {
  AcDbDimStyleTableRecord* record = nullptr;
  if (dimension->dimensionStyle().isNull() ||
      acdbOpenObject(record, dimension->dimensionStyle(), AcDb::kForRead) != Acad::eOk || !record)
    return 0;
  const int value = record->dimtmove();
  record->close();
  return value;
}

}  // namespace

HRESULT KvOffsetDimension::Recompute() {
  assertWriteEnabled();
  IKvObject* made = nullptr;
  if (gpKvObjManager) gpKvObjManager->CreateObject(IID_IKvOffsetDimension, &made);
  MObjPtr<IKvObject> holder;
  holder.Attach(made);  // the manager hands out one reference
  MComQIPtr<IKvOffsetDimension, &IID_IKvOffsetDimension> platform;
  if (made) KvsQueryInterface(made, IID_IKvOffsetDimension, platform);
  OFFSET_REFUSE(!platform.p, E_ABORT, u"RETERRIF marco, expr: !pOffsetDim ");

  KvOffsetDimensionGeometry given;
  given.firstReference = m_firstReference;
  given.secondReference = m_secondReference;
  given.startParameter = m_startParameter;
  given.stepParameter = m_stepParameter;
  given.endParameter = m_endParameter;
  const HRESULT set[] = {platform->setScale(KvGetDimScale(this)),
                         platform->setFactor(m_factor),
                         platform->setNormal(KvVector(normal())),
                         platform->setFlags(m_flags | kComputing),
                         platform->setOffsetDistance(m_offsetDistance),
                         platform->setGeometry(given)};
  for (const HRESULT hr : set) OFFSET_REFUSE(FAILED(hr), E_FAIL, u"ERRRET marco");
  OFFSET_REFUSE(FAILED(platform->compute()), E_FAIL, u"ERRRET3 marco, expr:pOffsetDim->compute() ");

  KvOffsetDimensionGeometry result;
  KvGeVector3d firstTangent, secondTangent, firstArrow, text, secondArrow;
  KvGePoint3d firstOrigin, secondOrigin, firstEnd, textBase, secondEnd;
  double offset = 0.0, length = 0.0;
  DWORD flags = 0;
  const HRESULT got[] = {platform->getGeometry(result),
                         platform->getTangents(firstTangent, secondTangent),
                         platform->getExtensionOrigins(firstOrigin, secondOrigin),
                         platform->getDirections(firstArrow, text, secondArrow),
                         platform->getDimensionLine(firstEnd, textBase, secondEnd),
                         platform->getOffsetDistance(offset),
                         platform->getMeasuredLength(length),
                         platform->getFlags(flags)};
  for (const HRESULT hr : got) OFFSET_REFUSE(FAILED(hr), E_FAIL, u"ERRRET marco");

  m_dimensionLine = result.pieces;
  m_firstReference = result.firstReference;
  m_secondReference = result.secondReference;
  m_startParameter = result.startParameter;
  m_stepParameter = result.stepParameter;
  m_endParameter = result.endParameter;
  m_firstTangent = firstTangent;
  m_secondTangent = secondTangent;
  m_firstOrigin = firstOrigin;
  m_secondOrigin = secondOrigin;
  m_firstArrowDirection = firstArrow;
  m_textDirection = text;
  m_secondArrowDirection = secondArrow;
  m_firstLineEnd = firstEnd;
  m_textBasePoint = textBase;
  m_secondLineEnd = secondEnd;
  m_offsetDistance = offset;
  m_measuredLength = length;
  m_flags = static_cast<Adesk::UInt32>(flags) & ~kComputing;
  // A text base point the host refuses leaves the text where it was, and the refresh fails.
  if (dimtmove() == 0) {
    OFFSET_REFUSE(setTextPosition(HostPoint(m_textBasePoint)) != Acad::eOk, E_FAIL,
                  u"RETERRIF marco, expr: setTextPosition(m_textBasePoint) != eOk ");
  }
  return S_OK;
}

Acad::ErrorStatus KvOffsetDimension::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  assertReadEnabled();
  const AcGePoint3d text = ProjectToPlane(textPosition(), HostPoint(m_textBasePoint), normal());
  gripPoints.append(HostPoint(m_firstOrigin));
  if (HasTarget(m_firstReference) && HasTarget(m_secondReference)) {
    gripPoints.append(HostPoint(m_secondOrigin));
    gripPoints.append(HostPoint(m_firstLineEnd));
    gripPoints.append(HostPoint(m_secondLineEnd));
  }
  gripPoints.append(text);
  return Acad::eOk;
}

Acad::ErrorStatus KvOffsetDimension::getGripPoints(AcDbGripDataPtrArray&, double, int, const AcGeVector3d&,
                                                 int) const {
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus KvOffsetDimension::subMoveGripPointsAt(const AcDbVoidPtrArray&, const AcGeVector3d&, int) {
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus KvOffsetDimension::subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  assertWriteEnabled();
  if (offset.isZeroLength()) return Acad::eOk;
  const bool follows = HasTarget(m_firstReference) && HasTarget(m_secondReference);
  for (int i = 0; i < indices.length(); ++i) {
    int grip = indices[i];
    if (!follows) {
      if (grip == 0) return transformBy(AcGeMatrix3d::translation(offset));
      if (grip != 1) continue;
      grip = 4;  // the text grip
    }
    if (grip == 4) {
      const Acad::ErrorStatus moved =
          setTextPosition(ProjectToPlane(textPosition() + offset, HostPoint(m_textBasePoint), normal()));
      if (moved != Acad::eOk) return moved;
      if (dimtmove() == 0)
        if (const int styleMove = StyleTextMove(this); styleMove != 0) setDimtmove(styleMove);
      continue;
    }
    if (grip < 0 || grip > 3) continue;

    const auto saved = std::make_tuple(m_firstReference, m_secondReference, m_startParameter, m_stepParameter,
                                       m_endParameter, m_offsetDistance);
    const auto putBack = [&] {
      std::tie(m_firstReference, m_secondReference, m_startParameter, m_stepParameter, m_endParameter,
               m_offsetDistance) = saved;
    };
    if (grip >= 2) {
      MoveLineEnd(HostPoint(grip == 2 ? m_firstLineEnd : m_secondLineEnd) + offset, grip == 2);
    } else if (const HRESULT hr = MoveExtensionOrigin(HostPoint(grip == 0 ? m_firstOrigin : m_secondOrigin) + offset,
                                                      grip == 0);
               FAILED(hr)) {
      putBack();
      return Acad::eInvalidInput;
    }
    if (FAILED(Recompute())) {
      putBack();
      return Acad::eInvalidInput;
    }
  }
  return Acad::eOk;
}

void KvOffsetDimension::MoveLineEnd(const AcGePoint3d& moved, bool first) {
  const KvGePoint3d origin = first ? m_firstOrigin : m_secondOrigin;
  const KvGeVector3d tangent = first ? m_firstTangent : m_secondTangent;
  KvGeVector3d axis = KvVector(normal());
  axis.normalize();
  KvGeVector3d across = axis.crossProduct(tangent);  // the tangent turned by pi/2 about the normal
  across.normalize();
  const KvGeVector3d toMoved = KvPoint(moved) - origin;
  const KvGePoint3d closest = origin + across * toMoved.dotProduct(across);
  double distance = closest.distanceTo(origin);
  // The snap increment is the style's dimension-line spacing (DIMDLI, as the dimension answers it):
  // near a whole multiple of it the offset takes that multiple.
  const double increment = dimdli();
  if (increment > 0.0) {
    const double multiple = std::round(distance / increment) * increment;
    if (std::fabs(distance - multiple) <= 2.0 * KvGetDimScale(this)) distance = multiple;
  }
  if (AngleAbout(tangent, closest - origin, axis) > std::numbers::pi) distance = -distance;
  m_offsetDistance = distance;
}

HRESULT KvOffsetDimension::ProjectToCurve(const AcGePoint3d& point, KvGePoint3d& onCurve, double& parameter) const {
  onCurve = KvGePoint3d();
  parameter = 0.0;
  if (!database()) {
    ReportError(E_FAIL, u"RETERRIF3 marco, expr: !pDb ", kSource, __LINE__);
    return S_FALSE;
  }
  KvsEntityGeometry pEntGeom;
  if (!HasTarget(m_firstReference) ||
      m_firstReference.getGeometry(KVS_GEOMPARAM_OBJECT_COORDINATES, pEntGeom) != S_OK)
    return S_FALSE;
  const KvGeCurve3d* pCurveM = pEntGeom.asCurve();
  if (!pCurveM) return S_FALSE;
  const KvGeMatrix3d toWorld = m_firstReference.m_transform;
  const KvGePoint3d local = KvPoint(point).transformBy(toWorld.inverse());
  parameter = pCurveM->paramOf(local);
  onCurve = pCurveM->evalPoint(parameter).transformBy(toWorld);
  return S_OK;
}

HRESULT KvOffsetDimension::MoveExtensionOrigin(const AcGePoint3d& point, bool first) {
  KvsEntityGeometry pEntGeom;
  const HRESULT fetched = HasTarget(m_firstReference)
                              ? m_firstReference.getGeometry(KVS_GEOMPARAM_OBJECT_COORDINATES, pEntGeom)
                              : E_FAIL;
  OFFSET_REFUSE(fetched != S_OK, E_FAIL, u"RETERRIF marco, expr: !pEntGeom ");
  const KvGeCurve3d* pCurveM = pEntGeom.asCurve();
  OFFSET_REFUSE(!pCurveM, E_FAIL, u"RETERRIF marco, expr: !pCurveM ");
  KvGeInterval interval;
  pCurveM->getInterval(interval);

  KvGePoint3d onCurve;
  double parameter = 0.0;
  ProjectToCurve(point, onCurve, parameter);
  if (!first) {
    m_secondReference.m_parameter = parameter;
    m_endParameter = parameter;
    return S_OK;
  }
  if (std::fabs(parameter - m_endParameter) <= kStepBeyondStart) return E_ABORT;
  double step = m_stepParameter > m_startParameter ? parameter + kStepBeyondStart : parameter - kStepBeyondStart;
  if (interval.isBoundedAbove() && step > interval.upperBound()) step -= interval.upperBound();
  if (interval.isBoundedBelow() && step < interval.lowerBound()) step += interval.upperBound();
  m_firstReference.m_parameter = parameter;
  m_startParameter = parameter;
  m_stepParameter = step;
  return S_OK;
}

Acad::ErrorStatus KvOffsetDimension::subTransformBy(const AcGeMatrix3d& xform) {
  if (const Acad::ErrorStatus status = AcDbEntity::subTransformBy(xform); status != Acad::eOk) return status;
  const KvGeMatrix3d matrix = KvMatrix(xform);
  for (int i = 0; i < m_dimensionLine.GetSize(); ++i) m_dimensionLine[i].transformBy(matrix);
  for (KvGeVector3d* vector :
       {&m_firstArrowDirection, &m_textDirection, &m_secondArrowDirection, &m_firstTangent, &m_secondTangent})
    vector->transformBy(matrix);
  for (KvGePoint3d* point : {&m_firstLineEnd, &m_textBasePoint, &m_secondLineEnd, &m_firstOrigin, &m_secondOrigin})
    point->transformBy(matrix);
  return Acad::eOk;
}
