// Tests of the mesh and 3D image drawers: the face-list and grid forms with the data sets they carry
// (grid edge data in the host's numbering), and an image's faces, boundary edges, fallback shell,
// polyline runs and marker.
#include "KVSEntity/KvDrawers.h"

#include "EntCvt/CEntCvt.h"
#include "GateHostFixture.h"

#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvTypImage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

// Each test hands a mesh or an image to a drawer that draws into the recorder behind Draw(), then
// reads back the primitives, their data sets and the traits in force. Small builders supply the
// inputs: two triangles, a grid, and a square image whose face list can be replaced by a broken
// one. Records gather in the recorder through a test, so it is cleared between drawings and the
// record is looked up again.
class KvMeshDrawersTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }

  AcGiCommonDraw* Draw() { return &m_gi.worldDraw(); }

  GiRecorder m_gi;
};

// The element type is named at each call, because a bare list such as {1, 1, 0} would deduce int
// and not BYTE. An empty list gives an empty array.
template <class T>
KvsArray<T> Array(std::initializer_list<T> values) {
  KvsArray<T> array;
  for (const T& value : values) array.Add(value);
  return array;
}

// Two triangles over a unit square: the face-list form.
kvsMesh TwoTriangles() {
  kvsMesh mesh;
  mesh.vertices = Array<KvGePoint3d>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // Each face is a count followed by that many vertex indices, so the edges run 0-1, 1-2, 2-0,
  // then 0-2, 2-3, 3-0. The diagonal 0-2 appears once in each triangle.
  mesh.faces = Array<std::int32_t>({3, 0, 1, 2, 3, 0, 2, 3});
  return mesh;
}

// A grid of 3 rows and 2 columns, vertex (row, column) at (column, row).
kvsMesh Grid() {
  kvsMesh mesh;
  mesh.rows = 3;
  mesh.columns = 2;
  // Vertices go in row by row, so vertex (row, column) has index row * 2 + column: (1, 0) is 2 and
  // (2, 1) is 5.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 2; ++column) mesh.vertices.Add(KvGePoint3d(column, row, 0));
  return mesh;
}

TEST_F(KvMeshDrawersTest, FaceListMeshIsOneFilledShellWithTheDataItHas) {
  kvsMesh mesh = TwoTriangles();
  // Starts from the opposite of what the shell needs, so the test sees both the change to filled
  // and the return to this value.
  Draw()->subEntityTraits().setFillType(kAcGiFillNever);
  // Without this, a flag left set by an earlier drawing would satisfy the check below.
  KvClearShellEmitted();
  KvDrawMesh(mesh, Draw(), m_db);
  ASSERT_EQ(m_gi.primitives("shell").size(), 1u);
  const GiRecord* shell = m_gi.primitives("shell")[0];
  EXPECT_EQ(shell->faceList, (std::vector<Adesk::Int32>{3, 0, 1, 2, 3, 0, 2, 3}));
  EXPECT_EQ(shell->traits.fillType, kAcGiFillAlways);
  EXPECT_FALSE(shell->edgeData);
  EXPECT_FALSE(shell->vertexData);
  EXPECT_TRUE(shell->autoNormals);
  EXPECT_TRUE(KvShellEmitted());
  EXPECT_EQ(Draw()->subEntityTraits().fillType(), kAcGiFillNever) << "the fill type found";

  m_gi.clear();
  // Only the last normal points down, so reading index 3 shows that the normals keep their vertex
  // order.
  mesh.normals = Array<KvGeVector3d>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}});
  // One value per edge in face-list order; the two zeros in the middle are 2-0 and 0-2, the two
  // uses of the diagonal.
  mesh.edgeVisibilities = Array<BYTE>({1, 1, 0, 0, 1, 1});
  mesh.faceColors = Array<DWORD>({CEntCvt::ColorFromIndex(1), CEntCvt::ColorFromIndex(2)});
  KvDrawMesh(mesh, Draw(), m_db);
  ASSERT_EQ(m_gi.primitives("shell").size(), 1u);
  shell = m_gi.primitives("shell")[0];
  ASSERT_TRUE(shell->edgeData);
  EXPECT_EQ(shell->edgeData->visibility, (std::vector<Adesk::UInt8>{1, 1, 0, 0, 1, 1}));
  ASSERT_TRUE(shell->vertexData);
  ASSERT_EQ(shell->vertexData->normals.size(), 4u);
  EXPECT_EQ(shell->vertexData->normals[3], AcGeVector3d(0, 0, -1));
  EXPECT_EQ(shell->vertexData->orientation, kAcGiNoOrientation);
  EXPECT_FALSE(shell->faceData) << "the face-list form carries no face data";

  m_gi.clear();
  mesh.edgeVisibilities = Array<BYTE>({1, 1, 0});
  // Index 4 is one past the last of the four vertices. The whole mesh is dropped, including its
  // valid first triangle.
  mesh.faces = Array<std::int32_t>({3, 0, 1, 2, 3, 0, 2, 4});
  KvDrawMesh(mesh, Draw(), m_db);
  EXPECT_TRUE(m_gi.primitives().empty()) << "an index outside the vertices";
  // The second face announces three indices but only two follow. No clear is needed before this
  // drawing, since the previous one recorded nothing.
  mesh.faces = Array<std::int32_t>({3, 0, 1, 2, 3, 0, 2});
  KvDrawMesh(mesh, Draw(), m_db);
  EXPECT_TRUE(m_gi.primitives().empty()) << "a face list that runs past its end";
}

