// The 3D image and its geometry item, the mesh's grid form and per-element data, the object reference's
// temporary object, and the second point kind with its stream form.
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypImage.h>
#include <KvTyp/KvTypStream.h>
#include <KvsPtr.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ImagePtr = MObjPtr<Kv3dImage, &IID_Kv3dImage>;

template <class T>
std::vector<T> Items(const KvsArray<T>& array) {
  return std::vector<T>(array.GetData(), array.GetData() + array.GetSize());
}

// A unit square of two triangles at height z, without normals.
void AddSquare(Kv3dImage& image, double z) {
  // The corners run counterclockwise seen from +Z, and both triangles keep that turn, so each face
  // normal is (0, 0, 1), which the test of prepare() relies on.
  const KvGePoint3d corners[] = {KvGePoint3d(0, 0, z), KvGePoint3d(1, 0, z), KvGePoint3d(1, 1, z),
                                 KvGePoint3d(0, 1, z)};
  const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
  // ASSERT_EQ returns from the function it stands in, which needs a void one; SampleImage returns
  // a pointer and so uses EXPECT_EQ. Callers go on after a failure here.
  ASSERT_EQ(image.addTriangles(8, corners, nullptr, indices, 4, 2, 1.0), S_OK);
}

// An image with a square, one normal-carrying triangle, two polylines, colours and an attached item.
ImagePtr SampleImage() {
  ImagePtr image(new Kv3dImage);
  AddSquare(*image, 0.0);
  const KvGePoint3d tip[] = {KvGePoint3d(0, 0, 5), KvGePoint3d(1, 0, 5), KvGePoint3d(0, 1, 5)};
  const KvGeVector3d up[] = {KvGeVector3d(0, 0, 1), KvGeVector3d(0, 0, 1), KvGeVector3d(0, 0, 1)};
  // Indices count from this call's own first vertex; the image renumbers them to 4, 5, 6 behind
  // the square's four vertices.
  const std::int32_t triangle[] = {0, 1, 2};
  EXPECT_EQ(image->addTriangles(8, tip, up, triangle, 3, 1, 1.0), S_OK);
  const KvGePoint3d points[] = {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), KvGePoint3d(2, 2, 0),
                                KvGePoint3d(5, 5, 5), KvGePoint3d(6, 5, 5)};
  // The counts cut the one run of points into lines and must add up to it: 3 + 2 = 5.
  const std::int32_t counts[] = {3, 2};
  EXPECT_EQ(image->addPolylines(8, points, counts, 5, 2, 1.0), S_OK);
  image->setFaceColor(0xC2000001);
  image->setEdgeColor(0xC2000005);
  EXPECT_EQ(image->addGeometry(KvsEntityGeometry(KvGePoint3d(-1, -1, -1))), S_OK);
  return image;
}

TEST(Kv3dImage, TrianglesPolylinesAndPreparedNormals) {
  ImagePtr image(new Kv3dImage);
  EXPECT_FALSE(image->hasFaces());
  EXPECT_FALSE(image->hasPolylines());
  EXPECT_EQ(image->faceColor(), KVS_COLOR_UNSET);
  image = SampleImage();
  EXPECT_TRUE(image->hasFaces());
  EXPECT_TRUE(image->hasPolylines());
  // The second batch is numbered after the first; normals padded with zeros for the first batch.
  EXPECT_EQ(Items(image->faceList()), (std::vector<std::int32_t>{3, 0, 1, 2, 3, 0, 2, 3, 3, 4, 5, 6}));
  // Four vertices of the square and three of the triangle. The square came without normals, so its
  // four places hold zero vectors to keep normals and vertices in step.
  ASSERT_EQ(image->vertices().GetSize(), 7);
  ASSERT_EQ(image->normals().GetSize(), 7);
  EXPECT_TRUE(image->normals()[0].isZeroLength());
  EXPECT_EQ(Items(image->polylineCounts()), (std::vector<std::int32_t>{3, 2}));
  EXPECT_EQ(image->polylinePoints().GetSize(), 5);
  EXPECT_EQ(image->geometry().GetSize(), 1);

  // A bent strip: the shared vertices get the area-weighted mean of their faces' normals, given ones stay.
  ASSERT_EQ(image->prepare(), S_OK);
  // The square's zero normals are now filled from its flat faces, and the triangle's own, 4 to 6,
  // already pointed up.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(image->normals()[i].isEqualTo(KvGeVector3d(0, 0, 1))) << i;
  ImagePtr bent(new Kv3dImage);
  const KvGePoint3d strip[] = {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0),
                               KvGePoint3d(0, 0, 1)};
  const std::int32_t faces[] = {0, 1, 2, 0, 1, 3};  // +Z face and -Y face sharing the edge 0-1
  ASSERT_EQ(bent->addTriangles(8, strip, nullptr, faces, 4, 2, 1.0), S_OK);
  ASSERT_EQ(bent->prepare(), S_OK);
  // Both faces have area 1/2, so at vertex 0 their normals (0, 0, 1) and (0, -1, 0) weigh the
  // same: the sum (0, -1, 1) over its length, the root of 2, gives (0, -h, h). Vertices 2 and 3
  // belong to one face each and take its normal unchanged.
  const double h = 1.0 / std::sqrt(2.0);
  EXPECT_TRUE(bent->normals()[0].isEqualTo(KvGeVector3d(0, -h, h)));
  EXPECT_TRUE(bent->normals()[2].isEqualTo(KvGeVector3d(0, 0, 1)));
  EXPECT_TRUE(bent->normals()[3].isEqualTo(KvGeVector3d(0, -1, 0)));
}

