// The pseudo-entity record of older releases: its reader over every kind, version, count and length,
// its damage walk, and the record read into a new platform geometry object.
#include <CDbObject.h>
#include <CKvDbEntity.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <IKvEntities.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/Testing/Samples.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CarrierTesting.h"
#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbContainer2.h"
#include "Dimensions/KvDbMarker.h"
#include "Dimensions/KvHugeRadius.h"
#include "Documents/DocumentStreams.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "IGate/LegacyReadRecord.h"
#include "LegacyRecordSample.h"
#include <Windows/Testing/PeakMemory.h>
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/AcDbKvxParams.h"
#include "kvsBaseObject/LegacyClasses.h"
#include "kvsBaseObject/LegacyParamIds.h"
#include "kvsBaseObject/LegacyRecordReaders.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/LegacySample.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::PeakGrowthMiB;

// The platform's live blocks.
std::size_t LiveKtBlocks() { return kvs::testing::kt::liveBlocks().size(); }

// ---- The old pseudo-entity record ----

using namespace kvs::testing::legacy_record;

// The record's read into a fresh record: its answer.
HRESULT Read(const Record& r, LegacyReadRecord& out, std::size_t cut = SIZE_MAX,
             std::size_t changed = SIZE_MAX, Adesk::Int32 value = 0) {
  AcDbMemoryDwgFiler filer;
  r.Write(filer, cut, changed, value);
  filer.rewind();
  return ReadLegacyData(&filer, out);
}

class LegacyRecordTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }
};

// Each entity kind and hatch edge kind gives one item with the trailer's colour, lineweight and
// linetype code; the other lists get theirs, the scale and the placement are kept.
TEST_F(LegacyRecordTest, EveryKindGivesOneStyledItem) {
  struct Case {
    Adesk::Int32 kind, edge;
  };
  const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2},
                        {5, 3}, {5, 4}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " edge " + std::to_string(c.edge));
    LegacyReadRecord out;
    ASSERT_EQ(Read(Data([&](Record& r) { Entity(r, c.kind, 3, c.edge); }, 1), out), S_OK);
    ASSERT_EQ(out.m_firstList.GetSize(), 1);
    const KvsEntityGeometry& item = out.m_firstList[0];
    EXPECT_FALSE(item.isNull());
    EXPECT_EQ(item.color(), CEntCvt::ColorFromIndex(3));
    EXPECT_EQ(item.lineWeight(), CEntCvt::LineWeightFromAc(static_cast<AcDb::LineWeight>(50)));
    EXPECT_EQ(out.m_secondList.GetSize(), 1);
    EXPECT_EQ(out.m_thirdList.GetSize(), 1);
    EXPECT_EQ(out.m_scale, 2.5);
    // Translation by (1, 2, 0) after a quarter turn: the X axis's unit point lands on (1, 3, 0).
    const KvGePoint3d moved = out.m_placement * KvGePoint3d(1, 0, 0);
    EXPECT_NEAR(moved.x, 1.0, 1e-9);
    EXPECT_NEAR(moved.y, 3.0, 1e-9);
  }
}

// Entity versions 0, 1 and 3 are read, 2 and 4 refused; a multiline text of version 1 gives nothing;
// an unknown kind gives nothing and the list goes on.
TEST_F(LegacyRecordTest, EntityVersionsAndKindsWithoutAnEntity) {
  struct Case {
    Adesk::Int32 kind, version;
    HRESULT answer;
    int items;
  };
  const Case cases[] = {{1, 0, S_OK, 1},
                        {1, 1, S_OK, 1},
                        {1, 3, S_OK, 1},
                        {1, 2, KVS_E_LEGACY_RECORD, 0},
                        {1, 4, KVS_E_LEGACY_RECORD, 0},
                        {7, 1, S_OK, 0},
                        {7, 0, S_OK, 1},
                        {12, 3, S_OK, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " version " + std::to_string(c.version));
    LegacyReadRecord out;
    EXPECT_EQ(Read(Data([&](Record& r) { Entity(r, c.kind, c.version); }, 1), out), c.answer);
    if (c.answer == S_OK) {
      EXPECT_EQ(out.m_firstList.GetSize(), c.items);
    }
  }
}

// Only a polyline with a null linetype is given the linetype named "Continious".
TEST_F(LegacyRecordTest, OnlyThePolylineGetsTheOldLinetypeName) {
  auto* linetype = new AcDbLinetypeTableRecord;
  const AcDbObjectId old = AddRecord(&AcDbDatabase::getLinetypeTable, linetype, u"Continious");
  const std::int32_t oldCode = CEntCvt::GetLinetypeCode(old);
  LegacyReadRecord out;
  ASSERT_EQ(Read(Data(
                     [](Record& r) {
                       Entity(r, 4);
                       Entity(r, 1);
                       Entity(r, 2);
                     },
                     3),
                 out),
            S_OK);
  ASSERT_EQ(out.m_firstList.GetSize(), 3);
  EXPECT_EQ(out.m_firstList[0].linetypeCode(), oldCode);
  EXPECT_NE(out.m_firstList[1].linetypeCode(), oldCode);
  EXPECT_NE(out.m_firstList[2].linetypeCode(), oldCode);
}

