// The graphics container manager and its container: items, the container's life as a host transient,
// resets, drops, drawing, filing and queries.
#include "GraphicsTestFixture.h"

#include "GraphicsManager/CKvsGraphics3.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/TransientTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {
namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// One sequence over the operations: what each answers, the id it writes back, the items left.
TEST_F(GraphicsTest, OperationsAnswerAsTheirTableSays) {
  enum Op { kSet, kSetObject, kRemove, kRemoveList };
  struct Step {
    const char* what;
    Op op;
    std::uint32_t id;
    int points;  // kSet: the list's size; kSetObject: 0 none, else an object
    std::vector<std::uint32_t> ids;
    HRESULT hr;
    std::uint32_t idOut;
    std::vector<std::uint32_t> items;  // the container's item ids afterwards (none: no container)
  } steps[] = {
      {"id 0 with nothing", kSet, 0, 0, {}, S_FALSE, 0, {}},
      {"a new item", kSet, 0, 2, {}, S_OK, 1, {1}},
      {"a second", kSet, 0, 1, {}, S_OK, 2, {1, 2}},
      {"an existing id emptied", kSet, 1, 0, {}, S_OK, 1, {1, 2}},
      {"already empty", kSet, 1, 0, {}, S_FALSE, 1, {1, 2}},
      {"an unknown id with nothing", kSet, 9, 0, {}, S_FALSE, 9, {1, 2}},
      {"an object item", kSetObject, 0, 1, {}, S_OK, 3, {1, 2, 3}},
      {"no object under id 0", kSetObject, 0, 0, {}, S_FALSE, 0, {1, 2, 3}},
      {"remove 0", kRemove, 0, 0, {}, S_FALSE, 0, {1, 2, 3}},
      {"the list's first answers", kRemoveList, 0, 0, {7, 1}, S_FALSE, 0, {2, 3}},
      {"from the last to the first", kRemoveList, 0, 0, {3, 8}, S_OK, 0, {2}},
      {"the last item drops the container", kRemove, 2, 0, {}, S_OK, 2, {}},
      {"no container", kRemove, 2, 0, {}, S_FALSE, 2, {}},
      {"the next item, a new container", kSet, 0, 1, {}, S_OK, 4, {4}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::uint32_t id = step.id;
    HRESULT hr = E_UNEXPECTED;
    switch (step.op) {
      case kSet:
        hr = Manager().SetGeometryItem(id, Points(step.points));
        break;
      case kSetObject: {
        MObjPtr<IKvDisplayedObject> object;
        if (step.points) object = new ShownObject({});
        hr = Manager().SetObjectItem(id, object.p);
        break;
      }
      case kRemove:
        hr = Manager().RemoveItem(id);
        break;
      case kRemoveList: {
        KvsArray<std::uint32_t> ids;
        for (std::uint32_t one : step.ids) ids.Add(one);
        hr = Manager().RemoveItems(ids);
        break;
      }
    }
    EXPECT_EQ(hr, step.hr);
    EXPECT_EQ(id, step.idOut);
    EXPECT_EQ(ItemIds(), step.items);
  }
  KvDbGraphicsContainer3* container = Container();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->Items()[0].geometry.GetSize(), 1);
  EXPECT_FALSE(Logged("RETERRIF")) << "nothing reported on the way";
}

// The first item shows the container in the current viewport; sets update it there, removals without
// a viewport list; the last removal erases it and the next item shows a new one.
TEST_F(GraphicsTest, TheContainerLivesAsATransientFromItsFirstItemToItsLast) {
  std::uint32_t a = 0, b = 0;
  ASSERT_EQ(Manager().SetGeometryItem(a, Points(1)), S_OK);
  ASSERT_EQ(Manager().SetGeometryItem(b, Points(1)), S_OK);
  ASSERT_EQ(Manager().RemoveItem(a), S_OK);
  ASSERT_EQ(Manager().RemoveItem(b), S_OK);
  std::uint32_t c = 0;
  ASSERT_EQ(Manager().SetGeometryItem(c, Points(1)), S_OK);
  EXPECT_THAT(Transients(), ElementsAre("add KvDbGraphicsContainer3#1 4 0 [2]", "update KvDbGraphicsContainer3#1 [2]",
                                        "update KvDbGraphicsContainer3#1 [2]", "update KvDbGraphicsContainer3#1 []",
                                        "update KvDbGraphicsContainer3#1 []", "erase KvDbGraphicsContainer3#1 []",
                                        "add KvDbGraphicsContainer3#2 4 0 [2]", "update KvDbGraphicsContainer3#2 [2]"));
  const std::vector<kvs::testing::host::LiveTransient> live = kvs::testing::host::liveTransients();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].drawable, static_cast<AcGiDrawable*>(Container()));
}