TEST(Kv3dImage, RefusedAddsLeaveTheImageUnchanged) {
  const KvGePoint3d p[] = {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0)};
  // Valid for three vertices. Passed with a vertex count of 2, its index 2 lies past the batch,
  // even though the image already has seven vertices it could have meant.
  const std::int32_t inside[] = {0, 1, 2};
  const std::int32_t outside[] = {0, 1, 3};
  const std::int32_t negative[] = {0, -1, 2};
  const std::int32_t counts[] = {2, 1};
  // The sum matches the three points, so only the line of zero points is wrong.
  const std::int32_t empty[] = {3, 0};
  struct Case {
    const char* what;
    std::function<HRESULT(Kv3dImage&)> add;
    HRESULT expected;
  };
  const Case cases[] = {
      {"index past the vertices",
       [&](Kv3dImage& i) { return i.addTriangles(8, p, nullptr, outside, 3, 1, 1); }, E_INVALIDARG},
      {"negative index", [&](Kv3dImage& i) { return i.addTriangles(8, p, nullptr, negative, 3, 1, 1); },
       E_INVALIDARG},
      {"index of earlier vertices",
       [&](Kv3dImage& i) { return i.addTriangles(8, p, nullptr, inside, 2, 1, 1); }, E_INVALIDARG},
      {"negative vertex count", [&](Kv3dImage& i) { return i.addTriangles(8, p, nullptr, inside, -3, 1, 1); },
       E_INVALIDARG},
      {"no indices", [&](Kv3dImage& i) { return i.addTriangles(8, p, nullptr, nullptr, 3, 1, 1); },
       E_POINTER},
      {"counts short of the points", [&](Kv3dImage& i) { return i.addPolylines(8, p, counts, 2, 2, 1); },
       E_INVALIDARG},
      {"polyline without points", [&](Kv3dImage& i) { return i.addPolylines(8, p, empty, 3, 2, 1); },
       E_INVALIDARG},
      {"negative polyline count", [&](Kv3dImage& i) { return i.addPolylines(8, p, counts, 3, -1, 1); },
       E_INVALIDARG},
      {"no points", [&](Kv3dImage& i) { return i.addPolylines(8, nullptr, counts, 3, 2, 1); }, E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImagePtr image = SampleImage();
    ImagePtr before = SampleImage();
    EXPECT_EQ(c.add(*image), c.expected);
    EXPECT_TRUE(image->isEqualTo(*before));
  }
}