// A real that is not finite is damage: a NaN coordinate or an infinite radius refuses the record as any
// other damage does, so it never reaches the platform's geometry.
TEST_F(LegacyRecordTest, NonFiniteRealsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::function<void(Record&)> entity;
  } rows[] = {
      {"a line's start", [&](Record& r) {
         r.I(3, "entity version").I(1, "kind").P(nan, 0).P(5, 0).V(0, 0, 1).D(0);
         Trailer(r, 3);
       }},
      {"a circle's radius", [&](Record& r) {
         r.I(3, "entity version").I(2, "kind").P(0, 0).D(inf).V(0, 0, 1).D(0);
         Trailer(r, 3);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LegacyReadRecord out;
    EXPECT_EQ(Read(Data(row.entity, 1), out), KVS_E_LEGACY_RECORD);
  }
}

// A value the host refuses is damage as an unreadable one is: the record is refused, where before the
// entity kept the host's default in its place.
TEST_F(LegacyRecordTest, ValuesTheHostRefusesRefuseTheRecord) {
  const auto head = [](Record& r, Adesk::Int32 kind) -> Record& {
    return r.I(3, "entity version").I(kind, "kind");
  };
  const auto line = [&](Record& r) -> Record& { return head(r, 1).P(0, 0).P(5, 0).V(0, 0, 1).D(0); };
  const auto hatch = [&](Record& r, double scale, Adesk::Int32 vertices) {
    head(r, 5).V(0, 0, 1).D(0).I(0).D(1).D(0).D(scale).Flag(false).I(1).Text("SOLID").I(1);
    r.Flag(true).I(1).I(vertices);
    for (Adesk::Int32 i = 0; i < vertices; ++i) r.Q(i, i * i);
    r.I(0);
    Trailer(r, 3);
  };
  const struct {
    const char* name;
    std::function<void(Record&)> entity;
  } rows[] = {
      {"a circle's negative radius",
       [&](Record& r) { Trailer(head(r, 2).P(0, 0).D(-2).V(0, 0, 1).D(0), 3); }},
      {"a line's normal of zero length",
       [&](Record& r) { Trailer(head(r, 1).P(0, 0).P(5, 0).V(0, 0, 0).D(0), 3); }},
      {"a text's horizontal mode 9",
       [&](Record& r) {
         Trailer(head(r, 6).Text("T").V(0, 0, 1).I(9).I(0).D(2.5).D(0).D(0).D(0).D(1).H().P(1, 1).P(1, 1), 3);
       }},
      {"a multiline text's attachment 0",
       [&](Record& r) {
         head(r, 7).Text("M").I(0).I(1).I(1).D(1).D(0).D(2.5).D(20).V(1, 0, 0).V(0, 0, 1).H().P(0, 0);
         Trailer(r, 3);
       }},
      {"an ellipse's ratio 0",
       [&](Record& r) { Trailer(head(r, 9).P(0, 0).V(0, 0, 1).V(3, 0).D(0).D(0).D(6), 3); }},
      {"a hatch's pattern scale 0", [&](Record& r) { hatch(r, 0.0, 3); }},
      {"a hatch loop of one vertex", [&](Record& r) { hatch(r, 1.0, 1); }},
      {"colour 300", [&](Record& r) { line(r).U(300).H().I(50).D(1.0); }},
      {"lineweight 7", [&](Record& r) { line(r).U(3).H().I(7).D(1.0); }},
      {"linetype scale 0", [&](Record& r) { line(r).U(3).H().I(50).D(0.0); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LegacyReadRecord out;
    EXPECT_EQ(Read(Data(row.entity, 1), out), KVS_E_LEGACY_RECORD);
  }
  // A multiline text standing in a plane of its own keeps its direction there.
  LegacyReadRecord out;
  ASSERT_EQ(Read(Data(
                     [&](Record& r) {
                       head(r, 7).Text("M").I(1).I(1).I(1).D(1).D(0).D(2.5).D(20).V(0, 1, 0).V(1, 0, 0).H().P(
                           0, 0);
                       Trailer(r, 3);
                     },
                     1),
                 out),
            S_OK);
  ASSERT_EQ(out.m_firstList.GetSize(), 1);
}

// Versions out of range are refused where they stand: header above 3, sub-version above 1, reference
// and link above 1, record above 2. Header versions 1 to 3 and record versions 1 and 2 are read.
TEST_F(LegacyRecordTest, VersionsOutOfRangeRefused) {
  struct Case {
    const char* label;
    Adesk::Int32 value;
    HRESULT answer;
  };
  const Case cases[] = {{"header version", 4, KVS_E_LEGACY_RECORD},
                        {"sub-version", 2, KVS_E_LEGACY_RECORD},
                        {"reference version", 2, KVS_E_LEGACY_RECORD},
                        {"link version", 2, KVS_E_LEGACY_RECORD},
                        {"record version", 3, KVS_E_LEGACY_RECORD}};
  const Record r = Data([](Record& e) { Entity(e, 1); }, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LegacyReadRecord out;
    EXPECT_EQ(Read(r, out, SIZE_MAX, r.Find(c.label), c.value), c.answer);
  }
  for (const Adesk::Int32 h : {1, 2, 3}) {
    for (const Adesk::Int32 v : {1, 2}) {
      LegacyReadRecord out;
      EXPECT_EQ(Read(Data([](Record& e) { Entity(e, 1); }, 1, v, h), out), S_OK) << h << " " << v;
    }
  }
}

// A record holding an entity of each kind that carries counts and lengths.
Record EveryCountedKind() {
  return Data(
      [](Record& e) {
        Entity(e, 4);
        Entity(e, 5, 3, 4);
        Entity(e, 5);
        Entity(e, 6);
        Entity(e, 8);
      },
      5);
}

// Each count and length, negative or beyond what a record holds, refuses the record (nothing is left on
// the host heap at the end: the fixture's check).
TEST_F(LegacyRecordTest, BadCountsAndLengthsRefused) {
  const Record r = EveryCountedKind();
  const char* labels[] = {"header block", "reference count",   "link count",  "link block",
                          "list count",   "vertex count",      "loop count",  "edge count",
                          "fit count",    "loop vertex count", "text length", "spline fit count",
                          "word count",   "entry count",       "id count"};
  for (const char* label : labels) {
    for (const Adesk::Int32 value : {-1, INT_MIN, kLegacyMaxItems + 1, kLegacyMaxBytes + 1, INT_MAX}) {
      SCOPED_TRACE(std::string(label) + " " + std::to_string(value));
      LegacyReadRecord out;
      EXPECT_EQ(Read(r, out, SIZE_MAX, r.Find(label), value), KVS_E_LEGACY_RECORD);
    }
  }
}

// A byte length within the limit but beyond what the record holds (the record ending after it, or its
// real block following) is refused before its block is allocated; after a warm-up read, KT's live
// blocks and the host heap are unchanged.
TEST_F(LegacyRecordTest, LengthsBeyondTheRecordAllocateNothing) {
  const Record r = EveryCountedKind();
  {
    LegacyReadRecord warm;
    ASSERT_EQ(Read(r, warm), S_OK);
  }
  const std::size_t blocks = LiveKtBlocks();
  const auto heap = kvs::testing::host::liveHeapBlocks();
  // Each length claims 256 MiB, with the record cut right after it or left whole, its small block
  // following.
  for (const char* label : {"header block", "link block", "text length"}) {
    const std::size_t at = r.Find(label);
    for (const std::size_t cut : {at + 1, SIZE_MAX}) {
      SCOPED_TRACE(std::string(label) + (cut == SIZE_MAX ? ", whole" : ", cut"));
      LegacyReadRecord out;
      EXPECT_LT(
          PeakGrowthMiB([&] { EXPECT_EQ(Read(r, out, cut, at, kLegacyMaxBytes), KVS_E_LEGACY_RECORD); }), 64);
    }
  }
  EXPECT_EQ(LiveKtBlocks(), blocks);
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks(), heap);
}

// Every cut of a record with every kind fails; every Int32 item given hostile values and every byte
// block flipped reads or is refused, with no crash and nothing left on the host heap.
TEST_F(LegacyRecordTest, DamageWalk) {
  const Record r = Data(
      [](Record& e) {
        for (Adesk::Int32 kind = 1; kind <= 9; ++kind) Entity(e, kind, kind == 7 ? 0 : 1);
        for (Adesk::Int32 edge = 2; edge <= 3; ++edge) Entity(e, 5, 3, edge);
      },
      11);
  {
    LegacyReadRecord warm;  // what the drawing keeps from a first conversion is not counted
    ASSERT_EQ(Read(r, warm), S_OK);
  }
  const auto heap = kvs::testing::host::liveHeapBlocks();
  for (std::size_t cut = 0; cut < r.size(); ++cut) {
    LegacyReadRecord out;
    EXPECT_EQ(Read(r, out, cut), KVS_E_LEGACY_RECORD) << "cut at " << cut;
  }
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r.at(i).type != 'i' && r.at(i).type != 'x') continue;
    for (const Adesk::Int32 value : {-1, 0, 2, 4, 1000, INT_MAX}) {
      LegacyReadRecord out;
      const HRESULT answer = Read(r, out, SIZE_MAX, i, value);
      EXPECT_TRUE(answer == S_OK || answer == KVS_E_LEGACY_RECORD) << i;
      if (r.at(i).type == 'x') break;
    }
  }
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks(), heap);
}

