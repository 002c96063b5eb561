// The platform entity base: its defaults, the property cache its setters fill, highlight, the geometry
// queries over the entity part's list and their scripted answers, and its stream block (with a standard
// geometry part's lists).
#include <IKvDocuments.h>
#include <KvxCtl/CBaseStdGeometry.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <KT/KtWatcher.h>
#include <KvTyp/KvTypStream.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kvxctl::entityPrototypeAnswers;

// An entity over the base: the slots the base leaves pure answer from the property cache.
class Entity : public CDbEntityPrototype {
 public:
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT RemoveDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT syncEntity(const kvsWorkID*) override { return E_NOTIMPL; }
  KvsStringW getLayer() override { return {}; }
  DWORD getColor() override { return 0; }
  std::int32_t getLinetype() override { return 0; }
  KvsStringW getLinetypeName() override { return {}; }
  double getLinetypeScale() override { return 1.0; }
  std::int32_t getLineWeight() override { return 0; }
  HRESULT getHyperlinks(KvsArray<KvHyperlink>& links) override {
    links = m_hyperlinks;
    return S_OK;
  }
  double getVisibility(const kvsWorkID*, std::int32_t, void*) override { return 1.0; }
};

// An entity part with a geometry list; with ownTransform it moves its own data (the lists stay), and
// its stream data is its covering list's size and a marker.
class Shape : public IKvCdEntity {
 public:
  bool ownTransform = false;
  int transformed = 0;
  std::int32_t marker = 7;

  HRESULT transformBy(const KvGeMatrix3d&) override {
    if (!ownTransform) return E_NOTIMPL;
    ++transformed;
    return S_OK;
  }
  HRESULT write(IKvsStream* stream) override { return stream->writeInt(marker); }
  HRESULT read(IKvsStream* stream) override { return stream->readInt(marker); }
};

KvsEntityGeometry Line(double x0, double y0, double x1, double y1) {
  KvsEntityGeometry item;
  item.setCurve(KvGeLineSeg3d(KvGePoint3d(x0, y0, 0), KvGePoint3d(x1, y1, 0)));
  return item;
}

// A new entity whose entity part holds one line (0,0)-(10,5) and the point (2,2).
struct Fixture {
  MObjPtr<Entity> entity{new Entity};
  Shape* shape = new Shape;
  Fixture() {
    shape->attachTo(entity.p);
    shape->covering().Add(Line(0, 0, 10, 5));
    shape->covering().Add(KvsEntityGeometry(KvGePoint3d(2, 2, 0)));
  }
};

std::string Points(const KvsArray<KvGePoint3d>& points) {
  std::string text;
  for (int i = 0; i < points.GetSize(); ++i)
    text += (text.empty() ? "" : " ") + std::to_string(int(points[i].x)) + "," + std::to_string(int(points[i].y));
  return text;
}

TEST(CDbEntityPrototype, NewEntityDefaults) {
  MObjPtr<Entity> entity(new Entity);
  EXPECT_EQ(*entity->getTypeID(), CLSID_CDbEntityPrototype);
  void* part = nullptr;
  ASSERT_EQ(entity->QueryInterface(CLSID_CDbEntityPrototype, &part), S_OK);
  EXPECT_EQ(part, static_cast<CDbEntityPrototype*>(entity.p));
  entity->Release();
  ASSERT_EQ(entity->QueryInterface(IID_IKvDbEntity, &part), S_OK);
  EXPECT_EQ(part, static_cast<IKvDbEntity*>(entity.p));
  entity->Release();
  EXPECT_EQ(entity->m_visibility, -1);
  EXPECT_EQ(entity->m_highlightMarker, 0xFA000000u);
  EXPECT_EQ(entity->getScale(), 1.0);
  EXPECT_EQ(entity->getDimScale(), 1.0);
  EXPECT_EQ(entity->m_lStatus, 0x100);
  EXPECT_TRUE(entity->m_propCache.isEmpty());
  EXPECT_EQ(entity->m_hyperlinks.GetSize(), 0);
  EXPECT_FALSE(entity->m_bound.isValid());
}

