// The storage behind the geometry values' pointers: item payloads, polyline vertices and complex ids.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypImage.h>
#include <KvGeL/KvGeSurfaces.h>

#include <memory>
#include <utility>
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

// A 3D image item's payload: one counted reference to the image (never null).
class Kv3dImageRef {
 public:
  explicit Kv3dImageRef(Kv3dImage* image) : m_pImage(image) { m_pImage->AddRef(); }
  Kv3dImageRef(const Kv3dImageRef& other) : Kv3dImageRef(other.m_pImage) {}
  Kv3dImageRef& operator=(const Kv3dImageRef& other) {
    Kv3dImageRef copy(other);
    std::swap(m_pImage, copy.m_pImage);
    return *this;
  }
  ~Kv3dImageRef() { m_pImage->Release(); }
  Kv3dImage* get() const { return m_pImage; }

 private:
  Kv3dImage* m_pImage;
};

// A surface item's payload: its own copy of the surface (never null).
class KvSurfaceRecord {
 public:
  explicit KvSurfaceRecord(const KvGeSurface& surface) : m_pSurface(surface.copy()) {}
  KvSurfaceRecord(const KvSurfaceRecord& other) : m_pSurface(other.m_pSurface->copy()) {}
  KvSurfaceRecord& operator=(const KvSurfaceRecord& other) {
    if (this != &other) m_pSurface.reset(other.m_pSurface->copy());
    return *this;
  }
  KvGeSurface* get() const { return m_pSurface.get(); }

 private:
  std::unique_ptr<KvGeSurface> m_pSurface;
};

// The payload of a geometry item: one record per kind (xline and ray by their line classes, both
// point kinds by the point).
using KvGeomRecord = std::variant<std::monostate, KvGePoint3d, KvGeLineSeg3d, KvGeCircArc3d, KvGeEllipArc3d,
                                  KvGeNurbCurve3d, kvsPline3d, KvGeLine3d, KvGeRay3d, kvsTriangle, kvsMesh,
                                  kvsText, kvsHatch, kvsArrow, kvsObjGeomRef, kvsRepeatedShape, Kv3dImageRef,
                                  KvSurfaceRecord>;

// Items are read and dropped by the thousand as drawings open and close: a freed payload's block is kept
// for the next one (KvGeomPayloadBlocks.cpp) rather than given back to the heap and split out again.
struct KvGeomPayload {
  KvGeomRecord record;

  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
};

struct KvComplexIdData {
  KvsArray<kvsWorkID> chain;
  KvSubentIdData subent;
  KvGeMatrix3d transform;
};

}  // namespace kvs::standin
