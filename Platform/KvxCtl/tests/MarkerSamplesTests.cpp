// The samples the transient graphics use: TestShape's features and display through its database
// object, TestExtraGeometry's builder (and the object manager refusing to make it), and the scripted
// entity monitor over hover, click and escape events.
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/MonitorSamples.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::journal;
using kvs::testing::TestShape;

// Builds sample objects through the object manager and uses them only through their interfaces,
// while the tests set up or read their state directly. This function is registered as the factory
// for database entities before the first test creates its shape. The geometry test fills a
// builder, reads the items back and then makes creation fail. The monitor test queues events, lets
// PickEntity use them up and compares what reached the sink, the result and the journal.
HRESULT CreateEntity(IKvObject** object) {
  *object = static_cast<IKvDbEntity*>(new kvs::testing::SampleDbEntity);
  return S_OK;
}

TEST(MarkerSamples, TestShapeAnswersFeaturesAndDisplayThroughItsDatabaseObject) {
  // Has to come before CreateObject, which finds the sample by its class id.
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &CreateEntity, nullptr, -1, 0, 0),
            S_OK);
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
  MObjPtr<IKvObject> object;
  // Attach takes over the reference that CreateObject handed out, so it is released once when the
  // test ends. The plain pointer made stays usable for as long as object holds it.
  object.Attach(made);
  TestShape* shape = kvs::testing::testShapeOf(made);
  ASSERT_NE(shape, nullptr);

  KvsFeature feature;
  feature.name = KvsStringW(u"Axis");
  feature.flags = KVS_FEATURE_FLAG_VECTOR;
  feature.point = KvGePoint3d(1, 2, 0);
  feature.vector = KvGeVector3d(0, 0, 1);
  feature.type = KVS_FEATURE_VECTOR;
  shape->features.Add(feature);
  shape->displayList.Add({1, 0});
  shape->displayList.Add({2, KVS_DISPLAY_HIDDEN});
  // Geometry is kept by entry id. Entry 1 gets one point and entry 2 gets none, which the calls
  // below tell apart.
  shape->entryGeometry[1].Add(KvsEntityGeometry(KvGePoint3d(5, 5, 0)));

  // The database object hands both ids on to its entity part.
  MObjPtr<IKvFeatures, &IID_IKvFeatures> features(made);
  ASSERT_TRUE(features.p);
  KvsArray<KvsFeature> listed;
  EXPECT_EQ(features->GetFeatures(listed), S_OK);
  ASSERT_EQ(listed.GetSize(), 1);
  EXPECT_EQ(listed[0].name, KvsStringW(u"Axis"));
  EXPECT_EQ(listed[0].vector, KvGeVector3d(0, 0, 1));
  // The answer is read at each call, so the interface pointer already held returns the failure
  // too.
  shape->featuresAnswer = E_FAIL;
  EXPECT_EQ(features->GetFeatures(listed), E_FAIL);

  MObjPtr<IKvDisplayedObject, &IID_IKvDisplayedObject> display(made);
  ASSERT_TRUE(display.p);
  KvsArray<KvsDisplayEntry> entries;
  EXPECT_EQ(display->GetDisplayList(entries), S_OK);
  ASSERT_EQ(entries.GetSize(), 2);
  EXPECT_EQ(entries[1].flags, KVS_DISPLAY_HIDDEN);
  kvsGeomEntArray geometry;
  EXPECT_EQ(display->GetEntryGeometry(1, geometry), S_OK);
  // Entry 2 is in the display list but has no geometry: the answer is S_FALSE and the array still
  // holds the single point from entry 1.
  EXPECT_EQ(display->GetEntryGeometry(2, geometry), S_FALSE);
  EXPECT_EQ(geometry.GetSize(), 1);
  // Of the calls above, only GetEntryGeometry leaves lines in this journal, and it does so for the
  // S_FALSE answer as well.
  EXPECT_THAT(journal("kvxctl.samples").lines(),
              testing::ElementsAre("TestShape.GetEntryGeometry 1", "TestShape.GetEntryGeometry 2"));
}