// Each setter marks the object changed and stores its id; a linetype code and a linetype name replace
// each other, so the getters never see both.
TEST(CDbEntityPrototype, SettersFillThePropertyCache) {
  MObjPtr<Entity> entity(new Entity);
  entity->setLayer(u"Walls");
  entity->setColor(0xC2000001);
  entity->setLineWeight(25);
  entity->setLinetypeScale(2.5);
  entity->setLinetypeName(u"DASHED");
  KvsStringW text;
  std::int32_t value = 0;
  double real = 0;
  EXPECT_TRUE(entity->m_propCache.getSProperty(769, text) && text == KvsStringW(u"Walls"));
  EXPECT_TRUE(entity->m_propCache.getIProperty(260, value) && value == std::int32_t(0xC2000001));
  EXPECT_TRUE(entity->m_propCache.getIProperty(261, value) && value == 25);
  EXPECT_TRUE(entity->m_propCache.getRProperty(514, real) && real == 2.5);
  EXPECT_TRUE(entity->m_propCache.getSProperty(777, text) && text == KvsStringW(u"DASHED"));
  entity->setLinetype(4);
  EXPECT_TRUE(entity->m_propCache.getIProperty(262, value) && value == 4);
  EXPECT_FALSE(entity->m_propCache.hasProperty(777));
  entity->setLinetypeName(u"CENTER");
  EXPECT_FALSE(entity->m_propCache.hasProperty(262));
  EXPECT_EQ(entity->m_lStatus & KVS_DB_CHANGED, KVS_DB_CHANGED);
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines().size(), 7u) << "one writeEnabled per setter";
  EXPECT_EQ(kvs::testing::kvxctl::entityPrototypeAnswers().propertySets,
            (std::vector<std::string>{"setLayer Walls", "setColor 0xC2000001", "setLineWeight 25", "setLinetype 4"}));

  KvsArray<KvHyperlink> links;
  links.Add(KvHyperlink{KvsStringW(u"http://a"), KvsStringW(u"A"), KvsStringW(u"#1")});
  EXPECT_EQ(entity->m_lStatus & KVS_DB_HYPERLINKS_SET, 0);
  entity->setHyperlinks(links);
  EXPECT_EQ(entity->m_lStatus & KVS_DB_HYPERLINKS_SET, KVS_DB_HYPERLINKS_SET);
  ASSERT_EQ(entity->m_hyperlinks.GetSize(), 1);
  EXPECT_EQ(entity->m_hyperlinks[0], links[0]);
}

TEST(CDbEntityPrototype, HighlightKeepsTheMarkerAndBit0x10) {
  MObjPtr<Entity> entity(new Entity);
  EXPECT_EQ(entity->highlight(true, 0x7F7F7F80), S_OK);
  EXPECT_EQ(entity->m_lStatus & KVS_DB_HIGHLIGHTED, KVS_DB_HIGHLIGHTED);
  EXPECT_EQ(entity->m_highlightMarker, 0x7F7F7F80u);
  EXPECT_EQ(entity->highlight(false, 0x7F7F7F80), S_OK);
  EXPECT_EQ(entity->m_lStatus & KVS_DB_HIGHLIGHTED, 0);
  EXPECT_EQ(entity->m_highlightMarker, 0xFA000000u);
  EXPECT_THAT(kvs::testing::journal("kvxctl.object").lines(),
              ::testing::ElementsAre("highlight 1 0x7F7F7F80", "highlight 0 0x7F7F7F80"));
}

