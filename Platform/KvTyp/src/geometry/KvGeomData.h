// The storage behind the geometry values' pointers: item payloads, polyline vertices and complex ids.
#pragma once

#include <KvTyp/KvTypGeometry.h>

#include <memory>
#include <variant>
#include <vector>

namespace kvs::standin {

// One polyline vertex and the segment it starts; an elliptical or NURBS segment keeps its curve.
struct KvPlineVertex {
  KvGePoint3d point;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  std::int32_t persistentData = -1;
  std::unique_ptr<KvGeCurve3d> curve;

  KvPlineVertex() = default;
  KvPlineVertex(const KvPlineVertex& other)
      : point(other.point),
        bulge(other.bulge),
        startWidth(other.startWidth),
        endWidth(other.endWidth),
        persistentData(other.persistentData),
        curve(other.curve ? other.curve->copy() : nullptr) {}
  KvPlineVertex& operator=(const KvPlineVertex& other) {
    if (this != &other) *this = KvPlineVertex(other);
    return *this;
  }
  KvPlineVertex(KvPlineVertex&&) = default;
  KvPlineVertex& operator=(KvPlineVertex&&) = default;
};

struct KvPlineData {
  std::vector<KvPlineVertex> vertices;
  KvGeVector3d normal{0.0, 0.0, 1.0};
  double constantWidth = 0.0;
  bool closed = false;
  std::int32_t userData = 0;
};

// The payload of a geometry item: one record per kind (xline and ray by their line classes).
using KvGeomRecord = std::variant<std::monostate, KvGePoint3d, KvGeLineSeg3d, KvGeCircArc3d, KvGeEllipArc3d,
                                  KvGeNurbCurve3d, kvsPline3d, KvGeLine3d, KvGeRay3d, kvsTriangle, kvsMesh,
                                  kvsText, kvsHatch, kvsArrow, kvsObjGeomRef, kvsRepeatedShape>;

struct KvGeomPayload {
  KvGeomRecord record;
};

struct KvComplexIdData {
  KvsArray<kvsWorkID> chain;
  KvSubentIdData subent;
  KvGeMatrix3d transform;
};

}  // namespace kvs::standin
