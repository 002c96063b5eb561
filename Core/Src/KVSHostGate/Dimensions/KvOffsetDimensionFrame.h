// What the offset dimension's drawing, explosion and grips share: conversions between the host's and
// the platform's geometry values, the projection onto a plane, the angle about an axis, and the layout
// of the drawn pieces in the dimension's frame. The colour resolution and the collector of exploded
// pieces serve the other custom dimensions too.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvsStrings.h>

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcGe.h>

class AcDbMText;
class KvOffsetDimension;

#include <cmath>
#include <numbers>

inline AcGePoint3d HostPoint(const KvGePoint3d& p) { return AcGePoint3d(p.x, p.y, p.z); }
inline AcGeVector3d HostVector(const KvGeVector3d& v) { return AcGeVector3d(v.x, v.y, v.z); }
inline KvGePoint3d KvPoint(const AcGePoint3d& p) { return KvGePoint3d(p.x, p.y, p.z); }
inline KvGeVector3d KvVector(const AcGeVector3d& v) { return KvGeVector3d(v.x, v.y, v.z); }

inline KvGeMatrix3d KvMatrix(const AcGeMatrix3d& m) {
  KvGeMatrix3d result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result.entry[r][c] = m.entry[r][c];
  return result;
}
inline AcGeMatrix3d HostMatrix(const KvGeMatrix3d& m) {
  AcGeMatrix3d result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result.entry[r][c] = m.entry[r][c];
  return result;
}

// A dimension colour as drawn: by block stands for the entity's own colour.
inline AcCmColor ResolvedDimColour(const AcCmColor& colour, const AcDbEntity& entity) {
  return colour.isByBlock() ? entity.color() : colour;
}

// Collects the pieces of an exploded dimension, appended to the caller's array after what it already
// holds, and the first value the host refused in any of them (the explode then gives up its pieces and
// answers that refusal).
class DimensionPieces {
 public:
  DimensionPieces(const AcDbEntity& dim, AcDbVoidPtrArray& out, AcDbDatabase* database, double scale)
      : m_dim(dim), m_out(out), m_database(database), m_scale(scale), m_first(out.length()) {}

  // Takes the entity with the database's defaults, the colour, the linetype (when not null), the
  // dimension's layer (when it has one) and the linetype scale. The entity is appended even when a value is refused.
  AcDbEntity* Add(AcDbEntity* entity, const AcCmColor& colour, AcDbObjectId linetype = AcDbObjectId()) {
    entity->setDatabaseDefaults(m_database);
    Note(entity->setColor(colour));
    if (!linetype.isNull()) Note(entity->setLinetype(linetype));
    if (std::isfinite(m_scale) && m_scale > 0.0) Note(entity->setLinetypeScale(m_scale));
    // A dimension outside a drawing has no layer to give: the piece keeps the defaults' layer.
    if (!m_dim.layerId().isNull()) Note(entity->setLayer(m_dim.layerId()));
    m_out.append(entity);
    return entity;
  }
  // The same for an entity made in the dimension's frame, first moved into world coordinates.
  AcDbEntity* AddFromFrame(AcDbEntity* entity, const AcGeMatrix3d& frame, const AcCmColor& colour,
                           AcDbObjectId linetype = AcDbObjectId()) {
    Note(entity->transformBy(frame));
    return Add(entity, colour, linetype);
  }
  // Keeps the first refusal among the answers of the host writes to the pieces.
  void Note(Acad::ErrorStatus status) {
    if (m_refusal == Acad::eOk) m_refusal = status;
  }
  // eOk, or the first value the host refused.
  Acad::ErrorStatus refusal() const { return m_refusal; }
  // Deletes every entity appended to the array since the collector was made, shortens the array back
  // to what it held then, and answers the status.
  Acad::ErrorStatus GiveUp(Acad::ErrorStatus status) {
    for (int i = m_first; i < m_out.length(); ++i) delete static_cast<AcDbEntity*>(m_out[i]);
    m_out.setLogicalLength(m_first);
    return status;
  }

 private:
  const AcDbEntity& m_dim;
  AcDbVoidPtrArray& m_out;
  AcDbDatabase* m_database;
  double m_scale;
  int m_first;  // the array's length when the collector was made
  Acad::ErrorStatus m_refusal = Acad::eOk;
};

// The point moved along the normal onto the plane through the origin point.
inline AcGePoint3d ProjectToPlane(const AcGePoint3d& point, const AcGePoint3d& origin, const AcGeVector3d& normal) {
  AcGeVector3d axis = normal;
  if (axis.isZeroLength()) return point;
  axis.normalize();
  return point - axis * (point - origin).dotProduct(axis);
}

// The angle from a to b turning about the axis, in [0, 2 pi).
template <class Vector>
double AngleAbout(const Vector& a, const Vector& b, const Vector& axis) {
  Vector z = axis;
  z.normalize();
  const double angle = std::atan2(a.crossProduct(b).dotProduct(z), a.dotProduct(b));
  return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle;
}

// The pieces of an offset dimension besides its dimension line, in its frame (origin the first
// dimension-line end, x the reference axis, z the normal).
struct KvOffsetDimensionLayout {
  AcGeMatrix3d frame;    // frame to world
  AcGeMatrix3d toFrame;  // world to frame
  double scale = 1.0;        // s, the effective overall scale
  double gap = 0.0;          // u = |DIMGAP x s|
  double arrowSize = 0.0;    // v = |DIMASZ x s|
  double textHeight = 0.0;   // h = |DIMTXT x s|
  // The dimension line's ends with the text base point, the extension-line origins.
  AcGePoint3d firstEnd, textBase, secondEnd, firstOrigin, secondOrigin;
  AcCmColor lineColour, extensionColour, textColour;  // by block taken from the entity

  struct Arrow {
    bool drawn = false;
    AcGePoint3d tip;
    double rotation = 0.0;   // from x about z
    AcDbObjectId block;      // null: the default arrowhead
    bool tail = false;       // a short dimension's tail line from the tip to tailEnd
    AcGePoint3d tailEnd;
  } arrows[2];

  struct Extension {
    bool drawn = false;
    AcGePoint3d from, to;
  } extensions[2];

  KvsStringW text;
  double value = 0.0;
  bool drawsText = false;  // false for the value -1e100
  AcGePoint3d textLocation;  // bottom centre of the text
  AcGeVector3d textDirection{1.0, 0.0, 0.0};
  bool moved = false;  // DIMTMOVE: underline and leader
  AcGePoint3d underlineFrom, underlineTo, leaderFrom, leaderTo;
  int arcSymbol = 2;  // DIMARCSYM: 0 before the text, 1 above it, 2 none
  AcGePoint3d symbol[3];
  AcGePoint3d symbolCentre;
  double symbolRadius = 0.0;
  double symbolStart = 0.0, symbolEnd = 0.0;  // the arc's angles from x about z
};

// Lays out the dimension's pieces; false when its frame cannot be built.
bool LayOutOffsetDimension(const KvOffsetDimension& dimension, KvOffsetDimensionLayout& layout);
// The scratch text of the layout in the frame: normal z, the dimension's text style, the height, bottom
// centre at the location, along the text direction, in the text colour. eInvalidInput when the host
// refuses one of them.
Acad::ErrorStatus SetUpOffsetDimensionText(const KvOffsetDimension& dimension, const KvOffsetDimensionLayout& layout,
                                           AcDbMText& text);