TEST(Kv3dImage, CopyCompareTransformBoxAndCycles) {
  ImagePtr image = SampleImage();
  ImagePtr copy(new Kv3dImage);
  copy->copyFrom(*image);
  EXPECT_TRUE(copy->isEqualTo(*image));
  copy->setEdgeColor(0xC2000006);
  EXPECT_FALSE(copy->isEqualTo(*image));

  KvGeMatrix3d move;
  move.setToTranslation(KvGeVector3d(10, 0, 0));
  // Copied afresh, which also puts back the edge colour changed above, so that only the move sets
  // the two apart.
  copy->copyFrom(*image);
  copy->transformBy(move);
  EXPECT_TRUE(copy->vertices()[1].isEqualTo(KvGePoint3d(11, 0, 0)));
  EXPECT_TRUE(copy->polylinePoints()[4].isEqualTo(KvGePoint3d(16, 5, 5)));
  EXPECT_TRUE(copy->geometry()[0].point().isEqualTo(KvGePoint3d(9, -1, -1)));
  KvGePoint3d low, high;
  // The box takes in the attached item too: its point (-1, -1, -1), moved by 10 along X, is the
  // low corner (9, -1, -1), and the last polyline point (6, 5, 5) gives the high corner (16, 5,
  // 5).
  copy->boundBlock().getMinMaxPoints(low, high);
  EXPECT_TRUE(low.isEqualTo(KvGePoint3d(9, -1, -1)));
  EXPECT_TRUE(high.isEqualTo(KvGePoint3d(16, 5, 5)));

  // An item holding the image itself, or an image that holds it, would keep it alive for ever.
  EXPECT_EQ(image->addGeometry(KvsEntityGeometry(image.p)), E_INVALIDARG);
  ImagePtr outer(new Kv3dImage);
  ASSERT_EQ(outer->addGeometry(KvsEntityGeometry(image.p)), S_OK);
  // One step removed: outer already holds image, so accepting outer here would close a ring of
  // counted references.
  EXPECT_EQ(image->addGeometry(KvsEntityGeometry(outer.p)), E_INVALIDARG);
  EXPECT_EQ(image->geometry().GetSize(), 1);
}

