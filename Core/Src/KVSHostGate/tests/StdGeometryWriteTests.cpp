// Writes through the standard geometry object's views and its own entity slots: the write preamble of
// the typed setters, replacing the whole item, the point's unchanged position, the hatch's refusal, the
// text's covering copy, and the stream, transform and read slots.
#include "StdGeometryFixture.h"

#include <KvTyp/KvTypStream.h>

#include <cstring>
#include <functional>
#include <vector>

namespace kvs::testing::gate {
namespace {
namespace KVS_UNITY_ID {

bool Same(const KvGeVector3d& a, const KvGeVector3d& b) {
  return a.isEqualTo(b);
}

// Each typed setter tells the owner object once (writeEnabled 0), sets the modified flag and changes
// the item in place, as a second view sees it.
TEST_F(StdGeometryTest, TypedSettersRunTheWritePreamble) {
  const KvGeCircArc3d tilted(KvGePoint3d(4, 5, 6), KvGeVector3d(1, 0, 1), KvGeVector3d(0, 1, 0), 7.0, 0.0, 1.0);
  const struct {
    const char* name;
    std::function<KvsEntityGeometry()> item;
    IID view;
    std::function<HRESULT(IKvGeometry*)> write;
    std::function<bool(const KvsEntityGeometry&)> check;
  } rows[] = {
      {"setStartPoint keeps the end", LineItem, IID_IKvLine,
       [](IKvGeometry* v) { return dynamic_cast<IKvLine*>(v)->setStartPoint(KvGePoint3d(-1, -1, 0)); },
       [](const KvsEntityGeometry& g) {
         return g.line().startPoint().isEqualTo(KvGePoint3d(-1, -1, 0)) &&
                g.line().endPoint().isEqualTo(KvGePoint3d(10, 0, 0));
       }},
      {"setEndPoint keeps the start", LineItem, IID_IKvLine,
       [](IKvGeometry* v) { return dynamic_cast<IKvLine*>(v)->setEndPoint(KvGePoint3d(3, 3, 3)); },
       [](const KvsEntityGeometry& g) {
         return g.line().startPoint().isEqualTo(KvGePoint3d(0, 0, 0)) &&
                g.line().endPoint().isEqualTo(KvGePoint3d(3, 3, 3));
       }},
      {"setPoints", LineItem, IID_IKvLine,
       [](IKvGeometry* v) { return dynamic_cast<IKvLine*>(v)->setPoints(KvGePoint3d(1, 0, 0), KvGePoint3d(2, 0, 0)); },
       [](const KvsEntityGeometry& g) { return g.line().length() == 1.0; }},
      {"setLine", LineItem, IID_IKvLine,
       [](IKvGeometry* v) {
         return dynamic_cast<IKvLine*>(v)->setLine(KvGeLineSeg3d(KvGePoint3d(5, 5, 5), KvGePoint3d(6, 5, 5)));
       },
       [](const KvsEntityGeometry& g) { return g.line().startPoint().isEqualTo(KvGePoint3d(5, 5, 5)); }},
      {"setCenterRadiusAngles gives +Z and +X", OpenArcItem, IID_IKvArc,
       [](IKvGeometry* v) { return dynamic_cast<IKvArc*>(v)->setCenterRadiusAngles(KvGePoint3d(1, 2, 3), 4.0, 0.5, 2.0); },
       [](const KvsEntityGeometry& g) {
         const KvGeCircArc3d& a = g.circarc();
         return a.center().isEqualTo(KvGePoint3d(1, 2, 3)) && a.radius() == 4.0 && a.startAng() == 0.5 &&
                a.endAng() == 2.0 && Same(a.normal(), KvGeVector3d::kZAxis) && Same(a.refVec(), KvGeVector3d::kXAxis);
       }},
      {"arc setRadius, then setCenter", OpenArcItem, IID_IKvArc,
       [](IKvGeometry* v) {
         auto* arc = dynamic_cast<IKvArc*>(v);
         arc->setRadius(9.0);
         return arc->setCenter(KvGePoint3d(1, 1, 1));
       },
       [](const KvsEntityGeometry& g) {
         return g.circarc().radius() == 9.0 && g.circarc().center().isEqualTo(KvGePoint3d(1, 1, 1)) &&
                g.circarc().endAng() == 1.5;
       }},
      {"setCircle with a tilted arc gives a +Z circle", CircleItem, IID_IKvCircle,
       [&tilted](IKvGeometry* v) { return dynamic_cast<IKvCircle*>(v)->setCircle(tilted); },
       [](const KvsEntityGeometry& g) {
         const KvGeCircArc3d& c = g.circarc();
         return c.center().isEqualTo(KvGePoint3d(4, 5, 6)) && c.radius() == 7.0 &&
                Same(c.normal(), KvGeVector3d::kZAxis) && c.isClosed();
       }},
      {"setCenterRadius", CircleItem, IID_IKvCircle,
       [](IKvGeometry* v) { return dynamic_cast<IKvCircle*>(v)->setCenterRadius(KvGePoint3d(0, 0, 1), 0.5); },
       [](const KvsEntityGeometry& g) { return g.circarc().radius() == 0.5 && g.circarc().isClosed(); }},
      {"setEllipticArc", EllipseItem, IID_IKvEllipticArc,
       [](IKvGeometry* v) {
         const KvGeEllipArc3d arc(KvGeCircArc3d(KvGePoint3d(8, 0, 0), KvGeVector3d(0, 0, 1), 1.0));
         return dynamic_cast<IKvEllipticArc*>(v)->setEllipticArc(arc);
       },
       [](const KvsEntityGeometry& g) { return g.elliparc().center().isEqualTo(KvGePoint3d(8, 0, 0)); }},
      {"setSpline", SplineItem, IID_IKvSpline,
       [](IKvGeometry* v) {
         const KvGeNurbCurve3d spline(1, {0, 0, 1, 1}, {KvGePoint3d(0, 0, 0), KvGePoint3d(0, 4, 0)});
         return dynamic_cast<IKvSpline*>(v)->setSpline(spline);
       },
       [](const KvsEntityGeometry& g) { return g.spline().evalPoint(1.0).isEqualTo(KvGePoint3d(0, 4, 0)); }},
      {"setPolyline", PolylineItem, IID_IKvPolyline,
       [](IKvGeometry* v) {
         kvsPline3d polyline;
         polyline.addVertex(KvGePoint3d(7, 7, 0));
         polyline.addVertex(KvGePoint3d(8, 7, 0));
         return dynamic_cast<IKvPolyline*>(v)->setPolyline(polyline);
       },
       [](const KvsEntityGeometry& g) { return g.polyline().numVerts() == 2; }},
  };
  for (const auto& row : rows) {
    kvs::testing::journal("kvxctl.object").clear();
    Bound bound = Make(row.item());
    View<IKvGeometry> view(Query<IKvGeometry>(bound.geometry.p, row.view));
    View<IKvGeometry> second(Query<IKvGeometry>(bound.geometry.p, IID_IKvGeometry));
    EXPECT_FALSE(bound.geometry->m_modified);
    EXPECT_EQ(row.write(view.get()), S_OK) << row.name;
    EXPECT_TRUE(bound.geometry->m_modified) << row.name;
    EXPECT_TRUE(row.check(second->getGeometry())) << row.name;
    const std::size_t calls = std::string(row.name).find(", then ") != std::string::npos ? 2 : 1;
    EXPECT_EQ(WriteEnabledCalls(), std::vector<std::string>(calls, "writeEnabled 0x0")) << row.name;
  }
}

// Replacing the whole item: another kind over a kind is refused (the item kept, the flag set all the
// same); an empty item takes any kind. The owner object receives the geometry's attributes in order;
// the item keeps no extended properties until the next getGeometry fills layer and scale from the
// owner. A kind that is not curve-like clears the flags word and copies the list into the covering list.
TEST_F(StdGeometryTest, SetGeometryReplacesTheItem) {
  Bound line = Make(LineItem());
  View<IKvGeometry> view(Query<IKvGeometry>(line.geometry.p, IID_IKvGeometry));
  EXPECT_EQ(view->setGeometry(CircleItem()), E_FAIL);
  EXPECT_EQ(line.geometry->item(), LineItem());
  EXPECT_TRUE(line.geometry->m_modified);
  EXPECT_TRUE(WriteEnabledCalls().empty());
  EXPECT_TRUE(line.owner->calls.empty());

  Bound empty = Make(KvsEntityGeometry());
  View<IKvGeometry> blank(Query<IKvGeometry>(empty.geometry.p, IID_IKvGeometry));
  KvsEntityGeometry circle = CircleItem();
  circle.setColor(5);
  circle.setLinetypeCode(2);
  circle.setLineWeight(25);
  circle.setSProperty(kGEP_LayerName, u"0");
  circle.setRProperty(kGEP_LinetypeScale, 2.0);
  EXPECT_EQ(blank->setGeometry(circle), S_OK);
  EXPECT_EQ(WriteEnabledCalls(), std::vector<std::string>{"writeEnabled 0x0"});
  EXPECT_EQ(empty.owner->calls, (std::vector<std::string>{"setColor 0x5", "setLinetype 2", "setLineWeight 25",
                                                          "setLayer 0", "setLinetypeScale 2"}));
  const KvsEntityGeometry& stored = empty.geometry->item();
  EXPECT_EQ(stored.geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_EQ(stored.color(), 5u);
  EXPECT_EQ(stored.extendedProperties(), nullptr);
  EXPECT_EQ(empty.geometry->entityFlags(), KVS_ENTITY_STD_GEOMETRY) << "curve-like: flags kept";
  EXPECT_EQ(empty.geometry->covering().GetSize(), 0);

  empty.owner->layer = u"Walls";
  empty.owner->linetypeScale = 3.0;
  const KvsEntityGeometry& read = blank->getGeometry();
  KvsStringW layer;
  double scale = 0.0;
  EXPECT_TRUE(read.getSProperty(kGEP_LayerName, layer) && layer == u"Walls");
  EXPECT_TRUE(read.getRProperty(kGEP_LinetypeScale, scale) && scale == 3.0);

  // The item given back as it was read: the layer and scale still reach the owner.
  empty.owner->calls.clear();
  EXPECT_EQ(blank->setGeometry(blank->getGeometry()), S_OK);
  EXPECT_EQ(empty.owner->calls.back(), "setLinetypeScale 3");
  EXPECT_EQ(empty.owner->calls[3], "setLayer Walls");
  // A geometry without layer and scale leaves the owner's own.
  empty.owner->calls.clear();
  EXPECT_EQ(blank->setGeometry(CircleItem()), S_OK);
  EXPECT_EQ(empty.owner->calls.size(), 3u);

  Bound text = Make(KvsEntityGeometry(), false);
  View<IKvGeometry> textView(Query<IKvGeometry>(text.geometry.p, IID_IKvGeometry));
  EXPECT_EQ(textView->setGeometry(TextItem()), S_OK);
  EXPECT_EQ(text.geometry->entityFlags(), 0u);
  EXPECT_EQ(text.geometry->covering(), text.geometry->m_2dOriginalCache);
  kvs::gate::DbEntityPtr entity;
  EXPECT_EQ(textView->getDbEntity(entity).p, nullptr);
}

// The point's same position answers S_FALSE and tells nobody (the flag is set); another moves it after
// one writeEnabled. The hatch view's one operation fails and changes nothing. setText copies the
// geometry list into the covering list.
TEST_F(StdGeometryTest, PointHatchAndTextViews) {
  Bound point = Make(PointItem());
  View<IKvPoint> position(Query<IKvPoint>(point.geometry.p, IID_IKvPoint));
  EXPECT_EQ(position->setPosition(KvGePoint3d(1, 2, 3 + 1e-12)), S_FALSE);
  EXPECT_TRUE(point.geometry->m_modified);
  EXPECT_TRUE(WriteEnabledCalls().empty());
  EXPECT_EQ(position->setPosition(KvGePoint3d(4, 4, 4)), S_OK);
  EXPECT_EQ(WriteEnabledCalls(), std::vector<std::string>{"writeEnabled 0x0"});
  EXPECT_TRUE(position->position().isEqualTo(KvGePoint3d(4, 4, 4)));

  Bound hatch = Make(HatchItem());
  View<IKvHatch> hatchView(Query<IKvHatch>(hatch.geometry.p, IID_IKvHatch));
  EXPECT_EQ(hatchView->_hatchSlot0(), E_FAIL);
  EXPECT_FALSE(hatch.geometry->m_modified);
  EXPECT_EQ(hatchView->getGeometry().hatch(), HatchItem().hatch());

  Bound text = Make(TextItem());
  View<IKvText> textView(Query<IKvText>(text.geometry.p, IID_IKvText));
  const kvsText replaced(u"Other", KvGePoint3d(1, 1, 0), KvGeVector3d(0, 1, 0), u"Standard", 5.0);
  EXPECT_EQ(textView->setText(replaced), S_OK);
  EXPECT_EQ(textView->getText().text(), u"Other");
  ASSERT_EQ(text.geometry->covering().GetSize(), 1);
  EXPECT_EQ(text.geometry->covering()[0].text().text(), u"Other");
}

// write puts version 1.0 and nothing else; read of a kind that is not curve-like takes the first
// covering item (a curve-like one keeps its item); transformBy tells the owner and moves the item and
// the whole covering list.
TEST_F(StdGeometryTest, StreamAndTransformSlots) {
  Bound point = Make(PointItem());
  KvsStreamPtr written, expected;
  ASSERT_EQ(kvsCreateStream(written), S_OK);
  ASSERT_EQ(kvsCreateStream(expected), S_OK);
  EXPECT_EQ(point.geometry->write(written.p), S_OK);
  expected->putVersion(1, 0);
  ASSERT_EQ(written->getStreamDataSize(), expected->getStreamDataSize());
  EXPECT_EQ(std::memcmp(written->getStreamData(), expected->getStreamData(), expected->getStreamDataSize()), 0);
  EXPECT_EQ(point.geometry->write(nullptr), E_POINTER);

  point.geometry->covering().Add(KvsEntityGeometry(KvGePoint3d(9, 9, 9)));
  written->resetRead();
  EXPECT_EQ(point.geometry->read(written.p), S_OK);
  EXPECT_TRUE(point.geometry->item().point().isEqualTo(KvGePoint3d(9, 9, 9)));
  EXPECT_TRUE(point.geometry->m_modified);
  Bound line = Make(LineItem());
  line.geometry->covering().Add(PointItem());
  EXPECT_EQ(line.geometry->read(nullptr), S_OK);
  EXPECT_EQ(line.geometry->item(), LineItem());
  EXPECT_TRUE(line.geometry->m_modified);

  kvs::testing::journal("kvxctl.object").clear();
  line.geometry->m_modified = false;
  EXPECT_EQ(line.geometry->transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 5))), S_OK);
  EXPECT_EQ(WriteEnabledCalls(), std::vector<std::string>{"writeEnabled 0x0"});
  EXPECT_TRUE(line.geometry->m_modified);
  EXPECT_TRUE(line.geometry->item().line().startPoint().isEqualTo(KvGePoint3d(0, 0, 5)));
  EXPECT_TRUE(line.geometry->covering()[0].point().isEqualTo(KvGePoint3d(1, 2, 8)));
  EXPECT_EQ(*line.geometry->getDbClassID(), IID_IKvDbEntity);
}

// An entity block refused after the part's own read (the lists of a 1.1 block with two items, or cut
// off) leaves the part as it was: its item, its shown list and its modified flag; the stream is back at
// the block's start.
TEST_F(StdGeometryTest, ARefusedEntityBlockLeavesThePartAsItWas) {
  struct Case {
    const char* name;
    int items;
    bool cut;
  };
  for (const Case& c : {Case{"two items", 2, false}, Case{"lists cut off", 1, true}}) {
    SCOPED_TRACE(c.name);
    Bound written = Make(PointItem());
    KvsStreamPtr stream;
    ASSERT_EQ(kvsCreateStream(stream), S_OK);
    ASSERT_EQ(written.owner->CDbObjectPrototype::write(stream.p), S_OK);
    ASSERT_EQ(stream->putVersion(1, 1), S_OK);
    ASSERT_EQ(stream->writeInt(0), S_OK);
    ASSERT_EQ(stream->writeDouble(1.0), S_OK);
    ASSERT_EQ(stream->writeDouble(1.0), S_OK);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(stream->writeStringArray(KvsArray<KvsStringW>()), S_OK);
    ASSERT_EQ(stream->writeBool(true), S_OK);
    ASSERT_EQ(written.geometry->write(stream.p), S_OK);
    ASSERT_EQ(stream->writeBool(true), S_OK);
    const DWORD listsAt = stream->getStreamDataSize(0);
    kvsGeomEntArray items;
    for (int i = 0; i < c.items; ++i) items.Add(PointItem());
    ASSERT_EQ(stream->writeGeometryList(items), S_OK);
    ASSERT_EQ(stream->writeGeometryList(items), S_OK);
    ASSERT_EQ(stream->writeVersionBlockEnd(), S_OK);
    const BYTE* data = static_cast<const BYTE*>(stream->getStreamData(0));
    const std::vector<BYTE> bytes(data, data + (c.cut ? listsAt : stream->getStreamDataSize(0)));

    Bound read = Make(PointItem());
    read.geometry->covering().Add(KvsEntityGeometry(KvGePoint3d(9, 9, 9)));
    read.geometry->m_modified = false;
    KvsStreamPtr in;
    ASSERT_EQ(kvsCreateStream(in), S_OK);
    ASSERT_EQ(in->setStreamRawData(bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
    IKvDbObject* object = read.owner.p;
    EXPECT_EQ(object->read(in.p), KVS_E_STREAM_FORMAT);
    EXPECT_FALSE(read.geometry->m_modified);
    EXPECT_EQ(read.geometry->item(), PointItem());
    ASSERT_EQ(read.geometry->covering().GetSize(), 1);
    EXPECT_EQ(read.geometry->covering()[0].point(), KvGePoint3d(9, 9, 9));
    EXPECT_EQ(in->getPosition(), 0u);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
}  // namespace kvs::testing::gate