// A change of CVPORT, through the bridge's handler, drops the current document's container: items set
// later show in the new viewport only.
TEST_F(GraphicsTest, ACurrentViewportChangeMovesLaterItemsToTheNewViewport) {
  std::uint32_t a = 0, b = 0;
  ASSERT_EQ(Manager().SetGeometryItem(a, Points(1)), S_OK);
  SetVariable(u"CVPORT", 3);
  gEventsCaller.sysVarChanged(u"CVPORT", true);
  EXPECT_EQ(Manager().ContainerCount(), 0u);
  ASSERT_EQ(Manager().SetGeometryItem(b, Points(1)), S_OK);
  EXPECT_EQ(ItemIds(), std::vector<std::uint32_t>{b}) << "the earlier item went with the old container";
  kvs::testing::host::GiRecorder recorder;
  EXPECT_EQ(kvs::testing::host::drawTransients(2, recorder), 0);
  EXPECT_EQ(kvs::testing::host::drawTransients(3, recorder), 1);
  SetVariable(u"CVPORT", 2);
}

// Without the host's transient manager the items are kept and nothing is shown.
TEST_F(GraphicsTest, WithoutTheHostsTransientManagerItemsAreKeptUnshown) {
  kvs::testing::faults().failAlways("host.transientManager");
  std::uint32_t a = 0, b = 0;
  EXPECT_EQ(Manager().SetGeometryItem(a, Points(1)), S_OK);
  EXPECT_EQ(Manager().SetGeometryItem(b, Points(2)), S_OK);
  EXPECT_EQ(Manager().RemoveItem(a), S_OK);
  EXPECT_EQ(ItemIds(), std::vector<std::uint32_t>{b});
  Manager().DropAllContainers();
  kvs::testing::faults().clear();
  EXPECT_THAT(Transients(), IsEmpty());
  EXPECT_TRUE(kvs::testing::host::liveTransients().empty());
}

TEST_F(GraphicsTest, AnEmptiedItemIsKeptEmpty) {
  std::uint32_t id = 0;
  ASSERT_EQ(Manager().SetGeometryItem(id, Points(2)), S_OK);
  ASSERT_EQ(Manager().SetGeometryItem(id, Points(0)), S_OK);
  ASSERT_NE(Container(), nullptr);
  ASSERT_EQ(ItemIds(), std::vector<std::uint32_t>{id});
  EXPECT_EQ(Container()->Items()[0].geometry.GetSize(), 0);
}