TEST(KvsEntityGeometry, ImageItemsHoldOneCountedReference) {
  ImagePtr image = SampleImage();
  ASSERT_EQ(image->GetKtRefCount(), 1);
  {
    KvsEntityGeometry item(image.p);
    EXPECT_EQ(item.geometryType(), KvsEntityGeometry::kImage3d);
    EXPECT_EQ(item.image3d(), image.p);
    EXPECT_EQ(image->GetKtRefCount(), 2);
    kvsGeomEntArray list;
    list.Add(item);
    list.Add(item);
    // The holders are image, item and the two entries of the list.
    EXPECT_EQ(image->GetKtRefCount(), 4);
    list.RemoveAt(0);
    EXPECT_EQ(image->GetKtRefCount(), 3);
    EXPECT_EQ(list[0].image3d(), image.p);

    // Equal by content; a transform copies the image others hold, so theirs stays where it was.
    ImagePtr twin = SampleImage();
    // The item shares twin with the local pointer, so the transform finds another holder and has
    // to work on a copy of its own.
    KvsEntityGeometry other(twin.p);
    EXPECT_TRUE(other == item);
    KvGeMatrix3d move;
    move.setToTranslation(KvGeVector3d(0, 0, 3));
    other.transformBy(move);
    EXPECT_NE(other.image3d(), twin.p);
    EXPECT_TRUE(twin->vertices()[0].isEqualTo(KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(other.image3d()->vertices()[0].isEqualTo(KvGePoint3d(0, 0, 3)));
    EXPECT_FALSE(other == item);
    KvGePoint3d low, high;
    other.getBoundBlock().getMinMaxPoints(low, high);
    // The image's own attached point is carried along: (-1, -1, -1) plus 3 along Z gives (-1, -1,
    // 2).
    EXPECT_TRUE(low.isEqualTo(KvGePoint3d(-1, -1, 2)));

    EXPECT_FALSE(item.setImage3d(nullptr));
    EXPECT_EQ(item.image3d(), image.p);
    // Becoming a point gives up the image reference: of the three holders, image and the list
    // entry remain.
    item.setPoint(KvGePoint3d(1, 2, 3));
    EXPECT_EQ(item.image3d(), nullptr);
    EXPECT_EQ(image->GetKtRefCount(), 2);
  }
  EXPECT_EQ(image->GetKtRefCount(), 1);
  EXPECT_TRUE(KvsEntityGeometry(static_cast<Kv3dImage*>(nullptr)).isNull());
}

// ---- Mesh ---------------------------------------------------------------------------------------------

TEST(kvsMesh, GridFormValidityAndCounts) {
  struct Case {
    const char* what;
    // Two rows aim at the multiplication: -3 × -4 is 12 and equals the vertex count, and 0x10000 ×
    // 0x10000 is 2^32, which wraps to 0 in 32 bits and would match an empty vertex array. Both
    // must be refused by their sizes.
    std::int32_t rows, columns, vertices;
    int vertexData, edgeData, faceData;
    bool valid;
    // Counted from rows and columns alone: a usable size with the wrong number of vertices still
    // answers 6 and 17, while one row, no size or an overflow answers 0.
    int faces, edges;
  };
  // A 3 × 4 grid: 6 faces, 3 × 3 edges along the rows and 2 × 4 along the columns.
  const Case cases[] = {
      {"bare grid", 3, 4, 12, 0, 0, 0, true, 6, 17},
      {"with every array", 3, 4, 12, 12, 17, 6, true, 6, 17},
      {"vertices short of rows × columns", 3, 4, 11, 0, 0, 0, false, 6, 17},
      {"vertices beyond rows × columns", 3, 4, 13, 0, 0, 0, false, 6, 17},
      {"one row", 1, 12, 12, 0, 0, 0, false, 0, 0},
      {"no size", 0, 0, 0, 0, 0, 0, false, 0, 0},
      {"negative size", -3, -4, 12, 0, 0, 0, false, 0, 0},
      {"size past an int", 0x10000, 0x10000, 0, 0, 0, 0, false, 0, 0},
      {"vertex data short", 3, 4, 12, 11, 0, 0, false, 6, 17},
      {"edge data short", 3, 4, 12, 0, 16, 0, false, 6, 17},
      {"face data long", 3, 4, 12, 0, 0, 7, false, 6, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvsMesh mesh;
    mesh.rows = c.rows;
    mesh.columns = c.columns;
    for (int i = 0; i < c.vertices; ++i) mesh.vertices.Add(KvGePoint3d(i % 4, i / 4, 0));
    for (int i = 0; i < c.vertexData; ++i) {
      mesh.normals.Add(KvGeVector3d(0, 0, 1));
      mesh.vertexColors.Add(0xC2000001);
    }
    for (int i = 0; i < c.edgeData; ++i) {
      mesh.edgeLinetypes.Add(2);
      mesh.edgeVisibilities.Add(1);
      mesh.edgeColors.Add(0xC2000003);
    }
    for (int i = 0; i < c.faceData; ++i) {
      mesh.faceNormals.Add(KvGeVector3d(0, 0, 1));
      mesh.faceVisibilities.Add(1);
      mesh.faceTransparencies.Add(128);
      mesh.faceColors.Add(0xC2000004);
    }
    // Having no face list makes a mesh a grid, even with no size or a negative one; whether it is
    // a usable grid is for isValid().
    EXPECT_TRUE(mesh.isGrid());
    EXPECT_EQ(mesh.isValid(), c.valid);
    EXPECT_EQ(mesh.numFaces(), c.faces);
    EXPECT_EQ(mesh.numEdges(), c.edges);
  }
}

// The face-list form checks its data arrays against its faces and edges (one edge per face corner).
TEST(kvsMesh, FaceListDataArraysFollowFacesAndEdges) {
  kvsMesh mesh;
  for (int i = 0; i < 5; ++i) mesh.vertices.Add(KvGePoint3d(i, i * i, 0));
  // Each face is its corner count followed by its corner indices: a triangle 0 1 2 and a
  // quadrilateral 0 2 3 4, with 3 + 4 = 7 edges.
  for (std::int32_t f : {3, 0, 1, 2, 4, 0, 2, 3, 4}) mesh.faces.Add(f);
  EXPECT_EQ(mesh.numFaces(), 2);
  EXPECT_EQ(mesh.numEdges(), 7);
  for (int i = 0; i < 7; ++i) mesh.edgeVisibilities.Add(i % 2);
  mesh.faceColors.Add(0xC2000001);
  EXPECT_FALSE(mesh.isValid());
  mesh.faceColors.Add(0xC2000002);
  EXPECT_TRUE(mesh.isValid());
  // Entry 4 is the second face's count, so entry 5 is its first corner; with five vertices the
  // highest valid index is 4.
  mesh.faces[5] = 5;  // a face index outside the vertices
  EXPECT_FALSE(mesh.isValid());
}

TEST(kvsMesh, BothFormsCopyCompareAndTransform) {
  kvsMesh grid;
  // A 2 × 2 grid has 4 vertices, 2 × 1 + 1 × 2 = 4 edges and 1 face, which sets the length of
  // every array filled below.
  grid.rows = 2;
  grid.columns = 2;
  for (int i = 0; i < 4; ++i) grid.vertices.Add(KvGePoint3d(i % 2, i / 2, 0));
  for (int i = 0; i < 4; ++i) grid.vertexColors.Add(0xC2000001 + i);
  for (int i = 0; i < 4; ++i) grid.edgeLinetypes.Add(i);
  grid.faceNormals.Add(KvGeVector3d(0, 0, 2));
  grid.faceTransparencies.Add(77);
  ASSERT_TRUE(grid.isValid());

  const KvsEntityGeometry item(grid);
  const KvsEntityGeometry copy(item);
  EXPECT_TRUE(copy == item);
  EXPECT_TRUE(copy.mesh() == grid);
  // Each per-element array counts in the comparison.
  const std::vector<std::function<void(kvsMesh&)>> changes = {
      [](kvsMesh& m) { m.vertexColors[3] = 0; },        [](kvsMesh& m) { m.edgeLinetypes[0] = 9; },
      [](kvsMesh& m) { m.faceTransparencies[0] = 78; }, [](kvsMesh& m) { m.faceNormals[0].x = 1; },
      [](kvsMesh& m) { m.edgeVisibilities.Add(1); },    [](kvsMesh& m) { m.columns = 3; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    kvsMesh changed = grid;
    changes[i](changed);
    EXPECT_FALSE(changed == grid) << i;
  }
  KvGeMatrix3d turn;
  turn.setToRotation(3.14159265358979323846 / 2, KvGeVector3d(1, 0, 0));
  KvsEntityGeometry turned(item);
  turned.transformBy(turn);
  // The quarter turn about X takes (0, 0, 2) to (0, -2, 0), and the answer is (0, -1, 0): face
  // normals come out with unit length. Vertex 3 goes from (1, 1, 0) to (1, 0, 1).
  EXPECT_TRUE(turned.mesh().faceNormals[0].isEqualTo(KvGeVector3d(0, -1, 0)));
  EXPECT_TRUE(turned.mesh().vertices[3].isEqualTo(KvGePoint3d(1, 0, 1)));
}

// ---- Object reference ------------------------------------------------------------------------------------

// A platform object that stands in for a temporary object.
class Probe : public IKvObject {};

TEST(kvsObjGeomRef, TemporaryObjectIsCountedThroughCopies) {
  MObjPtr<IKvObject> probe(new Probe);
  ASSERT_EQ(probe->GetKtRefCount(), 1);
  kvsObjGeomRef reference;
  EXPECT_EQ(reference.getTmpObj(), nullptr);
  reference.id = kvsWorkID(KvsPlatformGuid(0x51, 0x0042));
  reference.flags = 2;
  reference.setTmpObj(probe.p);
  reference.setTmpObj(probe.p);  // the same object again keeps one count
  EXPECT_EQ(probe->GetKtRefCount(), 2);
  {
    const KvsEntityGeometry item(reference);
    // Two more counts on top of probe and reference: one for the item, one for the copy taken out
    // of it.
    kvsObjGeomRef copy = item.objGRef();
    EXPECT_EQ(copy.getTmpObj(), probe.p);
    EXPECT_EQ(probe->GetKtRefCount(), 4);
    EXPECT_TRUE(copy == reference);
    copy.setTmpObj(nullptr);
    EXPECT_FALSE(copy == reference);  // a reference without the object shows something else
    copy = reference;
    EXPECT_EQ(probe->GetKtRefCount(), 4);
  }
  EXPECT_EQ(probe->GetKtRefCount(), 2);

  // The stream keeps the id, transform and flags; the temporary object stays in memory only.
  KvsStreamPtr written, copy;
  ASSERT_EQ(kvsCreateStream(written), S_OK);
  ASSERT_EQ(kvsCreateStream(copy), S_OK);
  ASSERT_EQ(written->writeGeometry(KvsEntityGeometry(reference)), S_OK);
  // The second stream gets the raw bytes of the first, so the read relies on nothing but what was
  // written.
  ASSERT_EQ(copy->setStreamRawData(written->getStreamData(0), written->getStreamDataSize(0)), S_OK);
  KvsEntityGeometry read;
  ASSERT_EQ(copy->readGeometry(read), S_OK);
  EXPECT_EQ(read.objGRef().getTmpObj(), nullptr);
  EXPECT_EQ(read.objGRef().id, reference.id);
  EXPECT_EQ(read.objGRef().flags, 2);
  reference.setTmpObj(nullptr);
  EXPECT_EQ(probe->GetKtRefCount(), 1);
}

// ---- Second point kind ---------------------------------------------------------------------------------

KvsEntityGeometry VertexPoint() {
  KvsEntityGeometry item;
  EXPECT_TRUE(item.setPoint(KvGePoint3d(1, 2, 3), KvsEntityGeometry::kPoint2));
  // Colour and property are set so that comparing a read item with a fresh VertexPoint() covers
  // them as well as the position.
  item.setColor(0xC2000001);
  item.setIProperty(kGEP_Plotted, 1);
  return item;
}

TEST(KvsEntityGeometry, SecondPointKindHoldsAPoint) {
  KvsEntityGeometry item = VertexPoint();
  EXPECT_EQ(item.geometryType(), KvsEntityGeometry::kPoint2);
  EXPECT_TRUE(item.point().isEqualTo(KvGePoint3d(1, 2, 3)));
  EXPECT_FALSE(item == KvsEntityGeometry(KvGePoint3d(1, 2, 3)));
  // setPoint takes a kind, but a line kind is refused, and the refusal leaves coordinates, colour
  // and property as they were.
  EXPECT_FALSE(item.setPoint(KvGePoint3d(0, 0, 0), KvsEntityGeometry::kLine));
  EXPECT_TRUE(item == VertexPoint());
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGePoint3d(9, 9, 9)));
  list.Add(item);
  // Item 1 is at distance 1; the plain point is about 11.7 away. The second kind must take part in
  // the search as a point.
  EXPECT_EQ(list.getNearestEnt(KvGePoint3d(1, 2, 4)), 1);
}

// Every cut and every flipped byte of a stored second-kind point: a cut is refused, a flip reads or is
// refused; nothing refused changes the target, and no read turns the point into another kind.
TEST(KvsEntityGeometry, SecondPointKindStreamRoundTripAndDamage) {
  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  ASSERT_EQ(stream->writeGeometry(VertexPoint()), S_OK);
  const std::vector<BYTE> bytes(stream->getStreamData(0),
                                stream->getStreamData(0) + stream->getStreamDataSize(0));
  // A line differs in kind from anything these bytes should give, so an untouched target cannot be
  // mistaken for a read one.
  const KvsEntityGeometry sentinel(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
  auto read = [&](const std::vector<BYTE>& data, std::size_t kept, KvsEntityGeometry& item) {
    KvsStreamPtr s;
    EXPECT_EQ(kvsCreateStream(s), S_OK);
    EXPECT_EQ(s->setStreamRawData(data.data(), static_cast<DWORD>(kept)), S_OK);
    return s->readGeometry(item);
  };
  KvsEntityGeometry whole = sentinel;
  ASSERT_EQ(read(bytes, bytes.size(), whole), S_OK);
  EXPECT_TRUE(whole == VertexPoint());
  // From no bytes at all up to all but the last one; the whole length was read above.
  for (std::size_t kept = 0; kept < bytes.size(); ++kept) {
    KvsEntityGeometry item = sentinel;
    EXPECT_NE(read(bytes, kept, item), S_OK) << kept;
    EXPECT_TRUE(item == sentinel) << kept;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (BYTE mask : {BYTE(0xFF), BYTE(0x01), BYTE(0x80)}) {
      std::vector<BYTE> flipped = bytes;
      flipped[at] ^= mask;
      KvsEntityGeometry item = sentinel;
      // A flip inside a coordinate can still be a readable point with another value, so on success
      // only the kind is checked.
      if (SUCCEEDED(read(flipped, flipped.size(), item)))
        EXPECT_EQ(item.geometryType(), KvsEntityGeometry::kPoint2) << at;
      else
        EXPECT_TRUE(item == sentinel) << at;
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