TEST_F(KvMeshDrawersTest, GridMeshCarriesItsDataInTheHostsEdgeOrder) {
  kvsMesh mesh = Grid();
  KvDrawMesh(mesh, Draw(), m_db);
  ASSERT_EQ(m_gi.primitives("mesh").size(), 1u);
  const GiRecord* grid = m_gi.primitives("mesh")[0];
  EXPECT_EQ(grid->rows, 3u);
  EXPECT_EQ(grid->columns, 2u);
  EXPECT_EQ(grid->points.size(), 6u);
  EXPECT_FALSE(grid->edgeData);
  EXPECT_FALSE(grid->faceData);
  EXPECT_FALSE(grid->vertexData);
  EXPECT_TRUE(grid->autoNormals);

  // Platform order: along the rows (0-1, 2-3, 4-5), then along the columns (0-2, 2-4, 1-3, 3-5). Host
  // order: between the rows (0-2, 1-3, 2-4, 3-5), then along them (0-1, 2-3, 4-5): 7 edges, 2 faces.
  m_gi.clear();
  // The values tag each edge with its platform position, 10 for the first up to 16 for the last,
  // so the result shows where each one went.
  mesh.edgeVisibilities = Array<BYTE>({10, 11, 12, 13, 14, 15, 16});
  mesh.edgeColors = Array<DWORD>({});
  for (Adesk::UInt16 index = 1; index <= 7; ++index) mesh.edgeColors.Add(CEntCvt::ColorFromIndex(index));
  // A 3 by 2 grid has (3 - 1) * (2 - 1) = 2 faces, hence two values in each face array.
  mesh.faceTransparencies = Array<BYTE>({255, 128});
  mesh.faceVisibilities = Array<BYTE>({1, 0});
  mesh.vertexColors = Array<DWORD>({});
  for (Adesk::UInt16 index = 11; index <= 16; ++index) mesh.vertexColors.Add(CEntCvt::ColorFromIndex(index));
  KvDrawMesh(mesh, Draw(), m_db);
  ASSERT_EQ(m_gi.primitives("mesh").size(), 1u);
  grid = m_gi.primitives("mesh")[0];
  ASSERT_TRUE(grid->edgeData);
  // Host edge 0-2 is fourth in platform order and gives 13; 1-3 is sixth and gives 15; 2-4 gives
  // 14 and 3-5 gives 16. The edges along the rows follow as 10, 11, 12.
  EXPECT_EQ(grid->edgeData->visibility, (std::vector<Adesk::UInt8>{13, 15, 14, 16, 10, 11, 12}));
  std::vector<int> edgeIndexes;
  for (const AcCmEntityColor& colour : grid->edgeData->trueColors) edgeIndexes.push_back(colour.colorIndex());
  // The same reordering applied to colours 1 to 7: the fourth comes first, then the sixth.
  EXPECT_EQ(edgeIndexes, (std::vector<int>{4, 6, 5, 7, 1, 2, 3}));
  EXPECT_TRUE(grid->edgeData->linetypes.empty()) << "the mesh has no edge linetypes";
  ASSERT_TRUE(grid->faceData);
  EXPECT_EQ(grid->faceData->visibility, (std::vector<Adesk::UInt8>{1, 0}));
  ASSERT_EQ(grid->faceData->transparency.size(), 2u);
  EXPECT_EQ(grid->faceData->transparency[1], AcCmTransparency(Adesk::UInt8(128)));
  EXPECT_TRUE(grid->faceData->normals.empty());
  ASSERT_TRUE(grid->vertexData);
  ASSERT_EQ(grid->vertexData->trueColors.size(), 6u);
  EXPECT_EQ(grid->vertexData->trueColors[5].colorIndex(), 16);
  EXPECT_TRUE(grid->vertexData->normals.empty());

  m_gi.clear();
  // Three values for seven edges. Only this array is left out; the linetypes, which have the right
  // length, still arrive.
  mesh.edgeVisibilities = Array<BYTE>({1, 1, 1});
  mesh.edgeColors = Array<DWORD>({});
  mesh.edgeLinetypes = Array<std::int32_t>({0, 0, 0, 0, 0, 0, 0});
  KvDrawMesh(mesh, Draw(), m_db);
  ASSERT_EQ(m_gi.primitives("mesh").size(), 1u);
  grid = m_gi.primitives("mesh")[0];
  ASSERT_TRUE(grid->edgeData);
  EXPECT_TRUE(grid->edgeData->visibility.empty()) << "an array of another length is left out";
  EXPECT_EQ(grid->edgeData->linetypes.size(), 7u);

  m_gi.clear();
  // 2 x 2 is 4 but six vertices remain, so nothing is drawn, unlike a data array of the wrong
  // length, which is dropped alone.
  mesh.rows = 2;
  KvDrawMesh(mesh, Draw(), m_db);
  EXPECT_TRUE(m_gi.primitives().empty()) << "rows x columns is not the vertex count";
}