// The geometry queries work from the entity part's list; the bound block is kept until a transform.
TEST(CDbEntityPrototype, GeometryQueriesUseTheEntityPartsList) {
  Fixture f;
  kvsBoundBlock box;
  ASSERT_EQ(f.entity->getBoundingBox(box), S_OK);
  KvGePoint3d low, high;
  box.getMinMaxPoints(low, high);
  EXPECT_TRUE(low.isEqualTo(KvGePoint3d(0, 0, 0)) && high.isEqualTo(KvGePoint3d(10, 5, 0)));
  EXPECT_EQ(f.entity->m_lStatus & KVS_DB_BOUND_DIRTY, 0);
  f.shape->covering().Add(Line(0, 0, 50, 50));
  ASSERT_EQ(f.entity->getBoundingBox(box), S_OK);
  box.getMinMaxPoints(low, high);
  EXPECT_TRUE(high.isEqualTo(KvGePoint3d(10, 5, 0))) << "served from the bound block";

  KvsArray<KvGePoint3d> snaps, grips;
  EXPECT_EQ(f.entity->getOsnapPoints(1, KvGePoint3d(), KvGePoint3d(), snaps), S_OK);
  EXPECT_EQ(Points(snaps), "0,0 10,5 2,2 0,0 50,50");
  EXPECT_EQ(f.entity->getGripPoints(grips, false, true), S_OK);
  EXPECT_EQ(Points(grips), Points(snaps));
  kvsGeomEntArray pieces;
  EXPECT_EQ(f.entity->explode(pieces), S_OK);
  EXPECT_EQ(pieces, f.shape->covering());

  // A part that keeps no placement of its own has its lists left to the caller (who moves them once);
  // one that does moves itself. Either way the bound block is recomputed.
  EXPECT_EQ(f.entity->transform(KvGeMatrix3d::translation(KvGeVector3d(1, 1, 0))), S_OK);
  EXPECT_TRUE(f.shape->covering()[1].point().isEqualTo(KvGePoint3d(2, 2, 0)));
  EXPECT_EQ(f.entity->m_lStatus & KVS_DB_BOUND_DIRTY, KVS_DB_BOUND_DIRTY);
  f.shape->covering().transformBy(KvGeMatrix3d::translation(KvGeVector3d(1, 1, 0)));
  ASSERT_EQ(f.entity->getBoundingBox(box), S_OK);
  box.getMinMaxPoints(low, high);
  EXPECT_TRUE(high.isEqualTo(KvGePoint3d(51, 51, 0))) << "recomputed after the transform";
  f.shape->ownTransform = true;
  EXPECT_EQ(f.entity->transform(KvGeMatrix3d::translation(KvGeVector3d(1, 1, 0))), S_OK);
  EXPECT_EQ(f.shape->transformed, 1);
  EXPECT_TRUE(f.shape->covering()[1].point().isEqualTo(KvGePoint3d(3, 3, 0)));
}

TEST(CDbEntityPrototype, WithoutAnEntityPartTheHostAnswers) {
  MObjPtr<Entity> entity(new Entity);
  kvsBoundBlock box;
  KvsArray<KvGePoint3d> points;
  kvsGeomEntArray pieces;
  KvGeMatrix3d matrix = KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0));
  EXPECT_EQ(entity->transform(matrix), E_NOTIMPL);
  EXPECT_EQ(entity->getBoundingBox(box), E_FAIL);
  EXPECT_FALSE(box.isValid());
  EXPECT_EQ(entity->getOsnapPoints(1, KvGePoint3d(), KvGePoint3d(), points), E_NOTIMPL);
  EXPECT_EQ(entity->getGripPoints(points, false, false), E_NOTIMPL);
  EXPECT_EQ(entity->explode(pieces), E_NOTIMPL);
  EXPECT_EQ(entity->getMatrix(matrix), E_FAIL);
  EXPECT_TRUE(matrix.isIdentity());
  KvGeometryParam param;
  KvGePoint3d point;
  EXPECT_EQ(entity->getParamAtPoint(point, param), E_NOTIMPL);
  EXPECT_EQ(entity->getPointAtParam(param, point), E_NOTIMPL);
}

