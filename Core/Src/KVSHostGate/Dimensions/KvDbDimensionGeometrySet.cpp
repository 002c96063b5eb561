// The geometry of each host dimension class written from the platform dimension's record. Every value
// is written only when the host's differs (reals compared exactly), so a matching read-only value is
// never written. The first value the host refuses ends the class's writes; each value taken before it
// is in the party's undo list.
#include "Dimensions/KvDbDimensionExchange.h"

#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDimScale.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <Host/AcDbDimensions.h>
#include <IKvModeler.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvdim {

namespace {

constexpr std::int32_t kOrdinateKind = 17;
// Only the low five bits of a record's kind are compared, so higher bits don't hide an ordinate:
// 0x31 & 0x1F is 0x11, which is 17.
constexpr std::int32_t kKindMask = 0x1F;

// There is no tolerance, so a point off by one last digit counts as different and is written. A
// NaN coordinate equals nothing, so a point holding one always counts as different.
bool Same(const AcGePoint3d& a, const KvGePoint3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
// Lengths count as well as directions: (1,0,0) and (2,0,0) are not the same here.
bool Same(const AcGeVector3d& a, const KvGeVector3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Writes a point through the class's setter when the getter answers another one; false when the host
// refuses it. The put-back writes the value the host held, which it took before.
template <class D, class G, class S>
bool WritePoint(const ExchangeParty& party, D* dim, AcGePoint3d (G::*get)() const,
                Acad::ErrorStatus (S::*set)(const AcGePoint3d&), const KvGePoint3d& point) {
  // The old point is read before the setter runs, because the put-back needs it. The getter and
  // setter have class parameters of their own, so both may be declared in a base class of D.
  const AcGePoint3d old = (dim->*get)();
  if (Same(old, point)) return true;
  // The setter runs while the arguments of Took are evaluated, so the host has already answered
  // when Took is entered. The put-back holds the bare dimension pointer, so the dimension must
  // outlive the undo list.
  return party.Took((dim->*set)(kv2ac(point)), [dim, set, old] { (void)(dim->*set)(old); });
}

// The extension arc angles of the radial and diametric classes.
template <class D>
bool WriteArcAngles(const ExchangeParty& party, D* dim, const KvDimensionData& data) {
  // The && ends the writes at the first refusal: the end angle is not tried once the start angle
  // is refused. The other writers chain their values the same way, so the order in a chain is the
  // order of the writes.
  return WriteChanged(party, dim, &D::extArcStartAngle, &D::setExtArcStartAngle, data.extArcStartAngle) &&
         WriteChanged(party, dim, &D::extArcEndAngle, &D::setExtArcEndAngle, data.extArcEndAngle);
}

// The text position as the host keeps it, unless the record uses the default position.
bool WriteSetTextPosition(const ExchangeParty& party, AcDbDimension* dim, const KvDimensionData& data,
                          const KvGePoint3d& position) {
  const KvGePoint3d origin;
  // Besides the flag, a position equal to a default-constructed point counts as the default one,
  // so such a point is not written to the host as a chosen text position.
  const bool byDefault = data.hasDataFlag(KVS_DIMDATA_DEFAULT_TEXT_POSITION) ||
                         (position.x == origin.x && position.y == origin.y && position.z == origin.z);
  // The host's text placement stays untouched, and the value counts as taken, so the caller goes
  // on with its next write.
  if (byDefault) return true;
  const bool wasDefault = dim->isUsingDefaultTextPosition();
  const AcGePoint3d old = dim->textPosition();
  // Equal coordinates are enough only when the host already uses a set position. A host on its
  // default position gets the write even when the coordinates match, since it has to leave the
  // default use.
  if (!wasDefault && Same(old, position)) return true;
  // Put back: the position the host held (which it took), then its default use (takes no value).
  return party.Took(dim->setTextPosition(kv2ac(position)), [dim, wasDefault, old] {
    (void)dim->setTextPosition(old);
    if (wasDefault) (void)dim->useDefaultTextPosition();
  });
}

// The circle or arc the measured object reference is on: a sub-entity's geometry comes from the 3D
// server, any other from the reference itself, in world coordinates.
std::optional<MeasuredCircle> MeasuredCircleOf(const KvGeometryParam& reference) {
  KvsEntityGeometry geometry;
  // Starting from a failure means that a sub-entity without a 3D server ends as "no circle", not
  // as an empty geometry taken for a real one.
  HRESULT hr = E_FAIL;
  if (reference.m_complexId.subentId().type != 0) {
    if (gp3dServer)
      hr = gp3dServer->GetSubentGeometry(reference.m_complexId, KVS_SUBENT_GEOMETRY_WORLD, geometry);
  } else {
    hr = reference.getGeometry(KVS_GEOMPARAM_WORLD_COORDINATES, geometry);
  }
  // Only S_OK passes, so another success code such as S_FALSE also gives no circle. A line or any
  // other curve gives none either, and the compute functions then receive an empty optional.
  if (hr != S_OK || geometry.geometryType() != KvsEntityGeometry::kCircArc) return std::nullopt;
  return MeasuredCircle{geometry.circarc().center(), geometry.circarc().radius()};
}

bool Codirectional(const KvGeVector3d& a, const AcGeVector3d& axis) {
  // A zero vector has no direction to normalise, so it matches no axis.
  if (a.isZeroLength()) return false;
  const KvGeVector3d unit = a.normal();
  const KvGeVector3d b = ac2kv(axis).normal();
  // For unit vectors the cross product's length is the sine of the angle between them, so the
  // limit is about 0.0057 degrees. The dot product rules out the opposite direction: (5, 0.0004,
  // 0) against X has a sine of 0.00008 and matches, while (-5, 0, 0) has a sine of 0 but a dot
  // product of -1 and does not.
  return unit.crossProduct(b).length() <= 1e-4 && unit.dotProduct(b) > 0.0;
}

bool WriteRotated(const ExchangeParty& party, AcDbRotatedDimension* dim, KvDimensionData& data) {
  using D = AcDbRotatedDimension;
  if (!WritePoint(party, dim, &D::xLine1Point, &D::setXLine1Point, data.xLine1Point) ||
      !WritePoint(party, dim, &D::xLine2Point, &D::setXLine2Point, data.xLine2Point) ||
      !WritePoint(party, dim, &D::dimLinePoint, &D::setDimLinePoint, data.dimLinePoint))
    return false;
  AcGeMatrix3d ecs;
  dim->getEcs(ecs);
  KvGeVector3d inPlane = data.direction;
  // The record's direction is in world coordinates, while the rotation is an angle in the
  // dimension's own plane. With the ECS X axis along world Y and its Z axis along world Z, a world
  // direction (0,1,0) becomes (1,0,0) and gives rotation 0, and (-1,0,0) becomes (0,1,0) and gives
  // pi/2.
  inPlane.transformBy(ac2kv(ecs).inverse());
  // atan2 needs no unit vector and answers from -pi to pi. The comparison is exact, so a host
  // rotation of 3*pi/2 differs from -pi/2 and is written again, though both mean the same angle.
  if (!WriteChanged(party, dim, &D::rotation, &D::setRotation, std::atan2(inPlane.y, inPlane.x)) ||
      !WriteChanged(party, dim, &D::oblique, &D::setOblique, data.obliqueAngle))
    return false;
  // An ordinate kind on a rotated dimension takes the ordinate layout, which the variables then write.
  if ((data.kind & kKindMask) == kOrdinateKind) {
    // These lines change the record, not the host. They stand after the last host write, so a
    // refusal above leaves the record's variables as they were.
    data.dimFlags |= KVS_DIMFLAG_SAH;
    data.dimtad = 0;
    data.dimjust = 4;
  }
  return true;
}

bool WriteAligned(const ExchangeParty& party, AcDbAlignedDimension* dim, const KvDimensionData& data) {
  using D = AcDbAlignedDimension;
  // No rotation is written, unlike for the rotated class: an aligned dimension takes its angle
  // from its two extension line points.
  return WritePoint(party, dim, &D::xLine1Point, &D::setXLine1Point, data.xLine1Point) &&
         WritePoint(party, dim, &D::xLine2Point, &D::setXLine2Point, data.xLine2Point) &&
         WritePoint(party, dim, &D::dimLinePoint, &D::setDimLinePoint, data.dimLinePoint) &&
         WriteChanged(party, dim, &D::oblique, &D::setOblique, data.obliqueAngle);
}

// The offset dimension's own members as they are, and how to put them back.
struct OffsetMembers {
  KvGeVector3d firstTangent, secondTangent;
  KvGePoint3d firstOrigin, secondOrigin;
  KvsArray<KvsEntityGeometry> pieces;
  KvGeometryParam firstReference, secondReference;
  double startParameter = 0.0, stepParameter = 0.0, endParameter = 0.0;
  KvGeVector3d firstArrow, text, secondArrow;
  KvGePoint3d firstEnd, textBase, secondEnd;
  double distance = 0.0, length = 0.0, factor = 0.0;
  DWORD flags = 0;
  KvGeVector3d axis;

  // The snapshot has to be built before the first setter of WriteOffset runs; built later, it
  // would hold new values and put those back.
  explicit OffsetMembers(const KvOffsetDimension& dim)
      : firstTangent(dim.firstTangent()), secondTangent(dim.secondTangent()), firstOrigin(dim.firstOrigin()),
        secondOrigin(dim.secondOrigin()), pieces(dim.dimensionLine()), firstReference(dim.firstReference()),
        secondReference(dim.secondReference()), startParameter(dim.startParameter()),
        stepParameter(dim.stepParameter()), endParameter(dim.endParameter()),
        firstArrow(dim.firstArrowDirection()), text(dim.textDirection()),
        secondArrow(dim.secondArrowDirection()), firstEnd(dim.firstLineEnd()), textBase(dim.textBasePoint()),
        secondEnd(dim.secondLineEnd()), distance(dim.offsetDistance()), length(dim.measuredLength()),
        factor(dim.factor()), flags(dim.flags()), axis(dim.referenceAxis()) {}

  // Each group is written back whether it was changed or not, so this works after a stop at any
  // step. A setter of the entity's own members added to WriteOffset needs its member and its call
  // here too.
  void PutBack(KvOffsetDimension& dim) const {
    dim.setTangents(firstTangent, secondTangent);
    dim.setOrigins(firstOrigin, secondOrigin);
    dim.setDimensionLine(pieces);
    dim.setReferences(firstReference, secondReference);
    dim.setParameters(startParameter, stepParameter, endParameter);
    dim.setDirections(firstArrow, text, secondArrow);
    dim.setLineEnds(firstEnd, textBase, secondEnd);
    dim.setOffsetDistance(distance);
    dim.setMeasuredLength(length);
    dim.setFlags(flags);
    dim.setFactor(factor);
    dim.setReferenceAxis(axis);
  }
};

// The offset dimension's own data come back from the platform offset dimension; a getter that fails
// leaves the entity's value as it is.
bool WriteOffset(const ExchangeParty& party, KvOffsetDimension* dim, IKvOffsetDimension* platform,
                 KvDimensionData& data) {
  // The entity's own members take any value; they are put back with the host's values.
  party.Keep([dim, old = OffsetMembers(*dim)] { old.PutBack(*dim); });
  // The locals start from the entity's values, so an argument that a succeeding getter leaves
  // alone writes back what the entity already had. The groups below follow the same pattern.
  KvGeVector3d firstTangent = dim->firstTangent(), secondTangent = dim->secondTangent();
  if (SUCCEEDED(platform->getTangents(firstTangent, secondTangent)))
    dim->setTangents(firstTangent, secondTangent);
  KvGePoint3d firstOrigin = dim->firstOrigin(), secondOrigin = dim->secondOrigin();
  if (SUCCEEDED(platform->getExtensionOrigins(firstOrigin, secondOrigin)))
    dim->setOrigins(firstOrigin, secondOrigin);
  KvOffsetDimensionGeometry geometry;
  // The pieces, references and parameters come from one call and are replaced together. This
  // structure is not filled from the entity first, so after a success the entity holds exactly
  // what the structure holds.
  if (SUCCEEDED(platform->getGeometry(geometry))) {
    dim->setDimensionLine(geometry.pieces);
    dim->setReferences(geometry.firstReference, geometry.secondReference);
    dim->setParameters(geometry.startParameter, geometry.stepParameter, geometry.endParameter);
  }
  KvGeVector3d firstArrow = dim->firstArrowDirection(), text = dim->textDirection(),
               secondArrow = dim->secondArrowDirection();
  if (SUCCEEDED(platform->getDirections(firstArrow, text, secondArrow)))
    dim->setDirections(firstArrow, text, secondArrow);
  KvGePoint3d firstEnd = dim->firstLineEnd(), textBase = dim->textBasePoint(),
              secondEnd = dim->secondLineEnd();
  if (SUCCEEDED(platform->getDimensionLine(firstEnd, textBase, secondEnd)))
    dim->setLineEnds(firstEnd, textBase, secondEnd);
  double distance = dim->offsetDistance();
  if (SUCCEEDED(platform->getOffsetDistance(distance))) dim->setOffsetDistance(distance);
  double length = dim->measuredLength();
  if (SUCCEEDED(platform->getMeasuredLength(length))) dim->setMeasuredLength(length);
  DWORD flags = dim->flags();
  if (SUCCEEDED(platform->getFlags(flags))) dim->setFlags(flags);
  // The factor the read handed to the entity-prototype part is the record's DIMLFAC.
  const double factor = data.dimlfac;
  dim->setFactor(factor);
  using D = AcDbAlignedDimension;
  // One factor goes to three places: the entity's own member, DIMALTF and DIMLFAC. With a DIMLFAC
  // of 2.5 in the record, all three hold 2.5 afterwards.
  if (!WriteChanged(party, dim, &D::dimaltf, &D::setDimaltf, factor) ||
      !WriteChanged(party, dim, &D::dimlfac, &D::setDimlfac, factor))
    return false;
  dim->setReferenceAxis(data.direction);
  // The base class's points come from the entity's own members, not from the record, so the
  // platform's origins and line ends must have been taken over above. Where a getter failed, the
  // entity's earlier point is used here.
  return WritePoint(party, dim, &D::xLine1Point, &D::setXLine1Point, dim->firstOrigin()) &&
         WritePoint(party, dim, &D::xLine2Point, &D::setXLine2Point, dim->secondOrigin()) &&
         WritePoint(party, dim, &D::dimLinePoint, &D::setDimLinePoint, dim->firstLineEnd()) &&
         WriteChanged(party, dim, &D::oblique, &D::setOblique, data.obliqueAngle);
}

bool WriteHugeRadius(const ExchangeParty& party, KvHugeRadius* dim, KvDimensionData& data) {
  JoggedRadiusIn in;
  // The record's general points have special roles in this class: the first extension point is the
  // chord point, the second is the jog, and the dimension line point is the override centre.
  in.centre = data.centerPoint;
  in.chordPoint = data.xLine1Point;
  in.jogPoint = data.xLine2Point;
  in.overrideCentre = data.dimLinePoint;
  in.direction = data.direction;
  in.normal = data.normal;
  // The circle stays empty when the measured object is not a circle or arc, or its geometry can't
  // be had.
  in.circle = MeasuredCircleOf(data.measuredObject);
  in.scale = KvGetDimScale(dim);
  // The gap and text height are the host dimension's present values, whereas WriteDiametric takes
  // them from the record.
  in.gap = dim->dimgap();
  in.textHeight = dim->dimtxt();
  const JoggedRadiusOut out = ComputeJoggedRadius(in);
  // The computed points replace the record's before any host write, so the writes below and later
  // users of the record see the same points. The undo list covers the host only; a refusal does
  // not bring the record's former points back.
  data.xLine1Point = out.chordPoint;
  data.xLine2Point = out.jogPoint;
  data.centerPoint = out.centre;
  data.dimLinePoint = out.overrideCentre;
  using R = AcDbRadialDimension;
  // The module's setters of the override centre and the jog keep their own limits: a point beyond
  // them is taken as the nearest allowed one, and only a point they cannot place is refused.
  const AcGeVector3d oldAxis = dim->referenceAxis();
  // The axis is compared with its length, without normalising, so a host axis (1,0,0) and a record
  // direction (2,0,0) lead to a write.
  if (!Same(oldAxis, data.direction) &&
      !party.Took(dim->setReferenceAxis(kv2ac(data.direction)),
                  [dim, oldAxis] { (void)dim->setReferenceAxis(oldAxis); }))
    return false;
  if (!WritePoint(party, dim, &R::chordPoint, &R::setChordPoint, data.xLine1Point) ||
      !WritePoint(party, dim, &R::center, &R::setCenter, data.centerPoint))
    return false;
  // The jog is read after the override centre is written: moving the override centre moves the jog.
  if (!WritePoint(party, dim, &KvHugeRadius::overrideCenter, &KvHugeRadius::setOverrideCenter, data.dimLinePoint) ||
      !WritePoint(party, dim, &KvHugeRadius::jogPoint, &KvHugeRadius::setJogPoint, data.xLine2Point))
    return false;
  // Naming R makes the template use the angle members as the radial class declares them, with the
  // jogged dimension passed as its base.
  return WriteArcAngles<R>(party, dim, data);
}

bool WriteRadial(const ExchangeParty& party, AcDbRadialDimension* dim, const KvDimensionData& data) {
  using R = AcDbRadialDimension;
  if (!WritePoint(party, dim, &R::chordPoint, &R::setChordPoint, data.xLine1Point) ||
      !WritePoint(party, dim, &R::center, &R::setCenter, data.centerPoint) ||
      !WriteSetTextPosition(party, dim, data, data.textPosition) || !WriteArcAngles(party, dim, data))
    return false;
  // The leader is how far the text lies beyond the radius, and never negative. With the centre at
  // 0, the chord point at 5 and the text at 8 on one line it is 8 - 5 = 3; with the text at 2 it
  // would be -3 and becomes 0.
  const double leader = std::max(
      0.0, data.textPosition.distanceTo(data.centerPoint) - data.xLine1Point.distanceTo(data.centerPoint));
  return WriteChanged(party, dim, &R::leaderLength, &R::setLeaderLength, leader);
}

bool WriteDiametric(const ExchangeParty& party, AcDbDiametricDimension* dim, const KvDimensionData& data) {
  // The record is only read here: the computed points go straight to the host, unlike in
  // WriteHugeRadius, which also stores them in the record.
  DiameterIn in;
  in.chordPoint = data.xLine1Point;
  in.farChordPoint = data.xLine2Point;
  in.textPosition = data.textPosition;
  in.circle = MeasuredCircleOf(data.measuredObject);
  in.scale = KvGetDimScale(dim);
  // Gap, text height and arrow size come from the record, so the layout is computed with the
  // values being written; only the scale is asked of the host dimension.
  in.gap = data.dimgap;
  in.textHeight = data.dimtxt;
  in.arrowSize = data.dimasz;
  const DiameterOut out = ComputeDiameter(in);
  using D = AcDbDiametricDimension;
  // The text position compared and written is the computed one, but the record's flag still
  // decides whether it is written at all. The leader length belongs to the same computed layout
  // and goes last.
  return WritePoint(party, dim, &D::chordPoint, &D::setChordPoint, out.chordPoint) &&
         WritePoint(party, dim, &D::farChordPoint, &D::setFarChordPoint, out.farChordPoint) &&
         WriteArcAngles(party, dim, data) && WriteSetTextPosition(party, dim, data, out.textPosition) &&
         WriteChanged(party, dim, &D::leaderLength, &D::setLeaderLength, out.leaderLength);
}

// Only a constraint-driven dimension keeps its four raw points in the record.
bool WriteTwoLine(const ExchangeParty& party, AcDb2LineAngularDimension* dim, const KvDimensionData& data) {
  // Without a constraint the host's lines stay as they are, and the answer is true because nothing
  // was refused.
  if (!data.constraintDriven) return true;
  using D = AcDb2LineAngularDimension;
  // The record has no field named for the first line's start, so its centre point carries it; the
  // second line has its own start field. The dimension line point becomes the arc point.
  return WritePoint(party, dim, &D::xLine1Start, &D::setXLine1Start, data.centerPoint) &&
         WritePoint(party, dim, &D::xLine1End, &D::setXLine1End, data.xLine1Point) &&
         WritePoint(party, dim, &D::xLine2Start, &D::setXLine2Start, data.secondLineStart) &&
         WritePoint(party, dim, &D::xLine2End, &D::setXLine2End, data.xLine2Point) &&
         WritePoint(party, dim, &D::arcPoint, &D::setArcPoint, data.dimLinePoint);
}

bool WriteArcLengthModule(const ExchangeParty& party, KvArcDimension* dim, const KvDimensionData& data) {
  using D = KvArcDimension;
  using T = AcDb3PointAngularDimension;
  // The arc point is named through the three-point base class and the other points through the
  // module's class, which WritePoint allows because it takes the accessors' class separately.
  return WritePoint(party, dim, &D::centerPoint, &D::setCenterPoint, data.centerPoint) &&
         WritePoint(party, dim, &D::xLine1Point, &D::setXLine1Point, data.xLine1Point) &&
         WritePoint(party, dim, &D::xLine2Point, &D::setXLine2Point, data.xLine2Point) &&
         WritePoint(party, dim, &T::arcPoint, &T::setArcPoint, data.dimLinePoint);
}

bool WriteThreePoint(const ExchangeParty& party, AcDb3PointAngularDimension* dim) {
  // The record is reached through the party without a test for null; WriteDimensionGeometry has
  // already refused a party without one.
  KvDimensionData& data = *party.data;
  using D = AcDb3PointAngularDimension;
  // The extension points go to the host in the record's order, before the exchange test, so an
  // exchange of sides below does not change which point is the host's first.
  if (!WritePoint(party, dim, &D::xLine1Point, &D::setXLine1Point, data.xLine1Point) ||
      !WritePoint(party, dim, &D::xLine2Point, &D::setXLine2Point, data.xLine2Point))
    return false;
  const bool exchanged = ThreePointAngularExchanges(data.centerPoint, data.xLine1Point, data.xLine2Point,
                                                    data.dimLinePoint, data.normal);
  if (exchanged) {
    // The record exchanges its sides while its points stand exchanged.
    std::swap(data.xLine1Point, data.xLine2Point);
    data.exchangeSides();
    // The second swap undoes the first. With points A and B, exchangeSides() runs while the record
    // holds B and A, and afterwards they are turned round again, so the side data change while the
    // points keep their places.
    std::swap(data.xLine1Point, data.xLine2Point);
  }
  if (!WritePoint(party, dim, &D::centerPoint, &D::setCenterPoint, data.centerPoint) ||
      !WritePoint(party, dim, &D::arcPoint, &D::setArcPoint, data.dimLinePoint))
    return false;
  if (data.hasDataFlag(KVS_DIMDATA_ORDINATE_LAYOUT)) {
    data.dimFlags |= KVS_DIMFLAG_SAH;
    data.dimtad = 0;
    std::int32_t first = data.dimblk1Arrow, second = data.dimblk2Arrow;
    // Only local copies are swapped, so the justification is chosen for the exchanged sides while
    // the record's own arrows stay in place.
    if (party.sidesExchanged) std::swap(first, second);
    data.dimjust = ThreePointAngularJust(exchanged, first, second);
    // The justification is written to the host at once and also kept in the record, so both agree
    // when the variables are handled.
    if (!WriteChanged(party, dim, &D::dimjust, &D::setDimjust, data.dimjust)) return false;
  } else if (dim->dimjust() > 2) {
    // Outside the ordinate layout, a host justification of 3 or 4 sets the record's to 0, while 0
    // to 2 leave the record's value alone. The host itself is not changed here.
    data.dimjust = 0;
  }
  return true;
}

bool WriteOrdinate(const ExchangeParty& party, AcDbOrdinateDimension* dim, const KvDimensionData& data) {
  using D = AcDbOrdinateDimension;
  // The numbering runs the other way here: the second extension point is the measured feature, and
  // the first is the origin it is measured from.
  if (!WritePoint(party, dim, &D::definingPoint, &D::setDefiningPoint, data.xLine2Point) ||
      !WritePoint(party, dim, &D::origin, &D::setOrigin, data.xLine1Point) ||
      !WritePoint(party, dim, &D::leaderEndPoint, &D::setLeaderEndPoint, data.dimLinePoint))
    return false;
  // The axis choice takes no value; put back, the host's former axis is chosen again.
  const bool wasX = dim->isUsingXAxis();
  const auto putAxisBack = [dim, wasX] { (void)(wasX ? dim->useXAxis() : dim->useYAxis()); };
  AcGeMatrix3d ecs;
  dim->getEcs(ecs);
  AcGePoint3d origin;
  AcGeVector3d xAxis, yAxis, zAxis;
  ecs.getCoordSystem(origin, xAxis, yAxis, zAxis);
  // The direction is held against the dimension's own axes, not the world's. With an unturned ECS,
  // (0,3,0) picks Y; the length does not matter.
  if (Codirectional(data.direction, xAxis)) {
    if (!dim->isUsingXAxis()) return party.Took(dim->useXAxis(), putAxisBack);
  } else if (Codirectional(data.direction, yAxis)) {
    if (!dim->isUsingYAxis()) return party.Took(dim->useYAxis(), putAxisBack);
  }
  // A direction along neither axis, such as a slanted, reversed or zero one, leaves the host's
  // axis choice as it was and counts as taken.
  return true;
}

bool WriteArcLength(const ExchangeParty& party, AcDbArcDimension* dim, const KvDimensionData& data) {
  using D = AcDbArcDimension;
  // The centre and the arc point follow the two extension points, and the record is left
  // unchanged.
  return WritePoint(party, dim, &D::xLine1Point, &D::setXLine1Point, data.xLine1Point) &&
         WritePoint(party, dim, &D::xLine2Point, &D::setXLine2Point, data.xLine2Point) &&
         WritePoint(party, dim, &D::centerPoint, &D::setCenterPoint, data.centerPoint) &&
         WritePoint(party, dim, &D::arcPoint, &D::setArcPoint, data.dimLinePoint);
}

}  // namespace

// Picks the writer by the dimension's class. S_OK means each value was taken or already matched.
// After a refusal the host keeps the values taken so far until the party's undo list is run, which
// this function does not do.
HRESULT WriteDimensionGeometry(AcDbDimension* pDim, const ExchangeParty& party) {
  if (!pDim || !party.data) return E_INVALIDARG;
  KvDimensionData& data = *party.data;
  // An offset dimension takes its data through the platform offset dimension, when it is one.
  MComQIPtr<IKvOffsetDimension, &IID_IKvOffsetDimension> offsetPlatform;
  if (party.offsetDimension) offsetPlatform = party.sink;
  // Both sides must be offset dimensions: the sink has to offer the platform interface and the
  // host entity has to be of the module's class. If either is missing, this is null and an offset
  // entity is written as a plain aligned dimension.
  auto* offset = offsetPlatform ? KvOffsetDimension::cast(pDim) : nullptr;
  bool taken = false;
  // The order of the tests matters, because a cast to a base class also succeeds for its derived
  // classes. The offset class must come before the aligned one, the jogged radius before the
  // radial one, and the module's arc dimension before the three-point one; otherwise their own
  // data would never be written.
  if (auto* rotated = AcDbRotatedDimension::cast(pDim)) {
    taken = WriteRotated(party, rotated, data);
  } else if (offset) {
    taken = WriteOffset(party, offset, offsetPlatform, data);
  } else if (auto* aligned = AcDbAlignedDimension::cast(pDim)) {
    taken = WriteAligned(party, aligned, data);
  } else if (auto* huge = KvHugeRadius::cast(pDim)) {
    taken = WriteHugeRadius(party, huge, data);
  } else if (auto* radial = AcDbRadialDimension::cast(pDim)) {
    taken = WriteRadial(party, radial, data);
  } else if (auto* diametric = AcDbDiametricDimension::cast(pDim)) {
    taken = WriteDiametric(party, diametric, data);
  } else if (auto* twoLine = AcDb2LineAngularDimension::cast(pDim)) {
    taken = WriteTwoLine(party, twoLine, data);
  } else if (auto* arcModule = KvArcDimension::cast(pDim)) {
    taken = WriteArcLengthModule(party, arcModule, data);
  } else if (auto* threePoint = AcDb3PointAngularDimension::cast(pDim)) {
    taken = WriteThreePoint(party, threePoint);
  } else if (auto* ordinate = AcDbOrdinateDimension::cast(pDim)) {
    taken = WriteOrdinate(party, ordinate, data);
  } else if (auto* arcLength = AcDbArcDimension::cast(pDim)) {
    taken = WriteArcLength(party, arcLength, data);
  } else {
    // A class without a writer fails before anything is written, so there is nothing to put back.
    return E_FAIL;
  }
  // A refusal gets a code of its own, so the caller can tell it from a class that is not handled.
  RETERRIF(!taken, KVS_E_DIM_VALUE_REFUSED);
  return S_OK;
}

}  // namespace kvdim