// An image whose face list runs past its end (the stand-in's own refuses to hold one).
class BrokenFacesImage : public Kv3dImage {
 public:
  // The second triangle lacks its last index. Only the face list is replaced; the vertices still
  // come from addTriangles.
  BrokenFacesImage() { m_faces = Array<std::int32_t>({3, 0, 1, 2, 3, 0, 2}); }
  const KvsArray<std::int32_t>& faceList() const override { return m_faces; }

 private:
  KvsArray<std::int32_t> m_faces;
};

// An image of two triangles over the last four of `vertexCount` vertices, sharing their diagonal.
Kv3dImage* SquareImage(int vertexCount, Kv3dImage* image = new Kv3dImage) {
  std::vector<KvGePoint3d> points;
  std::vector<KvGeVector3d> normals;
  for (int i = 0; i < vertexCount; ++i) {
    // Positions repeat every four vertices: (0,0), (1,0), (0,1), (1,1).
    points.push_back(KvGePoint3d(i % 2 == 0 ? 0 : 1, (i / 2) % 2, 0));
    normals.push_back(KvGeVector3d(0, 0, 1));
  }
  // Needs at least four vertices, and a multiple of four keeps a, b, c, d going round the square.
  // With 4 they are 0, 1, 3, 2; with 70000 they are 69996, 69997, 69999, 69998.
  const std::int32_t a = vertexCount - 4, b = a + 1, c = a + 3, d = a + 2;
  const std::int32_t triangles[] = {a, b, c, a, c, d};
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns one.
  EXPECT_EQ(image->addTriangles(0, points.data(), normals.data(), triangles, vertexCount, 2, 0.0), S_OK);
  return image;
}