// A scripted answer is answered as it is and the list stays untouched; a success hands out the
// scripted values.
TEST(CDbEntityPrototype, ScriptedAnswers) {
  for (HRESULT code : {S_OK, HRESULT(0x8000000A), E_ABORT, HRESULT(0x8004BA1E), E_ACCESSDENIED, E_FAIL}) {
    SCOPED_TRACE(code);
    Fixture f;
    entityPrototypeAnswers().transform = code;
    EXPECT_EQ(f.entity->transform(KvGeMatrix3d::translation(KvGeVector3d(1, 1, 0))), code);
    EXPECT_TRUE(f.shape->covering()[1].point().isEqualTo(KvGePoint3d(2, 2, 0)));
  }
  Fixture f;
  auto& answers = entityPrototypeAnswers();
  answers.boundingBox = S_OK;
  answers.box = kvsBoundBlock(KvGePoint3d(-1, -1, 0), KvGePoint3d(1, 1, 0));
  answers.osnapPoints = S_OK;
  answers.gripPoints = E_FAIL;
  answers.explode = S_FALSE;
  answers.points.Add(KvGePoint3d(9, 9, 0));
  answers.pieces.Add(Line(1, 1, 2, 2));
  kvsBoundBlock box;
  EXPECT_EQ(f.entity->getBoundingBox(box), S_OK);
  EXPECT_TRUE(box.center().isEqualTo(KvGePoint3d(0, 0, 0)));
  KvsArray<KvGePoint3d> points;
  EXPECT_EQ(f.entity->getOsnapPoints(0, KvGePoint3d(), KvGePoint3d(), points), S_OK);
  EXPECT_EQ(f.entity->getGripPoints(points, false, false), E_FAIL);
  EXPECT_EQ(Points(points), "9,9");
  kvsGeomEntArray pieces;
  EXPECT_EQ(f.entity->explode(pieces), S_FALSE);
  EXPECT_EQ(pieces, answers.pieces);
}

// The entity's context commands: none (S_FALSE, the list emptied) unless a test scripts them.
TEST(CDbEntityPrototype, ContextMenuEmptyUnlessScripted) {
  MObjPtr<Entity> entity(new Entity);
  ContextCommandEntry stale;
  stale.m_text = u"Stale";
  KvsArray<ContextCommandEntry> commands;
  commands.Add(stale);
  EXPECT_EQ(entity->getContextMenu(commands), S_FALSE);
  EXPECT_EQ(commands.GetSize(), 0);

  ContextCommandEntry inner = stale, outer = stale;
  inner.m_commandName = u"KVINNER";
  outer.m_subCommands.Add(inner);
  kvs::testing::kvxctl::entityPrototypeAnswers().contextMenu = [&](CDbEntityPrototype&, KvsArray<ContextCommandEntry>& out) {
    out.Add(outer);
    return S_OK;
  };
  commands.Add(stale);
  EXPECT_EQ(entity->getContextMenu(commands), S_OK);
  ASSERT_EQ(commands.GetSize(), 1);
  EXPECT_TRUE(commands[0] == outer);
  ContextCommandEntry other = outer;
  other.m_subCommands[0].m_oneObjectOnly = 1;
  EXPECT_FALSE(commands[0] == other) << "sub-commands take part in the equality";
}

TEST(CDbEntityPrototype, SystemEventIsJournaled) {
  MObjPtr<Entity> entity(new Entity);
  EXPECT_EQ(entity->onSystemEvent(1, 2, -3), S_OK);
  EXPECT_THAT(kvs::testing::journal("kvxctl.object").lines(), ::testing::ElementsAre("onSystemEvent 1 2 -3"));
}

// A written entity with hyperlinks and part data, as bytes.
std::vector<BYTE> Sample(Fixture& f) {
  f.entity->setVisibility(0);
  f.entity->setScale(2.0);
  KvsArray<KvHyperlink> links;
  links.Add(KvHyperlink{KvsStringW(u"a"), KvsStringW(u"b"), KvsStringW(u"c")});
  f.entity->setHyperlinks(links);
  f.shape->marker = 42;
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(f.entity->write(stream.p), S_OK);
  const BYTE* data = static_cast<const BYTE*>(stream->getStreamData(0));
  return std::vector<BYTE>(data, data + stream->getStreamDataSize(0));
}

