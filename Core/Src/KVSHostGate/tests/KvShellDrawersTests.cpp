// Tests of the shell routines (the shell-emitted flag, boundary edges with the reused counter table and
// the hash map of large shells) and of the cached background colours.
#include "KVSEntity/KvDrawers.h"

#include "GateHostFixture.h"

#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ViewTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

// Replays small face lists into a recording draw context and compares the edge visibilities and
// flags it captured. The fixture turns a vertex count and a face list into the arrays the routine
// takes, then reads the result back from the last shell recorded. The recorder is not cleared
// between calls, so a test that draws repeatedly looks at the newest shell or counts them all. The
// shell-emitted flag also outlives a draw and has to be cleared before a test relies on it. The
// last test covers a separate cache, the background colours, which hold until the stamp moves or
// the state is released.
class KvShellDrawersTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }

  // Draws the face list over n vertices on a line through the boundary-edge routine; answers its result.
  bool BoundaryShell(int vertexCount, const std::vector<Adesk::Int32>& faces) {
    AcGePoint3dArray vertices;
    // Integer division puts 64 vertices in a row, so index 70 lands at (6, 1, 0) and no two
    // vertices coincide.
    for (int i = 0; i < vertexCount; ++i) vertices.append(AcGePoint3d(i % 64, i / 64, 0.0));
    AcArray<Adesk::Int32> faceList;
    for (Adesk::Int32 value : faces) faceList.append(value);
    return KvShellWithBoundaryEdges(vertices, faceList, &m_gi.worldDraw(), nullptr);
  }
  // The edge visibilities of the last shell drawn.
  std::vector<Adesk::UInt8> LastVisibility() const {
    const auto shells = m_gi.primitives("shell");
    // An empty answer stands both for no shell and for a shell without edge data, so a comparison
    // with a filled list fails in either case.
    if (shells.empty() || !shells.back()->edgeData) return {};
    return shells.back()->edgeData->visibility;
  }

  GiRecorder m_gi;
};

TEST_F(KvShellDrawersTest, MarkDrawnSetsTheFlagAndPassesEveryArgument) {
  // The flag is cleared first so that the true read after the draw can come only from
  // KvShellMarkDrawn.
  KvClearShellEmitted();
  EXPECT_FALSE(KvShellEmitted());
  const AcGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Adesk::Int32 faces[] = {3, 0, 1, 2};
  const Adesk::UInt8 visibility[] = {1, 0, 1};
  AcGiEdgeData edges;
  edges.setVisibility(visibility);
  KvShellMarkDrawn(&m_gi.worldDraw(), 3, points, 4, faces, &edges, nullptr, nullptr, nullptr, false);
  EXPECT_TRUE(KvShellEmitted());
  ASSERT_EQ(m_gi.primitives("shell").size(), 1u);
  const GiRecord& shell = *m_gi.primitives("shell")[0];
  EXPECT_EQ(shell.points.size(), 3u);
  EXPECT_EQ(shell.faceList, std::vector<Adesk::Int32>(faces, faces + 4));
  ASSERT_TRUE(shell.edgeData);
  EXPECT_EQ(shell.edgeData->visibility, std::vector<Adesk::UInt8>(visibility, visibility + 3));
  EXPECT_FALSE(shell.faceData);
  EXPECT_FALSE(shell.autoNormals);
  KvClearShellEmitted();
  EXPECT_FALSE(KvShellEmitted());
}