TEST_F(KvMeshDrawersTest, ImageFacesAreOneShellWithItsBoundaryEdges) {
  KvsEntityGeometry item(SquareImage(4));
  item.setIProperty(kGEP_PartKey, 7);
  Draw()->subEntityTraits().setFillType(kAcGiFillNever);
  KvDraw3dImage(item, Draw(), m_db, nullptr, true);
  EXPECT_EQ(m_gi.traitValues("selectionMarker"), (std::vector<std::string>{"7"}));
  ASSERT_EQ(m_gi.primitives().size(), 1u);
  const GiRecord* shell = m_gi.primitives("shell")[0];
  EXPECT_EQ(shell->faceList, (std::vector<Adesk::Int32>{3, 0, 1, 3, 3, 0, 3, 2}));
  ASSERT_TRUE(shell->edgeData);
  // The image was given no edge data, so this is worked out from the faces: 3-0 and 0-3 are the
  // shared diagonal and hidden, while the four edges used by one triangle stay visible.
  EXPECT_EQ(shell->edgeData->visibility, (std::vector<Adesk::UInt8>{1, 1, 0, 0, 1, 1}));
  ASSERT_TRUE(shell->vertexData);
  EXPECT_EQ(shell->vertexData->normals.size(), 4u);
  EXPECT_EQ(shell->traits.fillType, kAcGiFillAlways);
  EXPECT_EQ(shell->traits.marker, 7);
  EXPECT_EQ(Draw()->subEntityTraits().fillType(), kAcGiFillNever) << "the fill type found";

  // More than 4096 vertices: counted in the hash map, the same edges visible.
  m_gi.clear();
  // The indices in use also exceed 65535, so they would not fit in 16 bits.
  KvsEntityGeometry large(SquareImage(70000));
  KvDraw3dImage(large, Draw(), m_db, nullptr, false);
  EXPECT_EQ(m_gi.traitCalls("selectionMarker"), 0u) << "no markers asked";
  ASSERT_EQ(m_gi.primitives("shell").size(), 1u);
  ASSERT_TRUE(m_gi.primitives("shell")[0]->edgeData);
  EXPECT_EQ(m_gi.primitives("shell")[0]->edgeData->visibility, (std::vector<Adesk::UInt8>{1, 1, 0, 0, 1, 1}));
}

TEST_F(KvMeshDrawersTest, ImageFallsBackToAPlainShellAndDrawsItsPolylineRuns) {
  KvsEntityGeometry broken(SquareImage(4, new BrokenFacesImage));
  broken.setIProperty(kGEP_PartKey, -3);
  KvDraw3dImage(broken, Draw(), m_db, nullptr, true);
  EXPECT_EQ(m_gi.traitValues("selectionMarker"), (std::vector<std::string>{"0"})) << "a negative key";
  ASSERT_EQ(m_gi.primitives("shell").size(), 1u) << "the plain shell, which the host refuses in turn";
  // The absence of edge data tells the fallback shell from the normal one, which carries boundary
  // visibility.
  EXPECT_FALSE(m_gi.primitives("shell")[0]->edgeData);

  m_gi.clear();
  auto* image = new Kv3dImage;
  const KvGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {5, 5, 0}, {6, 5, 0}, {6, 6, 0}};
  // The counts cut the flat point list into runs: points 0-1, then points 2-4. Nothing may join
  // (1,0) to (5,5).
  const std::int32_t counts[] = {2, 3};
  ASSERT_EQ(image->addPolylines(0, points, counts, 5, 2, 0.0), S_OK);
  KvsEntityGeometry runs(image);
  KvDraw3dImage(runs, Draw(), m_db, nullptr, true);
  EXPECT_EQ(m_gi.traitValues("selectionMarker"), (std::vector<std::string>{"0"})) << "no key";
  const auto polylines = m_gi.primitives("polyline");
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[0]->points, (std::vector<AcGePoint3d>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(polylines[1]->points, (std::vector<AcGePoint3d>{{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}));
  // An image with no faces must not reach the fallback shell either.
  EXPECT_TRUE(m_gi.primitives("shell").empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
