// The platform's 3D image: one tessellated picture of a body, a triangle mesh and polylines with
// attached geometry items, as a geometry item of kind 0x10000000 holds it.
//
// Implementation notes: Kv3dImage is a stand-in interface with named methods and KvTyp's own bodies
// (a test may derive from it to answer otherwise). The system's code numbers some entries of the
// image's table (counted from 1); the map is:
//   entry 15 → addTriangles       entry 17 → addPolylines      entry 37 → addGeometry
//   entry 48 → hasFaces           entry 49 → hasPolylines
//   entry 56 → setFaceColor       entry 57 → setEdgeColor
// The meaning of the add operations' code and value arguments, and of add-geometry's second argument,
// belongs to the platform; the stand-in accepts them and keeps neither.
//
// CxImage is a stand-in class with named methods: the list of a body's 3D images, owning a reference to
// each. The two colours are platform colour words (0xFC000000, unset, for a
// new image); which parts they colour is the stand-in's choice: faces and polylines.
#pragma once

#include <KT/KT.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

namespace kvs::standin {
struct Kv3dImageData;  // the image's arrays
}  // namespace kvs::standin

// Objects are made with new (KT's allocator) with a count of 0: whoever keeps one takes the first
// reference (AddRef, or a holder such as MObjPtr<Kv3dImage, &IID_Kv3dImage>).
class KVS_KVTYP_API Kv3dImage : public virtual IKvObject {
 public:
  Kv3dImage();
  Kv3dImage(const Kv3dImage&) = delete;
  Kv3dImage& operator=(const Kv3dImage&) = delete;

  // ---- Write side ----
  // Appends numVertices vertices and numTriangles triangles (three indices each, into the vertices
  // given); normals, when given, hold one per vertex. The new vertices are numbered after the ones the
  // image has. E_INVALIDARG for a negative count or an index outside the vertices given, E_POINTER for
  // a missing array a count needs; the image is unchanged then.
  virtual HRESULT addTriangles(std::int32_t code, const KvGePoint3d* vertices, const KvGeVector3d* normals,
                               const std::int32_t* indices, std::int32_t numVertices,
                               std::int32_t numTriangles, double value);
  // Appends numPolylines polylines: counts gives each one's number of points (at least one), taken in
  // turn from points, numPoints in all. E_INVALIDARG for a negative count, a polyline without points or
  // counts that do not add up to numPoints, E_POINTER for a missing array; the image is unchanged then.
  virtual HRESULT addPolylines(std::int32_t code, const KvGePoint3d* points, const std::int32_t* counts,
                               std::int32_t numPoints, std::int32_t numPolylines, double value);
  // Appends a copy of a geometry item. E_INVALIDARG for an item that holds this image, directly or
  // through the images of its own items (the reference would keep the image alive for ever). The second
  // argument is accepted and not kept.
  virtual HRESULT addGeometry(const KvsEntityGeometry& item, std::int32_t flag = 1);
  virtual void setFaceColor(DWORD color);
  virtual void setEdgeColor(DWORD color);

  // ---- Read side ----
  virtual bool hasFaces() const;
  virtual bool hasPolylines() const;
  // Makes the vertex normals complete: a vertex without one (a zero vector) gets the normalised sum of
  // the normals of the triangles that use it, weighted by their area (zero when none does). S_OK.
  virtual HRESULT prepare();
  virtual const KvsArray<KvGePoint3d>& vertices() const;
  // Empty, or one per vertex (zero vectors where none was given, until prepare).
  virtual const KvsArray<KvGeVector3d>& normals() const;
  // For each face its vertex count (3), then its vertex indices.
  virtual const KvsArray<std::int32_t>& faceList() const;
  // The points of all polylines, one after another, and each polyline's number of points.
  virtual const KvsArray<KvGePoint3d>& polylinePoints() const;
  virtual const KvsArray<std::int32_t>& polylineCounts() const;
  virtual const kvsGeomEntArray& geometry() const;
  virtual DWORD faceColor() const;
  virtual DWORD edgeColor() const;

  // ---- Values ----
  // Replaces the content by a copy of another image's (nothing for itself).
  virtual void copyFrom(const Kv3dImage& other);
  // Points and vectors transformed (normals normalised), the attached items too.
  virtual void transformBy(const KvGeMatrix3d& matrix);
  // The box of the vertices, polyline points and attached items.
  virtual kvsBoundBlock boundBlock() const;
  // Same content (points and vectors within the global tolerance).
  bool isEqualTo(const Kv3dImage& other) const;

  // Queries: IID_Kv3dImage gives this part (through the interface table), besides IKvObject's own.
  const IID* getTypeID() override { return &IID_Kv3dImage; }
  ~Kv3dImage() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  kvs::standin::Kv3dImageData* m_pData;
};

// The 3D images of one picture of a body, in the order they were added. Each image is held with one
// reference, released by clear and by the destructor.
class KVS_KVTYP_API CxImage {
 public:
  CxImage();
  virtual ~CxImage();
  CxImage(const CxImage&) = delete;
  CxImage& operator=(const CxImage&) = delete;

  // Releases every image.
  virtual void clear();
  // Appends a new empty image (Kv3dImage's constructor) and answers it; the list keeps the reference.
  virtual Kv3dImage* add3dImage();
  // Appends an image the caller made (one reference taken); nothing for null.
  void add3dImage(Kv3dImage* image);
  virtual std::int32_t get3dImagesCount() const;
  // The image at the index (0: the first); null outside the list.
  virtual Kv3dImage* get3dImage(std::int32_t index) const;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  KvsArray<Kv3dImage*, Kv3dImage*> m_images;
};