// The whole object as bytes: what it writes, then its change flags and the extra flag given.
std::vector<BYTE> WholeObject(Entity& entity, bool extra = false) {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(entity.write(stream.p), S_OK);
  const BYTE* data = static_cast<const BYTE*>(stream->getStreamData(0));
  std::vector<BYTE> bytes(data, data + stream->getStreamDataSize(0));
  const LONG status = entity.m_lStatus;
  const BYTE* flags = reinterpret_cast<const BYTE*>(&status);
  bytes.insert(bytes.end(), flags, flags + sizeof status);
  bytes.push_back(extra ? 1 : 0);
  return bytes;
}

// The entity's read of the first kept bytes; a refusal must leave the stream at the block's start.
HRESULT ReadBytes(Entity& entity, const std::vector<BYTE>& bytes, std::size_t kept) {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(stream->setStreamRawData(bytes.data(), static_cast<DWORD>(kept)), S_OK);
  const HRESULT hr = entity.read(stream.p);
  if (FAILED(hr)) {
    EXPECT_EQ(stream->getPosition(), 0u) << "refused, the stream back at the block's start";
  }
  return hr;
}

TEST(CDbEntityPrototype, StreamBlockRoundTrip) {
  Fixture written;
  const std::vector<BYTE> bytes = Sample(written);
  Fixture read;
  ASSERT_EQ(ReadBytes(*read.entity, bytes, bytes.size()), S_OK);
  EXPECT_EQ(read.entity->m_visibility, 0);
  EXPECT_EQ(read.entity->getScale(), 2.0);
  ASSERT_EQ(read.entity->m_hyperlinks.GetSize(), 1);
  EXPECT_EQ(read.entity->m_hyperlinks[0], written.entity->m_hyperlinks[0]);
  EXPECT_EQ(read.shape->marker, 42);
  EXPECT_EQ(read.entity->m_ID, written.entity->m_ID);

  MObjPtr<Entity> bare(new Entity);
  EXPECT_EQ(ReadBytes(*bare, bytes, bytes.size()), KVS_E_STREAM_FORMAT) << "part data without a part";
}

// Every cut of a valid block fails, every flipped byte reads or fails; a failure changes nothing of the
// whole object (the part's own data put back from what it wrote).
TEST(CDbEntityPrototype, DamagedStreamBlock) {
  Fixture written;
  const std::vector<BYTE> bytes = Sample(written);
  for (std::size_t kept = 0; kept < bytes.size(); ++kept) {
    SCOPED_TRACE(kept);
    Fixture read;
    read.entity->setProperty(KvsStringW(u"Kept"), 0, KVSVariant(std::int32_t{5}));
    const std::vector<BYTE> before = WholeObject(*read.entity);
    EXPECT_NE(ReadBytes(*read.entity, bytes, kept), S_OK);
    EXPECT_EQ(WholeObject(*read.entity), before) << "the refused block changed the object or its part";
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    Fixture read;
    const std::vector<BYTE> before = WholeObject(*read.entity);
    if (ReadBytes(*read.entity, flipped, flipped.size()) != S_OK) {
      EXPECT_EQ(WholeObject(*read.entity), before);
    }
  }
}

// Refused blocks read in turn by parts in states of their own (the block end missing, so each part's own
// read has run): each part gets back its own state, never one kept for an earlier read.
TEST(CDbEntityPrototype, RefusedBlocksInTurnPutBackEachPartsOwnState) {
  Fixture written;
  const std::vector<BYTE> bytes = Sample(written);
  Fixture first, second;
  first.shape->marker = 7;
  second.shape->marker = 9;
  second.entity->setProperty(KvsStringW(u"Kept"), 0, KVSVariant(std::int32_t{5}));
  const std::vector<BYTE> firstBefore = WholeObject(*first.entity);
  const std::vector<BYTE> secondBefore = WholeObject(*second.entity);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_NE(ReadBytes(*second.entity, bytes, bytes.size() - 1), S_OK);
    EXPECT_EQ(second.shape->marker, 9);
    EXPECT_EQ(WholeObject(*second.entity), secondBefore);
    EXPECT_NE(ReadBytes(*first.entity, bytes, bytes.size() - 1), S_OK);
    EXPECT_EQ(first.shape->marker, 7);
    EXPECT_EQ(WholeObject(*first.entity), firstBefore);
  }
}