TEST(MarkerSamples, TestExtraGeometryBuildsMarkerLinesOrIsNotMadeUnderItsFault) {
  kvs::testing::registerSamples();
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvExtraGeometry, &made), S_OK);
  MObjPtr<IKvObject> object;
  object.Attach(made);
  MObjPtr<IKvGeomObject, &IID_IKvGeomObject> builder(made);
  ASSERT_TRUE(builder.p);

  const DWORD red = 0xC3000001;
  KvsArray<KvGePoint3d> points;
  points.Add(KvGePoint3d(0, 0, 0));
  // A single point makes no line, so this is refused. The two points added next make the array
  // usable.
  EXPECT_EQ(builder->AddPolyline(points, false, red), E_INVALIDARG);
  points.Add(KvGePoint3d(1, 0, 0));
  points.Add(KvGePoint3d(1, 1, 0));
  EXPECT_EQ(builder->AddSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 0, 2), red), S_OK);
  // True closes the line: its sides are (0,0)-(1,0), (1,0)-(1,1) and (1,1)-(0,0).
  EXPECT_EQ(builder->AddPolyline(points, true, red), S_OK);
  // The normal has length 3, so it need not be a unit vector. Only a zero one is refused, as is a
  // radius of 0.
  EXPECT_EQ(builder->AddCircle(KvGePoint3d(1, 1, 1), KvGeVector3d(0, 0, 3), 0.5, 7), S_OK);
  EXPECT_EQ(builder->AddCircle(KvGePoint3d(), KvGeVector3d(0, 0, 1), 0.0, 7), E_INVALIDARG);
  EXPECT_EQ(builder->AddCircle(KvGePoint3d(), KvGeVector3d(), 1.0, 7), E_INVALIDARG);

  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGePoint3d(9, 9, 9)));  // kept: the built items are appended
  EXPECT_EQ(builder->GetGeometry(list), S_OK);
  // One item was there before and three calls succeeded. The three refused calls left nothing
  // behind.
  ASSERT_EQ(list.GetSize(), 4);
  EXPECT_EQ(list[1].geometryType(), KvsEntityGeometry::kLine);
  EXPECT_EQ(list[2].geometryType(), KvsEntityGeometry::kPolyline);
  EXPECT_EQ(list[3].geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_EQ(list[1].color(), red);
  EXPECT_EQ(list[3].color(), 7u);
  double distance = -1;
  EXPECT_EQ(list.getNearestEnt(KvGePoint3d(1, 0.5, 0), &distance), 2);  // on the polyline's second side
  EXPECT_DOUBLE_EQ(distance, 0.0);
  // Within the closed polyline near its closing side, (1,1)-(0,0).
  EXPECT_EQ(list.getNearestEnt(KvGePoint3d(0.4, 0.6, 0), &distance), 2);
  // The closing side lies on y = x, so the distance is |0.4 - 0.6| / sqrt(2) = 0.1414. Without
  // that side the nearest would be 0.6 away.
  EXPECT_NEAR(distance, 0.1414213562, 1e-9);
  EXPECT_EQ(builder->ClearGeometry(), S_OK);
  // A fresh array is needed to see the builder empty, because GetGeometry appends to what it is
  // given.
  kvsGeomEntArray empty;
  EXPECT_EQ(builder->GetGeometry(empty), S_OK);
  EXPECT_EQ(empty.GetSize(), 0);

  kvs::testing::faults().failAlways("kvtyp.create", 0, "{0000000B-0001-AAAA-AAAA-050B00000000}");
  // Starts as a non-null marker, so the null found afterwards must have been written by the
  // failing CreateObject.
  IKvObject* refused = reinterpret_cast<IKvObject*>(1);
  EXPECT_EQ(gpKvObjManager->CreateObject(CLSID_KvExtraGeometry, &refused), E_FAIL);
  EXPECT_EQ(refused, nullptr);
}

// Event kinds shaped like the host's (which this layer cannot see).
struct Hover : kvs::testing::ScriptEvent {
  // Reaches the sink as rawPoint. When osnapPoint is set, that one becomes the entity's point: raw
  // (2,0,0) with a snap at (2,1,0) gives point (2,1,0).
  KvGePoint3d raw;
  std::optional<KvGePoint3d> osnapPoint;
  std::optional<KvGePoint3d> computedPoint;
  Hover() = default;
  explicit Hover(const KvGePoint3d& p) : raw(p) {}
  const char* kind() const override { return "Hover"; }
};
struct Click : kvs::testing::ScriptEvent {
  std::optional<KvGePoint3d> point;
  const char* kind() const override { return "Click"; }
};
struct Escape : kvs::testing::ScriptEvent {
  const char* kind() const override { return "Escape"; }
};
// Runs fn when its turn in the script comes, between the events around it, and nothing of it
// reaches the sink.
struct Call : kvs::testing::ScriptEvent {
  std::function<void()> fn;
  const char* kind() const override { return "Call"; }
};
// Not among the kinds MakeMonitor names for its reader, so the monitor meets it as an event it
// cannot take.
struct Enter : kvs::testing::ScriptEvent {
  const char* kind() const override { return "Enter"; }
};