TEST_F(GraphicsTest, WithoutADocumentNothingIsMadeAndTheFailureIsReported) {
  kvs::testing::host::closeDocument(m_document);
  m_document = nullptr;
  std::uint32_t id = 0;
  EXPECT_EQ(Manager().SetGeometryItem(id, Points(1)), E_FAIL);
  EXPECT_EQ(id, 0u);
  EXPECT_TRUE(Logged("RETWARNIF3 marco, expr: !pDoc "));
  EXPECT_TRUE(Logged("RETERRIF marco, expr: NULL==pCont "));
  EXPECT_EQ(Manager().ContainerCount(), 0u);
  EXPECT_EQ(Manager().DropContainer(nullptr), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDoc "));
}

// The host heap refuses the container: the set fails, no id is given and nothing is held; the next set
// makes the container.
TEST_F(GraphicsTest, AContainerTheHostHeapRefusesFailsTheSet) {
  std::uint32_t id = 0;
  kvs::testing::faults().failNth("host.heap", 1);
  EXPECT_EQ(Manager().SetGeometryItem(id, Points(1)), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(Manager().ContainerCount(), 0u);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: !container "));
  EXPECT_EQ(Manager().SetGeometryItem(id, Points(1)), S_OK);
  EXPECT_EQ(ItemIds(), std::vector<std::uint32_t>{id});
}

TEST_F(GraphicsTest, ACopyThatRunsOutOfMemoryChangesNothing) {
  std::uint32_t id = 0;
  ASSERT_EQ(Manager().SetGeometryItem(id, Points(1)), S_OK);
  const kvsGeomEntArray list = Points(3);
  std::uint32_t failed = 0;
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(Manager().SetGeometryItem(failed, list), E_OUTOFMEMORY);
  kvs::testing::faults().clear();
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(ItemIds(), std::vector<std::uint32_t>{id});
}

// The document closing (the bridge's destruction handler) and a drop of another document each take
// only that document's container.
TEST_F(GraphicsTest, DroppingADocumentTakesOnlyItsOwnContainer) {
  std::uint32_t first = 0, second = 0;
  ASSERT_EQ(Manager().SetGeometryItem(first, Points(1)), S_OK);
  AcApDocument* other = kvs::testing::host::openDocument();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Manager().SetGeometryItem(second, Points(2)), S_OK);
  EXPECT_EQ(Manager().ContainerCount(), 2u);

  EXPECT_EQ(Manager().DropContainer(m_document), S_OK);
  EXPECT_EQ(ItemIds(), std::vector<std::uint32_t>{second}) << "the current document's stays";
  EXPECT_EQ(Manager().ContainerCount(), 1u);

  gEventsCaller.documentToBeDestroyed(other);
  EXPECT_EQ(Manager().ContainerCount(), 0u);
  kvs::testing::host::closeDocument(other);
}

// The container holds the last reference to a client: dropping it runs the client's destructor,
// whose removal of its own item must find no container.
TEST_F(GraphicsTest, AContainerHoldingTheLastClientReferenceDropsCleanly) {
  auto* client = static_cast<CKvsGraphics3*>(NewKvsGraphics3());
  ASSERT_NE(client, nullptr);
  const KvGePoint3d point(1.0, 2.0, 0.0);
  DWORD marker = KVS_GRAPHICS_NEW_MARKER;
  ASSERT_EQ(client->SetMarker(&point, nullptr, KVS_MARKER_POINT, marker, 1), S_OK);
  std::uint32_t list = 0;
  ASSERT_EQ(Manager().SetGeometryItem(list, Points(1)), S_OK);
  EXPECT_EQ(client->Release(), 1u) << "the container's reference";
  EXPECT_EQ(Manager().DropContainer(m_document), S_OK);
  EXPECT_EQ(Manager().ContainerCount(), 0u);
}

// Geometry lists and displayed objects from the last item to the first, then the clients.
TEST_F(GraphicsTest, TheContainerDrawsItsItemsFromTheLastClientsAfter) {
  kvs::testing::registerSamples();  // the marker's glyphs are built by the sample geometry builder
  auto* client = static_cast<CKvsGraphics3*>(NewKvsGraphics3());
  const KvGePoint3d point(50.0, 0.0, 0.0);
  DWORD marker = KVS_GRAPHICS_NEW_MARKER;
  ASSERT_EQ(client->SetMarker(&point, nullptr, KVS_MARKER_POINT, marker, 1), S_OK);
  client->Release();
  std::uint32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(Manager().SetGeometryItem(a, Points(1, 10.0)), S_OK);
  MObjPtr<IKvDisplayedObject> object;
  object = new ShownObject({{1, 0}, {2, KVS_DISPLAY_HIDDEN}, {3, KVS_DISPLAY_FACING_TEXT}});
  ASSERT_EQ(Manager().SetObjectItem(b, object.p), S_OK);
  ASSERT_EQ(Manager().SetGeometryItem(c, Points(1, 20.0)), S_OK);

  kvs::testing::host::GiRecorder recorder;
  recorder.drawPasses(*Container());
  std::vector<double> xs;
  for (const kvs::testing::host::GiRecord* primitive : recorder.primitives())
    if (!primitive->points.empty()) xs.push_back(primitive->points[0].x);
  ASSERT_GE(xs.size(), 4u);
  EXPECT_EQ(std::vector<double>(xs.begin(), xs.begin() + 4), (std::vector<double>{20.0, 101.0, 103.0, 10.0}))
      << "entry 2 is hidden";
  EXPECT_GT(xs.size(), 4u) << "the client's marker last";
  EXPECT_THAT(recorder.lines().back(), ::testing::HasSubstr("end worldDraw new true"));
}

TEST_F(GraphicsTest, FilingKeepsOnlyTheBaseFieldsAndAVersion) {
  std::uint32_t id = 0;
  ASSERT_EQ(Manager().SetGeometryItem(id, Points(1)), S_OK);
  KvDbGraphicsContainer3* container = Container();

  AcDbMemoryDwgFiler dwg;
  ASSERT_EQ(container->dwgOutFields(&dwg), Acad::eOk);
  ASSERT_GE(dwg.itemCount(), 2u);
  const std::size_t last = dwg.itemCount() - 1;
  EXPECT_EQ(dwg.typeAt(last), AcDbMemoryDwgFiler::ItemType::kInt32);

  // Read back: the items go; a later version is refused.
  dwg.rewind();
  EXPECT_EQ(container->dwgInFields(&dwg), Acad::eOk);
  EXPECT_TRUE(container->Items().empty());
  KvDbGraphicsContainer3 plain;
  AcDbMemoryDwgFiler later;
  ASSERT_EQ(plain.AcDbEntity::dwgOutFields(&later), Acad::eOk);
  later.writeInt32(2);
  later.rewind();
  EXPECT_EQ(plain.dwgInFields(&later), Acad::eRecordNotReadable);

  AcDbMemoryDxfFiler dxf;
  ASSERT_EQ(container->dxfOutFields(&dxf), Acad::eOk);
  const AcDbMemoryDxfFiler::Item& marker = dxf.itemAt(dxf.itemCount() - 1);
  EXPECT_EQ(marker.code, AcDb::kDxfSubclass);
  EXPECT_EQ(marker.text, u"KVSGRAPHICSCONTAINER3");
  dxf.rewind();
  EXPECT_EQ(container->dxfInFields(&dxf), Acad::eRecordNotReadable);
}

// The container's part of a record (its version) cut off or replaced by a hostile value: a refusal
// leaves the items as they were; a record read whole empties them.
TEST_F(GraphicsTest, DamagedRecordsAreRefusedUnchangedOrReadWhole) {
  const Adesk::Int32 versions[] = {1, -1, 0, 2, 2147483647};
  for (bool cut : {true, false}) {
    for (Adesk::Int32 version : versions) {
      SCOPED_TRACE(::testing::Message() << "cut " << cut << " version " << version);
      KvDbGraphicsContainer3 target;
      target.Items().push_back(KvGraphicsItem{7, KvGraphicsItem::kGeometry, Points(1), {}, {}});
      AcDbMemoryDwgFiler filer;
      ASSERT_EQ(target.AcDbEntity::dwgOutFields(&filer), Acad::eOk);
      if (!cut) filer.writeInt32(version);
      filer.rewind();
      if (target.dwgInFields(&filer) == Acad::eOk) {
        EXPECT_FALSE(cut);
        EXPECT_LE(version, 1);
        EXPECT_TRUE(target.Items().empty());
      } else {
        EXPECT_TRUE(cut || version > 1);
        ASSERT_EQ(target.Items().size(), 1u);
        EXPECT_EQ(target.Items()[0].id, 7u);
      }
      if (cut) break;
    }
  }
}

// Asked through the host's entity, as the host asks.
TEST_F(GraphicsTest, TheContainerHasNoGeometryOfItsOwn) {
  KvDbGraphicsContainer3 own;
  AcDbEntity& container = own;
  AcDbExtents extents;
  EXPECT_EQ(container.getGeomExtents(extents), Acad::eNotApplicable);
  AcDbEntity* copy = nullptr;
  EXPECT_EQ(container.getTransformedCopy(AcGeMatrix3d(), copy), Acad::eNotApplicable);
  EXPECT_EQ(copy, nullptr);
  AcGePoint3dArray points;
  AcDbIntArray modes, ids;
  EXPECT_EQ(container.getGripPoints(points, modes, ids), Acad::eNotApplicable);
  EXPECT_FALSE(container.cloneMeForDragging());
  AcGeMatrix3d move;
  move.setToTranslation(AcGeVector3d(1.0, 0.0, 0.0));
  EXPECT_EQ(container.transformBy(move), Acad::eOk);
}

}  // namespace KVS_UNITY_ID
}  // namespace
}  // namespace kvs::testing::gate