// Hears a read's notices as text ("begin", "end", "id <which>"); answers each id with its answer, after
// rewriting it when told, or throws the code it is given.
class NotingWatcher : public KtStreamIdsWatcher {
 public:
  kvsWorkID written;
  HRESULT answer = S_OK;
  std::optional<kvsWorkID> rewrite;
  std::optional<KvsThrowCode> thrown;
  std::vector<std::string> heard;

  HRESULT OnReadBegin(IKvObject*) override {
    heard.push_back("begin");
    return S_OK;
  }
  HRESULT OnReadEnd(IKvObject*) override {
    heard.push_back("end");
    return S_OK;
  }
  HRESULT OnIdRead(kvsWorkID& id, DWORD) override {
    heard.push_back(id == written ? "id written" : "id other");
    if (thrown) throw *thrown;
    if (SUCCEEDED(answer) && rewrite) id = *rewrite;
    return answer;
  }
};

// The object block read under a watcher, at the start of the data and behind a leading item: the watcher
// hears the data's begin, the block's id once and the data's end, in order, and the object keeps the id
// the watcher leaves; a refused or thrown id fails the read, keeps the object's fields and puts the
// stream back at the block.
TEST(CDbEntityPrototype, TheWatcherHearsTheBlockIdOnceAndDecidesIt) {
  Fixture written;
  Sample(written);
  kvsWorkID other;
  ASSERT_EQ(other.Generate(), S_OK);

  struct Case {
    const char* name;
    HRESULT answer;
    bool rewrite;
    std::optional<KvsThrowCode> thrown;
    HRESULT expected;
  };
  const Case cases[] = {
      {"kept", S_OK, false, std::nullopt, S_OK},
      {"rewritten", S_OK, true, std::nullopt, S_OK},
      {"refused", E_ACCESSDENIED, false, std::nullopt, E_ACCESSDENIED},
      {"thrown", S_OK, false, KvsThrowCode(E_ABORT), E_ABORT},
  };
  for (const bool lead : {false, true}) {
    KvsStreamPtr out;
    ASSERT_EQ(kvsCreateStream(out), S_OK);
    if (lead) {
      ASSERT_EQ(out->writeInt(5), S_OK);
    }
    ASSERT_EQ(written.entity->write(out.p), S_OK);
    if (lead) {
      ASSERT_EQ(out->writeInt(6), S_OK);
    }
    const BYTE* data = static_cast<const BYTE*>(out->getStreamData(0));
    const std::vector<BYTE> bytes(data, data + out->getStreamDataSize(0));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (lead ? " behind an item" : " at the start"));
      Fixture read;
      const kvsWorkID before = read.entity->m_ID;
      KvsStreamPtr in;
      ASSERT_EQ(kvsCreateStream(in), S_OK);
      ASSERT_EQ(in->setStreamRawData(bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
      NotingWatcher watcher;
      watcher.written = written.entity->m_ID;
      watcher.answer = c.answer;
      if (c.rewrite) watcher.rewrite = other;
      watcher.thrown = c.thrown;
      watcher.Start();
      std::int32_t leading = 0;
      if (lead) {
        EXPECT_EQ(in->readInt(leading), S_OK);
      }
      const DWORD blockStart = in->getPosition();
      const HRESULT hr = read.entity->read(in.p);
      std::int32_t trailing = 0;
      const HRESULT trailed = SUCCEEDED(hr) && lead ? in->readInt(trailing) : S_OK;
      watcher.Stop();

      EXPECT_EQ(hr, c.expected);
      if (SUCCEEDED(c.expected)) {
        EXPECT_EQ(trailed, S_OK);
        EXPECT_EQ(trailing, lead ? 6 : 0);
        EXPECT_EQ(in->getRemainingSize(), 0u);
        EXPECT_EQ(read.entity->m_ID, c.rewrite ? other : written.entity->m_ID);
        EXPECT_EQ(read.shape->marker, 42);
        EXPECT_EQ(watcher.heard, (std::vector<std::string>{"begin", "id written", "end"}));
      } else {
        EXPECT_EQ(in->getPosition(), blockStart);
        EXPECT_EQ(read.entity->m_ID, before);
        EXPECT_EQ(read.entity->m_visibility, -1);
        EXPECT_EQ(watcher.heard, (std::vector<std::string>{"begin", "id written"}));
      }
    }
  }
}