// ---- The old pseudo-entity read into a platform geometry object ----

HRESULT CreateGeometrySink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new kvs::testing::TestShape;
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

class LegacyPseudoTest : public LegacyRecordTest {
 protected:
  void SetUp() override {
    LegacyRecordTest::SetUp();
    kvsDbObject::rxInit();
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0),
              S_OK);
    kvs::testing::kvtyp::objManager().registerEntityClass(IID_IKvGeometry, &CreateGeometrySink);
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    LegacyRecordTest::TearDown();
  }
  // The record read by a carrier of model space (given platform when set): the answer.
  HRESULT ReadInto(const Record& r, AcDbObjectId& id, REFIID kind, IKvDbObject* platform = nullptr) {
    id = kvs::testing::gate::AppendCarrier(m_db, platform);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    r.Write(filer);
    filer.rewind();
    HRESULT answer = E_UNEXPECTED;
    kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
      answer = ReadLegacyPseudoEntity(&filer, carrier, kind);
    });
    return answer;
  }
};

// The y range of a list's box.
std::pair<double, double> YRange(const kvsGeomEntArray& list) {
  KvGePoint3d low, high;
  list.getBoundBlock(0).getMinMaxPoints(low, high);
  return {low.y, high.y};
}

// A new object carries the first list on its sink and the second on its IKvCdEntity part, both moved
// by the placement except for a hatch, and its bound block is the second list's.
TEST_F(LegacyPseudoTest, NewGeometryObjectCarriesThePlacedLists) {
  const Record r = Data([](Record& e) { Entity(e, 1); }, 1);
  for (const bool hatch : {false, true}) {
    SCOPED_TRACE(hatch ? "hatch" : "line");
    AcDbObjectId id;
    ASSERT_EQ(ReadInto(r, id, hatch ? IID_IKvHatch : IID_IKvGeometry), S_OK);
    kvs::testing::gate::WithObject(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
      IKvDbObject* object = carrier->dbObject();
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(AcDbObjectId(dynamic_cast<CDbObject*>(object)->m_acadId), id);
      kvs::testing::TestShape* shape = kvs::testing::testShapeOf(object);
      ASSERT_NE(shape, nullptr);
      ASSERT_EQ(shape->covering().GetSize(), 1);
      ASSERT_EQ(shape->m_2dOriginalCache.GetSize(), 1);
      // The line (0,0)-(5,0) turned a quarter and moved by (1,2) runs from y 2 to y 7.
      const std::pair<double, double> expected = hatch ? std::pair{0.0, 0.0} : std::pair{2.0, 7.0};
      const auto first = YRange(shape->covering());
      const auto second = YRange(shape->m_2dOriginalCache);
      EXPECT_NEAR(first.first, expected.first, 1e-9);
      EXPECT_NEAR(first.second, expected.second, 1e-9);
      EXPECT_NEAR(second.second, expected.second, 1e-9);
      KvGePoint3d low, high;
      carrier->entityPrototype()->m_bound.getMinMaxPoints(low, high);
      EXPECT_NEAR(high.y, expected.second, 1e-9);
    });
  }
}

