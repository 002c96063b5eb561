// Ctrl+click over a platform entity of the samples whose entity part answers its texts by index.
#include "SuperMonitor/CSuperMonitor.h"

#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "Managers/IdLinkMap.h"

#include <CKvDbEntity.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypIndexedTexts.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcAp.h>
#include <Host/AcDbPolyline.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <Host/Testing/InputTesting.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Checks that Ctrl+click on a host polyline starts in-place editing of the linked sample shape
// only when the shape's text item carries an index. LinkedShape builds and links the pair; the
// test then fills the shape's geometry list, sends one mouse message per pass and reads the
// commands from the context's journal. The monitor and the id links are global, so they are
// stopped and purged before the drawing closes.
class SampleTextClickTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_document = kvs::testing::host::openDocument(u"First.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    kvs::testing::kvtyp::context().setMainWnd(adsw_acadMainWnd());
    // InEdit is the one command this test expects, so no other is registered.
    kvs::testing::kvtyp::context().registerCommand(u"InEdit");
    RECT window{};
    GetWindowRect(kvs::testing::host::documentWindow(m_document), &window);
    m_inside = POINT{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
  }
  void TearDown() override {
    gSuperMonitor.Stop();
    // Needs the database, so it must run before the document is closed.
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    GateHostTest::TearDown();
  }

  // A host polyline of the drawing, linked with a new TestShape made by the object manager (its
  // database object the gate's entity).
  kvs::testing::TestShape* LinkedShape(AcDbObjectId& host) {
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(0, 0));
    polyline->addVertexAt(1, AcGePoint2d(10, 10));
    host = Append(polyline, m_document->database()->modelSpaceId());
    // The samples and the entity factory are both registered before CreateObject, which needs the
    // shape's class to be known and a gate entity for the cast below.
    kvs::testing::registerSamples();
    EXPECT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0),
              S_OK);
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
    // EXPECT checks do not leave the function, and ASSERT cannot be used where a value is
    // returned, so null is returned by hand and the test asserts on it.
    if (!made) return nullptr;
    // The member keeps the shape for the rest of the test; the function itself returns only a raw
    // pointer.
    m_made.Attach(made);
    auto* entity = dynamic_cast<CKvDbEntity*>(made);
    EXPECT_NE(entity, nullptr);
    if (!entity) return nullptr;
    // The tie is made on both sides: the entity stores the host's id here, and the link below maps
    // the entity's own id to the host.
    entity->m_acadId = host;
    EXPECT_EQ(gpKvObjManager->RegisterObject(made), S_OK);
    EXPECT_TRUE(gIdsManager.Link(entity->m_ID, host));
    return kvs::testing::testShapeOf(made);
  }

  AcApDocument* m_document = nullptr;
  POINT m_inside{0, 0};
  MObjPtr<IKvObject> m_made;
};

// A text item of the shape's list whose property 256 is its index starts "InEdit" on that object; a
// list whose text items carry no index is left alone.
TEST_F(SampleTextClickTest, CtrlClickFindsTheShapesIndexedText) {
  AcDbObjectId host;
  kvs::testing::TestShape* shape = LinkedShape(host);
  ASSERT_NE(shape, nullptr);
  // The text stands at (5,5,0), the same point the mouse message reports.
  KvsEntityGeometry text(
      kvsText(KvsStringW(u"Label"), KvGePoint3d(5, 5, 0), KvGeVector3d(1, 0, 0), KvsStringW(u""), 2.5));
  KvsStringW answer;
  EXPECT_EQ(shape->GetTextByIndex(0, answer), E_INVALIDARG) << "no text item yet";
  // The pass without an index comes first and must leave the click unhandled; the second differs
  // only in carrying index 0.
  for (const std::optional<std::int32_t> index :
       {std::optional<std::int32_t>(), std::optional<std::int32_t>(0)}) {
    SCOPED_TRACE(index ? "indexed" : "without an index");
    // A copy, so the index set in one pass does not reach the shared text.
    KvsEntityGeometry item = text;
    if (index) item.setIProperty(KVS_GEOM_PROP_TEXT_INDEX, *index);
    shape->covering().RemoveAll();
    // The line comes first, so the text is at list position 1 while its index is 0, and the two
    // numbers cannot be taken for each other.
    shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 10, 0))));
    shape->covering().Add(item);
    gSuperMonitor.Start();
    // Cleared after Start, so that only lines written by the click are counted.
    kvs::testing::journal("kvtyp.context").clear();
    kvs::testing::host::Mouse mouse(WM_LBUTTONDOWN, m_inside, kvs::testing::kModControl);
    mouse.hover.raw = AcGePoint3d(5, 5, 0);
    mouse.hover.picked.push_back({{host}, 0});
    EXPECT_EQ(kvs::testing::host::mouse(mouse), index.has_value());
    std::vector<std::string> runs;
    for (const std::string& line : kvs::testing::journal("kvtyp.context").lines())
      if (line.rfind("RunCommand", 0) == 0) runs.push_back(line);
    EXPECT_EQ(runs,
              index ? std::vector<std::string>{"RunCommand InEdit 1 0 0 0"} : std::vector<std::string>{});
    if (index) {
      // Read before Stop, while the monitor is still running. The id must be that of the shape,
      // not merely that of some edited object.
      EXPECT_EQ(gSuperMonitor.InPlaceObject(), m_made->getWorkID());
      EXPECT_EQ(shape->GetTextByIndex(0, answer), S_OK);
      EXPECT_EQ(answer, KvsStringW(u"Label"));
    }
    gSuperMonitor.Stop();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