// ---- A standard geometry part's lists ----

// A standard geometry part that reads as the gate's does: its first shown item becomes its item, and
// it marks itself modified.
class ReadingStdGeometry : public CBaseStdGeometry {
 public:
  HRESULT read(IKvsStream*) override {
    if (covering().GetSize() > 0) item() = covering()[0];
    m_modified = true;
    return S_OK;
  }
};

// A new entity whose standard geometry part holds the circle of radius 3 about (1, 2) and shows it
// with a second item, the line (0,0)-(10,5).
struct StdFixture {
  MObjPtr<Entity> entity{new Entity};
  CBaseStdGeometry* geometry = new ReadingStdGeometry;
  StdFixture() { geometry->attachTo(entity.p); }
  void Fill() {
    geometry->item() = KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(1, 2, 0), KvGeVector3d(0, 0, 1), 3.0));
    geometry->covering().Add(geometry->item());
    geometry->covering().Add(Line(0, 0, 10, 5));
  }
  // State of its own that a read would replace: a named value, a redefinition, a GUID, a hyperlink, a
  // line as the item shown by a point.
  void Prime() {
    entity->setProperty(KvsStringW(u"Kept"), 0, KVSVariant(std::int32_t{5}));
    entity->PR()->SetParam(9, KVSVariant(2.5));
    entity->setGUID(GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}});
    KvsArray<KvHyperlink> links;
    links.Add(KvHyperlink{KvsStringW(u"x"), KvsStringW(u"y"), KvsStringW(u"z")});
    entity->setHyperlinks(links);
    geometry->item() = Line(1, 1, 2, 2);
    geometry->covering().Add(KvsEntityGeometry(KvGePoint3d(7, 7, 7)));
    geometry->m_modified = false;
  }
  // The whole object: what it writes (base fields, GUID, named values, redefinitions, own fields, the
  // part's lists), its change flags and the part's modified flag.
  std::vector<BYTE> Whole() const { return WholeObject(*entity, geometry->m_modified); }
};

std::vector<BYTE> Bytes(IKvsStream* stream) {
  const BYTE* data = static_cast<const BYTE*>(stream->getStreamData(0));
  return std::vector<BYTE>(data, data + stream->getStreamDataSize(0));
}

std::vector<BYTE> StdSample() {
  StdFixture written;
  written.Fill();
  written.entity->setVisibility(0);
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(written.entity->write(stream.p), S_OK);
  return Bytes(stream.p);
}