// A refused record makes nothing; an empty second list fails with the object attached; a carrier with
// a platform object keeps it.
TEST_F(LegacyPseudoTest, RefusedEmptyAndAlreadyCarried) {
  AcDbObjectId id;
  const Record good = Data([](Record& e) { Entity(e, 1); }, 1);
  EXPECT_EQ(ReadInto(Data([](Record& e) { Entity(e, 1, 2); }, 1), id, IID_IKvGeometry), E_FAIL);
  kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                 [](kvsDbObject* carrier) { EXPECT_EQ(carrier->dbObject(), nullptr); });
  EXPECT_EQ(ReadInto(Data([](Record& e) { Entity(e, 1); }, 1, 2, 3, 0), id, IID_IKvGeometry), E_FAIL);
  kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                 [](kvsDbObject* carrier) { EXPECT_NE(carrier->dbObject(), nullptr); });

  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made, 1), S_OK);
  MObjPtr<IKvDbObject> platform(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(made).p);
  made->Release();
  EXPECT_EQ(ReadInto(good, id, IID_IKvGeometry, platform.p), S_OK);
  kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                 [&](kvsDbObject* carrier) { EXPECT_EQ(carrier->dbObject(), platform.p); });
}

}  // namespace KVS_UNITY_ID
}  // namespace