// Copies the values out of each entity during the callback and does not keep the pointer. The flag
// is noted as it arrives and left unchanged.
class RecordingSink : public IUniEntMonitorSink {
 public:
  void OnEntity(EM_Entity* entity, bool* flag) override {
    points.push_back(entity->point);
    raws.push_back(entity->rawPoint);
    flags.push_back(*flag);
  }
  std::vector<KvGePoint3d> points;
  std::vector<KvGePoint3d> raws;
  std::vector<bool> flags;
};

IEntityMonitor* MakeMonitor() {
  return new kvs::testing::ScriptedEntityMonitor(
      kvs::testing::scriptedMonitorReader<Hover, Click, Escape, Call>());
}

TEST(MarkerSamples, ScriptedMonitorHandsHoversToTheSinkAndEndsOnClickOrEscape) {
  // Must be set before GetEntityMonitor is called, since that call gets its monitor from the
  // factory.
  kvs::testing::kvtyp::setEntityMonitorFactory(&MakeMonitor);
  MObjPtr<IEntityMonitor> monitor;
  // Attach adds no reference, so setting monitor to null at the end lets go of it and the live
  // count falls from 1 to 0.
  monitor.Attach(gpKvContext->GetEntityMonitor());
  ASSERT_TRUE(monitor.p);
  EXPECT_EQ(kvs::testing::liveScriptedMonitors(), 1);
  RecordingSink sink;
  EM_Options options;
  options.highlight = false;
  ASSERT_EQ(monitor->SetOptions(&sink, &options), S_OK);

  auto& script = kvs::testing::script();
  script.add(Hover(KvGePoint3d(1, 0, 0)));
  Hover snapped(KvGePoint3d(2, 0, 0));
  snapped.osnapPoint = KvGePoint3d(2, 1, 0);
  script.add(snapped);
  int called = 0;
  Call call;
  call.fn = [&] { ++called; };
  script.add(call);
  Click click;
  click.point = KvGePoint3d(3, 0, 0);
  script.add(click);
  EM_Entity result;
  // Plays the queued events until the click ends the pick, so all four are used up in this one
  // call.
  EXPECT_EQ(monitor->PickEntity(u"Pick a feature", 0, result, 0, nullptr), S_OK);
  EXPECT_EQ(called, 1);
  // The click is the third entry: its point is handed to the sink like a hover before the pick
  // ends.
  EXPECT_EQ(sink.points, (std::vector<KvGePoint3d>{{1, 0, 0}, {2, 1, 0}, {3, 0, 0}}));
  EXPECT_EQ(sink.raws[1], KvGePoint3d(2, 0, 0));
  EXPECT_EQ(sink.flags, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(result.point, KvGePoint3d(3, 0, 0));

  // A click without a point ends at the last hover; an escape fails and leaves the result.
  script.add(Hover(KvGePoint3d(4, 0, 0)));
  script.add(Click());
  EXPECT_EQ(monitor->PickEntity(nullptr, 5, result, 0, nullptr), S_OK);
  EXPECT_EQ(result.point, KvGePoint3d(4, 0, 0));
  script.add(Escape());
  EXPECT_EQ(monitor->PickEntity(u"again", 0, result, 0, nullptr), E_ABORT);
  EXPECT_EQ(result.point, KvGePoint3d(4, 0, 0));
  script.add(Enter());
  // The unsuited event throws and does not come back as a failed HRESULT.
  EXPECT_THROW(monitor->PickEntity(u"again", 0, result, 0, nullptr), kvs::testing::StandInMisuse);
  // The misuse was provoked on purpose, so it is acknowledged here.
  kvs::testing::acknowledgeMisuse();

  // Options are recorded for each SetOptions call and not for each pick: four picks, one entry.
  ASSERT_EQ(kvs::testing::scriptedMonitorOptions().size(), 1u);
  EXPECT_EQ(kvs::testing::scriptedMonitorOptions()[0].sink, &sink);
  EXPECT_FALSE(kvs::testing::scriptedMonitorOptions()[0].options->highlight);
  // A click with a point writes a hover line and a click line, as for 3,0,0. A click without one
  // writes only its click line, at the last hover 4,0,0. The pick that threw leaves just its
  // request.
  EXPECT_THAT(journal("kvxctl.monitor").lines(),
              testing::ElementsAre("SetOptions sink highlight=0 mode=0x0", "PickEntity Pick a feature 0",
                                   "hover 1,0,0", "hover 2,1,0", "hover 3,0,0", "click 3,0,0",
                                   "PickEntity null 5", "hover 4,0,0", "click 4,0,0", "PickEntity again 0",
                                   "escape", "PickEntity again 0"));
  monitor = nullptr;
  EXPECT_EQ(kvs::testing::liveScriptedMonitors(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