// Both lists come back as written, each on its own.
TEST(CDbEntityPrototype, StdGeometryListsRoundTrip) {
  StdFixture written;
  written.Fill();
  const std::vector<BYTE> bytes = StdSample();
  StdFixture read;
  ASSERT_EQ(ReadBytes(*read.entity, bytes, bytes.size()), S_OK);
  EXPECT_TRUE(read.geometry->m_2dOriginalCache == written.geometry->m_2dOriginalCache);
  EXPECT_TRUE(read.geometry->covering() == written.geometry->covering());
  ASSERT_EQ(read.geometry->item().geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_EQ(read.geometry->item().circarc().center(), KvGePoint3d(1, 2, 0));
  EXPECT_EQ(read.geometry->item().circarc().radius(), 3.0);
  EXPECT_EQ(read.entity->m_visibility, 0);
}

// Blocks written by hand: minor version 0 (no lists, read as before), and minor version 1 with the
// lists' flag and lists as given. A part's list other than one item long, or lists for a part that is
// no standard geometry object, are refused with nothing taken.
TEST(CDbEntityPrototype, StdGeometryBlockVersions) {
  const KvsEntityGeometry point(KvGePoint3d(4, 5, 6));
  struct Case {
    const char* name;
    std::int32_t minor;
    int items;  // -1: no lists
    bool stdPart;
    HRESULT expected;
  };
  const Case cases[] = {
      {"minor 0", 0, -1, true, S_OK},          {"minor 1 without lists", 1, -1, true, S_OK},
      {"minor 1, one item", 1, 1, true, S_OK}, {"no item", 1, 0, true, KVS_E_STREAM_FORMAT},
      {"two items", 1, 2, true, KVS_E_STREAM_FORMAT},
      {"lists for another part", 1, 1, false, KVS_E_STREAM_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MObjPtr<Entity> source(new Entity);
    KvsStreamPtr stream;
    ASSERT_EQ(kvsCreateStream(stream), S_OK);
    ASSERT_EQ(source->CDbObjectPrototype::write(stream.p), S_OK);
    ASSERT_EQ(stream->putVersion(1, c.minor), S_OK);
    ASSERT_EQ(stream->writeInt(0), S_OK);
    ASSERT_EQ(stream->writeDouble(2.0), S_OK);
    ASSERT_EQ(stream->writeDouble(1.0), S_OK);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(stream->writeStringArray(KvsArray<KvsStringW>()), S_OK);
    ASSERT_EQ(stream->writeBool(c.stdPart), S_OK);  // the part's data: none for either part below
    if (c.minor >= 1) {
      ASSERT_EQ(stream->writeBool(c.items >= 0), S_OK);
      if (c.items >= 0) {
        kvsGeomEntArray items;
        for (int i = 0; i < c.items; ++i) items.Add(point);
        ASSERT_EQ(stream->writeGeometryList(items), S_OK);
        ASSERT_EQ(stream->writeGeometryList(items), S_OK);
      }
    }
    ASSERT_EQ(stream->writeVersionBlockEnd(), S_OK);
    const std::vector<BYTE> bytes = Bytes(stream.p);

    if (!c.stdPart) {
      // An entity part of its own kind that files nothing.
      struct Quiet : IKvCdEntity {};
      MObjPtr<Entity> entity(new Entity);
      auto* quiet = new Quiet;
      quiet->attachTo(entity.p);
      EXPECT_EQ(ReadBytes(*entity, bytes, bytes.size()), c.expected);
      EXPECT_EQ(entity->getScale(), 1.0);
      continue;
    }
    StdFixture read;
    const std::vector<BYTE> before = read.Whole();
    EXPECT_EQ(ReadBytes(*read.entity, bytes, bytes.size()), c.expected);
    if (c.expected != S_OK) {
      EXPECT_EQ(read.Whole(), before) << "the refused block changed the object or its part";
      continue;
    }
    EXPECT_EQ(read.entity->m_visibility, 0);
    ASSERT_EQ(read.geometry->m_2dOriginalCache.GetSize(), 1);
    EXPECT_EQ(read.geometry->item().geometryType(),
              c.items == 1 ? KvsEntityGeometry::kPoint : KvsEntityGeometry::kNull);
    EXPECT_EQ(read.geometry->covering().GetSize(), c.items == 1 ? 1 : 0);
  }
}

// Every cut of a valid block is refused, every flipped byte reads or is refused; a refusal changes
// nothing of the whole object (the base's fields, GUID, named values and redefinitions, its own fields,
// the part's item, lists and modified flag) and leaves the stream at the block's start.
TEST(CDbEntityPrototype, DamagedStdGeometryBlock) {
  const std::vector<BYTE> bytes = StdSample();
  const auto refused = [&](const std::vector<BYTE>& data, std::size_t kept, bool mayRead) {
    StdFixture read;
    read.Prime();
    const std::vector<BYTE> before = read.Whole();
    const HRESULT hr = ReadBytes(*read.entity, data, kept);
    if (hr == S_OK && mayRead) return;
    EXPECT_EQ(hr, KVS_E_STREAM_FORMAT);
    EXPECT_EQ(read.Whole(), before) << "the refused block changed the object or its part";
  };
  for (std::size_t kept = 0; kept < bytes.size(); ++kept) {
    SCOPED_TRACE(kept);
    refused(bytes, kept, false);
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    SCOPED_TRACE(at);
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    refused(flipped, flipped.size(), true);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