// Visibility has one entry per face edge, in face-list order, and an edge used by two faces is
// hidden in both. For {3,0,1,2, 3,0,2,3} the edges are 0-1, 1-2, 2-0, 0-2, 2-3, 3-0; the pair 0-2
// counts twice whatever its direction, which gives 1,1,0,0,1,1.
TEST_F(KvShellDrawersTest, BoundaryEdgesShowOnlyEdgesOfOneFace) {
  struct Row {
    const char* what;
    int vertices;
    std::vector<Adesk::Int32> faces;
    std::vector<Adesk::UInt8> visible;
  } rows[] = {
      {"one triangle", 3, {3, 0, 1, 2}, {1, 1, 1}},
      {"two triangles share 0-2", 4, {3, 0, 1, 2, 3, 0, 2, 3}, {1, 1, 0, 0, 1, 1}},
      {"the shared edge in the other direction", 4, {3, 0, 1, 2, 3, 2, 0, 3}, {1, 1, 0, 0, 1, 1}},
      {"a hole's count counts as its size", 8, {4, 0, 1, 2, 3, -4, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"a quad and a triangle on one of its edges", 5, {4, 0, 1, 2, 3, 3, 0, 1, 4}, {0, 1, 1, 1, 0, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(BoundaryShell(row.vertices, row.faces));
    EXPECT_EQ(LastVisibility(), row.visible);
    // The list reaches the draw context unchanged, including the negative count that marks a hole.
    EXPECT_EQ(m_gi.primitives("shell").back()->faceList, row.faces);
  }
}

// A malformed list must be refused before anything is drawn: the answer is false and the flag
// stays clear. In the first row the second face claims 4 indices but only 3 follow. The lowest
// 32-bit count has no positive counterpart, so it cannot simply be negated to get a hole's size.
TEST_F(KvShellDrawersTest, BoundaryEdgesRefuseMalformedFaceLists) {
  struct Row {
    const char* what;
    std::vector<Adesk::Int32> faces;
  } rows[] = {
      {"runs past its end", {3, 0, 1, 2, 4, 0, 1, 2}},
      {"a hole runs past its end", {3, 0, 1, 2, -5, 0, 1}},
      {"a count of 0", {0, 3, 0, 1, 2}},
      {"the lowest count", {-2147483647 - 1, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    KvClearShellEmitted();
    EXPECT_FALSE(BoundaryShell(4, row.faces));
    EXPECT_FALSE(KvShellEmitted());
  }
  // The recorder was not cleared in the loop, so this one check covers every row.
  EXPECT_TRUE(m_gi.primitives().empty());
  AcGePoint3dArray none;
  AcArray<Adesk::Int32> faces;
  faces.append(3);
  EXPECT_FALSE(KvShellWithBoundaryEdges(none, faces, &m_gi.worldDraw(), nullptr)) << "no vertices";
}

TEST_F(KvShellDrawersTest, BoundaryEdgesSkipIndicesOutsideTheVertices) {
  // The host refuses the shell itself; no counter outside the table is touched on the way.
  EXPECT_TRUE(BoundaryShell(4, {3, 0, 1, 9, 3, -1, 2, 3, 3, 0, 1, 2}));
  // Four vertices allow indices 0 to 3, so 9 and -1 fall outside; the call still answers true and
  // one shell is recorded.
  ASSERT_EQ(m_gi.primitives("shell").size(), 1u);
  EXPECT_TRUE(BoundaryShell(4, {3, 0, 1, 2, 3, 0, 2, 3}));
  EXPECT_EQ(LastVisibility(), (std::vector<Adesk::UInt8>{1, 1, 0, 0, 1, 1})) << "later counts unaffected";
}

TEST_F(KvShellDrawersTest, CountsOfOlderCallsNeverLeakIntoLaterOnes) {
  // The first call counts 0-2 twice. The 256 calls after it advance the one-byte generation back to
  // the first call's value, so a table not cleared when the generation wraps would still hold that 2.
  ASSERT_TRUE(BoundaryShell(4, {3, 0, 1, 2, 3, 0, 2, 3}));
  // The quad's edges are 0-1, 1-2, 2-3 and 3-0. None of them is 0-2, so these calls never
  // overwrite the count the first call left there.
  for (int call = 0; call < 255; ++call) {
    ASSERT_TRUE(BoundaryShell(4, {4, 0, 1, 2, 3}));
    ASSERT_EQ(LastVisibility(), (std::vector<Adesk::UInt8>{1, 1, 1, 1})) << "call " << call;
  }
  // This is the 256th call after the first, and its third edge is 2-0 again. A stale count would
  // hide that edge and give 1,1,0.
  ASSERT_TRUE(BoundaryShell(4, {3, 0, 1, 2}));
  EXPECT_EQ(LastVisibility(), (std::vector<Adesk::UInt8>{1, 1, 1}));
  ASSERT_TRUE(BoundaryShell(4, {3, 0, 1, 2}));
  EXPECT_EQ(LastVisibility(), (std::vector<Adesk::UInt8>{1, 1, 1})) << "the call after the wrap";
}

TEST_F(KvShellDrawersTest, LargeShellsCountInAMapWithTheSameResult) {
  // 70 000 vertices: a table of n x n counters would need 4.9e9 entries, and n x n in 32 bits wraps.
  const std::vector<Adesk::UInt8> expected{1, 1, 0, 0, 1, 1};
  // The same two-triangle layout on four vertices sets the result that the large shell has to
  // repeat.
  ASSERT_TRUE(BoundaryShell(4, {3, 0, 1, 2, 3, 0, 2, 3}));
  ASSERT_EQ(LastVisibility(), expected);
  // The four highest indices give the largest keys: 69996 x 70000 is already 4,899,720,000, above
  // the 32-bit limit of 4,294,967,295.
  const Adesk::Int32 a = 69996, b = 69997, c = 69998, d = 69999;
  ASSERT_TRUE(BoundaryShell(70000, {3, a, b, c, 3, a, c, d}));
  EXPECT_EQ(LastVisibility(), expected) << "pairs whose keys pass 32 bits";
}

TEST_F(KvShellDrawersTest, BackgroundColoursAreReadAgainOnlyAfterTheStampMoves) {
  auto colour = [](bool layout) {
    AcCmEntityColor result;
    KvGetBackgroundColor(result, layout);
    return std::to_string(result.red()) + "," + std::to_string(result.green()) + "," +
           std::to_string(result.blue());
  };
  // Red is the lowest byte, so 0x00332211 reads as 0x11, 0x22, 0x33, that is 17,34,51.
  kvs::testing::host::setDisplayColors(0x00332211, 0x00665544);  // 0x00BBGGRR
  EXPECT_EQ(colour(false), "17,34,51") << "model space: the first colour";
  EXPECT_EQ(colour(true), "68,85,102") << "layout: the second";
  kvs::testing::host::setDisplayColors(0x000000FF, 0x0000FF00);
  EXPECT_EQ(colour(false), "17,34,51") << "cached while the stamp stands";
  // One move of the stamp renews both colours; the layout colour below needs no second one.
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_EQ(colour(false), "255,0,0");
  EXPECT_EQ(colour(true), "0,255,0");

  kvs::testing::host::setDisplayColors(0x00FFFFFF, 0x00FFFFFF);
  kvs::testing::faults().failAlways("host.displayColors");
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_EQ(colour(false), "255,0,0") << "a failed read keeps the colours read before";
  // The stamp is not moved again here, so the new colour below shows that a failed read does not
  // mark the cache as up to date.
  kvs::testing::faults().clear();
  EXPECT_EQ(colour(false), "255,255,255") << "and is tried again";

  // Releasing the state forces a new read without any change of the stamp.
  KvReleaseDrawerState();
  kvs::testing::host::setDisplayColors(0x00000080, 0x00000080);
  EXPECT_EQ(colour(true), "128,0,0") << "released state reads afresh";
}

}  // namespace KVS_UNITY_ID
}  // namespace
