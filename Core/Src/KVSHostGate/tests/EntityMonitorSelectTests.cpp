// The entity monitor's entity selection through the scripted editor (pick-first set, single pick,
// multiple selection, keywords, drawing order), the selection filters of a reference edit during a
// selection, and PickEntity with the platform's own pick.
#include "BridgeHostFixture.h"
#include "EntityMonitorTesting.h"
#include "GateHostFixture.h"

#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"

#include <CKvDbEntity.h>
#include <Host/AcAp.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::testing::script;
using Lines = std::vector<std::string>;

// The severity bit is clear, so SUCCEEDED holds for this code although no entity was selected. It
// has to be compared by value.
constexpr HRESULT kEndedByKeyword = 0x0004BA01;
// After three leading fields each entry is id/text/key, and 500 appears in the prompt as "show all
// S". The second field chooses the default keyword: rows that write 501 there get "<hide all H>"
// in the prompt, while with %i left in place there is no default.
constexpr const WCHAR* kKeywords = u"2;%i;-1;500/Show all/S;501/Hide all/H";

// A sink that records the keywords it is told and answers from a list (false once it runs out).
class KeywordSink : public IUniEntMonitorSink {
 public:
  bool OnKeyword(std::int32_t id, const WCHAR* text) override {
    // A recorded line is the id, a blank and the text, such as "501 H"; null text is recorded as
    // empty. The table test reads the id's last digit from index 2 of this line, so the format
    // must not change alone.
    seen.push_back(std::to_string(id) + " " + kvs::standin::ToUtf8(text ? text : u""));
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  // The record is copied because the pointer is only known to be good during the call.
  void OnEntity(EM_Entity* entity, bool*) override { entities.push_back(*entity); }

  std::vector<bool> answers;
  Lines seen;
  std::vector<EM_Entity> entities;
};

// A native gate whose draw order is the reverse of the ids given; it records each call.
class ReorderingGate : public IKvNativeGate {
 public:
  // The array is both input and output, so it is replaced in place: {0, 1, 2} becomes {2, 1, 0}.
  // An answer in reverse order therefore proves that the monitor asked the gate to sort.
  HRESULT SortByDrawOrder(KvsArray<kvsWorkID>& ids) override {
    calls.push_back(ids.GetSize());
    KvsArray<kvsWorkID> reversed;
    for (int i = ids.GetSize() - 1; i >= 0; --i) reversed.Add(ids[i]);
    ids = reversed;
    return S_OK;
  }
  std::vector<int> calls;
};

resbuf* gHostCallbackAnswer = nullptr;
// This is the callback the host holds before a selection. The test compares its address to see
// that the monitor puts it back afterwards.
resbuf* HostKeywordCallback(const ACHAR*) { return gHostCallbackAnswer; }

Lines PromptLines() { return kvs::testing::journal("host.prompt").lines(); }

class EntityMonitorSelect : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    GateProcessAttach(GetModuleHandleW(nullptr));
    // The gate pointer is global, so the one found is kept and set back in TearDown, before the
    // fixture and its m_gate go away.
    m_previousGate = gpKvNativeGate;
    gpKvNativeGate = &m_gate;
    for (AcDbObjectId& id : m_ids) id = Add();
    // The prompt journal is emptied last, so a test sees only the prompts it causes itself.
    kvs::testing::journal("host.prompt").clear();
  }
  // Leftover input state and live selection sets are checked here, so the rule that a selection
  // cleans up after itself holds for every test of the fixture, also those that end by Escape or a
  // keyword. The rest undoes SetUp in reverse, with the id links purged while the module is still
  // attached.
  void TearDown() override {
    EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), Lines{});
    EXPECT_EQ(host::liveSelectionSets(), 0u);
    gIdsManager.PurgeDatabase(m_db);
    gpKvNativeGate = m_previousGate;
    GateProcessDetach();
    GateHostTest::TearDown();
  }
  // The index refers to m_ids. The id comes from the same manager the monitor's answers are
  // checked against, so equal ids mean the same host entity.
  kvsWorkID WorkId(int index) const { return gIdsManager.getKvsIdByAcadId(m_ids[index], true); }
  std::vector<kvsWorkID> WorkIds(std::initializer_list<int> indices) const {
    std::vector<kvsWorkID> ids;
    for (int i : indices) ids.push_back(WorkId(i));
    return ids;
  }
  // The vector form lets the array be compared as a whole, with its order, against a list of
  // expected ids.
  static std::vector<kvsWorkID> AsVector(const KvsArray<kvsWorkID>& ids) {
    std::vector<kvsWorkID> out;
    for (int i = 0; i < ids.GetSize(); ++i) out.push_back(ids[i]);
    return out;
  }

  ReorderingGate m_gate;
  IKvNativeGate* m_previousGate = nullptr;
  AcDbObjectId m_ids[4];
};

// One table from the script to the answer: the ids (in the gate's drawing order), the sink's keywords,
// the prompts and the pick-first set afterwards.
TEST_F(EntityMonitorSelect, SelectionsFromScriptToAnswer) {
  using Script = std::function<void(const AcDbObjectId* ids)>;
  struct Case {
    const char* name;
    bool single;
    bool withPickPoint;
    const WCHAR* keywords;  // null: none
    std::vector<int> pickFirst;
    std::vector<bool> sinkAnswers;
    Script events;
    HRESULT result;
    std::vector<int> ids;  // as indices of m_ids, in the answered order
    Lines keywordsSeen;
    Lines prompts;
    std::vector<int> pickFirstAfter;
  };
  // A journal line starts with "prompt" where the host waits for input and with "print" where the
  // text is only shown, as when the pick-first set already supplies the answer.
  const std::string pickPrompt = "prompt \nSelect object:";
  const std::string pickKeywords = "prompt \nSelect object or [show all S/hide all H]:";
  const std::string setPrompt = "prompt \nSelect objects:";
  // A single selection takes the pick-first set only if it holds exactly one entity and no pick
  // point is asked for; a multiple selection takes the whole set. A set that was used is empty
  // afterwards, and one that was passed over stays as it was. Escape and a pick without an id both
  // give E_FAIL, while picking nothing gives S_FALSE.
  const Case cases[] = {
      {"two pick-first entities: a single selection prompts", true, false, nullptr, {0, 1}, {},
       [](const AcDbObjectId* ids) { script().add(host::Pick(ids[2], AcGePoint3d(1, 2, 3))); }, S_OK, {2}, {},
       {pickPrompt}, {0, 1}},
      {"two pick-first entities: a multiple selection takes both", false, false, nullptr, {0, 1}, {},
       [](const AcDbObjectId*) {}, S_OK, {1, 0}, {}, {"print \nSelect objects:"}, {}},
      {"one pick-first entity: taken by a single selection", true, false, nullptr, {3}, {},
       [](const AcDbObjectId*) {}, S_OK, {3}, {}, {"print \nSelect object:"}, {}},
      {"a pick point asked for: the pick-first set is left", true, true, nullptr, {3}, {},
       [](const AcDbObjectId* ids) { script().add(host::Pick(ids[1], AcGePoint3d())); }, S_OK, {1}, {},
       {pickPrompt}, {3}},
      {"nothing picked, no default keyword", true, false, nullptr, {}, {},
       [](const AcDbObjectId*) { script().add(host::PickNothing{}); }, S_FALSE, {}, {}, {pickPrompt}, {}},
      {"empty input, default keyword continued, then a pick", true, false, u"2;501;-1;500/Show all/S;501/Hide all/H",
       {}, {true}, [](const AcDbObjectId* ids) {
         // Empty input counts as the default keyword, here 501. The sink answers true, so the
         // monitor prompts again and the pick that follows supplies the entity; that is why the
         // same prompt is expected twice.
         script().add(host::EmptyInput{});
         script().add(host::Pick(ids[0], AcGePoint3d()));
       },
       S_OK, {0}, {"501 H"}, {"prompt \nSelect object or [show all S/hide all H]<hide all H>:",
                               "prompt \nSelect object or [show all S/hide all H]<hide all H>:"}, {}},
      {"empty input, default keyword ended", true, false, u"2;501;-1;500/Show all/S;501/Hide all/H", {}, {false},
       [](const AcDbObjectId*) { script().add(host::EmptyInput{}); }, kEndedByKeyword, {}, {"501 H"},
       {"prompt \nSelect object or [show all S/hide all H]<hide all H>:"}, {}},
      {"a typed keyword continued starts a new prompt", true, false, kKeywords, {}, {true},
       [](const AcDbObjectId* ids) {
         // The underscore marks the global name of a keyword, as is usual in the host. It is gone
         // from the text the sink gets.
         script().add(host::Type(u"_S"));
         script().add(host::Pick(ids[2], AcGePoint3d()));
       },
       S_OK, {2}, {"500 S"}, {pickKeywords, pickKeywords}, {}},
      {"a typed keyword ended", true, false, kKeywords, {}, {false},
       [](const AcDbObjectId*) { script().add(host::Type(u"_H")); }, kEndedByKeyword, {}, {"501 H"},
       {pickKeywords}, {}},
      {"a context-menu text that is a local keyword names its global one", true, false, kKeywords, {}, {false},
       [](const AcDbObjectId*) { script().add(host::MenuPick(u"show all S", u"_H")); }, kEndedByKeyword, {},
       {"500 S"}, {pickKeywords}, {}},
      {"Escape at the pick", true, false, nullptr, {}, {}, [](const AcDbObjectId*) { script().add(host::Escape{}); },
       E_FAIL, {}, {}, {pickPrompt}, {}},
      {"a pick without object id", true, false, nullptr, {}, {},
       [](const AcDbObjectId*) { script().add(host::Pick(AcDbObjectId(), AcGePoint3d())); }, E_FAIL, {}, {},
       {pickPrompt}, {}},
      {"three selected come back in the gate's order", false, false, nullptr, {}, {},
       [](const AcDbObjectId* ids) { script().add(host::Select({ids[0], ids[1], ids[2]})); }, S_OK, {2, 1, 0}, {},
       {"ssget :$", setPrompt}, {}},
      {"a selection keyword continued, then a selection", false, false, kKeywords, {}, {true},
       [](const AcDbObjectId* ids) {
         // A continued keyword starts a whole new selection, so the ssget line and its prompt both
         // come twice. The ":K" part appears only in rows that set keywords.
         script().add(host::SelectKeyword(u"_S"));
         script().add(host::Select({ids[3]}));
       },
       S_OK, {3}, {"500 S"},
       {"ssget :$:K", "prompt \nSelect objects or [show all S/hide all H]:", "ssget :$:K",
        "prompt \nSelect objects or [show all S/hide all H]:"},
       {}},
      {"a selection keyword ended", false, false, kKeywords, {}, {false},
       [](const AcDbObjectId*) { script().add(host::SelectKeyword(u"_H")); }, kEndedByKeyword, {}, {"501 H"},
       {"ssget :$:K", "prompt \nSelect objects or [show all S/hide all H]:"}, {}},
      {"Escape at the selection", false, false, nullptr, {}, {},
       [](const AcDbObjectId*) { script().add(host::Escape{}); }, E_FAIL, {}, {}, {"ssget :$", setPrompt}, {}},
  };
  // The monitor and the sink are new for each row, but the journal, the pick-first set and the
  // script are shared, so the first two are set again and the script must be used up by the end of
  // the row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("host.prompt").clear();
    std::vector<AcDbObjectId> pickFirst;
    for (int i : c.pickFirst) pickFirst.push_back(m_ids[i]);
    host::setPickFirst(pickFirst);
    CUniEntityMonitor monitor;
    KeywordSink sink;
    sink.answers = c.sinkAnswers;
    ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
    ASSERT_EQ(monitor.SetCommands(0, c.keywords), S_OK);
    // The input is queued before the call, because the selection runs to its end inside
    // SelectEntity or SelectEntities and reads the script as it goes.
    c.events(m_ids);
    std::vector<kvsWorkID> expected;
    for (int i : c.ids) expected.push_back(WorkId(i));
    if (c.single) {
      kvsWorkID id = WorkId(3);  // replaced in every case
      // The start value differs from the origin, where the row that asks for a point picks, so an
      // untouched point would be noticed.
      KvGePoint3d point(9, 9, 9);
      EXPECT_EQ(monitor.SelectEntity(nullptr, id, c.withPickPoint ? &point : nullptr, nullptr, nullptr), c.result);
      EXPECT_EQ(id, expected.empty() ? kvsWorkID() : expected[0]);
      if (c.withPickPoint) {
        EXPECT_EQ(point, KvGePoint3d());
      }
    } else {
      KvsArray<kvsWorkID> ids;
      ids.Add(WorkId(3));  // emptied first
      EXPECT_EQ(monitor.SelectEntities(u"", ids), c.result);
      EXPECT_EQ(AsVector(ids), expected);
    }
    EXPECT_EQ(sink.seen, c.keywordsSeen);
    EXPECT_EQ(PromptLines(), c.prompts);
    std::vector<AcDbObjectId> after;
    for (int i : c.pickFirstAfter) after.push_back(m_ids[i]);
    EXPECT_EQ(host::pickFirst(), after);
    EXPECT_EQ(monitor.State(), 0);
    // Index 2 of a line such as "501 H" is the id's last digit, which tells 501 from 500. If the
    // selection did not end by a keyword, the last id is -1, even when a keyword was seen and
    // continued on the way.
    EXPECT_EQ(monitor.LastKeywordId(), c.result == kEndedByKeyword ? (sink.seen.back()[2] == '1' ? 501 : 500) : -1);
    // An empty script shows that the monitor read all the scripted input and did not stop early.
    EXPECT_EQ(script().size(), 0u);
  }
  // Over the whole table the gate sorts twice: for the two pick-first entities and for the three
  // selected ones. Answers with a single entity are not sent to it.
  EXPECT_EQ(m_gate.calls, (std::vector<int>{2, 3}));
}

// The pick gives the point (its Z only in 3D mode), the id, and for a platform entity nothing more
// than its platform id here: a plain host entity has no platform object, so geometry and reference
// stay empty.
TEST_F(EntityMonitorSelect, PickPointKeepsZOnlyIn3dMode) {
  for (const bool threeD : {false, true}) {
    SCOPED_TRACE(threeD);
    CUniEntityMonitor monitor;
    EM_Options options;
    options.mode = threeD ? static_cast<std::uint32_t>(EM_MODE_3D) : 0u;
    ASSERT_EQ(monitor.SetOptions(nullptr, &options), S_OK);
    script().add(host::Pick(m_ids[1], AcGePoint3d(1, 2, 3)));
    kvsWorkID id;
    KvGePoint3d point;
    // The geometry starts with a point in it, so the null result shows that the call clears its
    // output even when it has nothing to put there.
    KvsEntityGeometry geometry(KvGePoint3d(5, 5, 5));
    KvGeometryParam reference;
    EXPECT_EQ(monitor.SelectEntity(u"Pick it", id, &point, &geometry, &reference), S_OK);
    EXPECT_EQ(id, WorkId(1));
    EXPECT_EQ(point, KvGePoint3d(1, 2, threeD ? 3 : 0));
    EXPECT_TRUE(geometry.isNull()) << "emptied first";
    // The caller's text is wrapped by the monitor: a line break goes before it and a colon after
    // it.
    EXPECT_EQ(PromptLines().back(), "prompt \nPick it:");
  }
}

// Slot 23 is slot 22 without the reference: asked for the pick point it prompts even with an entity in
// the pick-first set (that set has no point to give), and hands out the point and the emptied geometry.
TEST_F(EntityMonitorSelect, SlotWithoutReferenceGivesPickPointAndGeometry) {
  host::setPickFirst({m_ids[0]});
  CUniEntityMonitor monitor;
  // The call goes through the interface to reach the form with four arguments, which has no
  // reference to fill.
  IEntityMonitor& slots = monitor;
  script().add(host::Pick(m_ids[1], AcGePoint3d(1, 2, 3)));
  kvsWorkID id;
  KvGePoint3d point;
  KvsEntityGeometry geometry(KvGePoint3d(5, 5, 5));
  EXPECT_EQ(slots.SelectEntity(u"Pick it", id, &point, &geometry), S_OK);
  EXPECT_EQ(id, WorkId(1));
  EXPECT_EQ(point, KvGePoint3d(1, 2, 0));
  EXPECT_TRUE(geometry.isNull()) << "emptied first";
  EXPECT_EQ(PromptLines().back(), "prompt \nPick it:");
  EXPECT_EQ(host::pickFirst(), std::vector<AcDbObjectId>{m_ids[0]});
}

// A picked entity that carries a platform object gives the reference at the point of the object's
// nearest element closest to the pick (a curve moves it, other elements keep the pick point) and that
// element as the geometry.
TEST_F(EntityMonitorSelect, PickOfAPlatformEntityGivesItsReferenceAndNearestElement) {
  MObjPtr<CKvDbEntity> object(new CKvDbEntity);
  IKvObject* part = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(object.p), &part), S_OK);
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object.p));
  ASSERT_NE(shape, nullptr);
  // The object takes the third entity's id before it is registered, so a pick of that entity leads
  // to it. The unregister call at the end goes by the same id.
  object->m_ID = WorkId(2);  // the platform object of the third entity
  ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvDbObject*>(object.p)), S_OK);

  // The pick is at (4, 1) once its Z is dropped. The line far lies 9 away, near and dot 1 away, so
  // the choice in the rows is never a tie.
  const KvsEntityGeometry far(KvGeLineSeg3d(KvGePoint3d(0, 10, 0), KvGePoint3d(10, 10, 0)));
  const KvsEntityGeometry near(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0)));
  const KvsEntityGeometry dot(KvGePoint3d(4, 2, 0));
  const struct Row {
    const char* name;
    std::vector<KvsEntityGeometry> elements;
    int nearest;  // index into elements; -1: none
    KvGePoint3d referencePoint;
  } rows[] = {
      {"the nearer of two lines, the point moved onto it", {far, near}, 1, KvGePoint3d(4, 0, 0)},
      {"a point element keeps the pick point", {far, dot}, 1, KvGePoint3d(4, 1, 0)},
      {"no elements: the pick point and no geometry", {}, -1, KvGePoint3d(4, 1, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one shape, so the elements of the row before are removed first; otherwise the
    // last row would still find some.
    shape->covering().RemoveAll();
    for (const KvsEntityGeometry& element : row.elements) shape->covering().Add(element);
    CUniEntityMonitor monitor;
    script().add(host::Pick(m_ids[2], AcGePoint3d(4, 1, 3)));
    kvsWorkID id;
    KvGePoint3d point;
    KvsEntityGeometry geometry(KvGePoint3d(5, 5, 5));
    KvGeometryParam reference;
    EXPECT_EQ(monitor.SelectEntity(u"Pick it", id, &point, &geometry, &reference), S_OK);
    EXPECT_EQ(id, WorkId(2));
    EXPECT_EQ(point, KvGePoint3d(4, 1, 0)) << "2D: Z dropped";
    kvsComplexWorkID path;
    path.append(WorkId(2));
    KvGeometryParam expected;
    // The expected reference is built from a path with the picked entity alone and a null second
    // id, with its point in world coordinates.
    expected.init(path, row.referencePoint, kvsWorkID(), KVS_GEOMPARAM_WORLD_COORDINATES);
    EXPECT_EQ(reference, expected) << "point " << reference.m_point.x << "," << reference.m_point.y << ","
                                   << reference.m_point.z;
    if (row.nearest < 0) {
      EXPECT_TRUE(geometry.isNull());
    } else {
      EXPECT_EQ(geometry, row.elements[static_cast<std::size_t>(row.nearest)]);
    }
  }
  gpKvObjManager->UnregisterObject(object->getWorkID());
}

// The module's keyword callback is in place only around the host selection; it stores the keyword and
// answers the current space's block record as an entity name.
TEST_F(EntityMonitorSelect, SelectionKeywordCallbackIsTheModulesOnlyDuringTheSelection) {
  // The host gets a callback of its own first, so there is something to put back when the
  // selection ends.
  ASSERT_EQ(acedSSSetKwordCallbackPtr(&HostKeywordCallback), RTNORM);
  CUniEntityMonitor monitor;
  ASSERT_EQ(monitor.SetCommands(0, kKeywords), S_OK);
  AcEdSSGetKwordCallback during = nullptr;
  bool marked = false;
  // The scripted call runs in the middle of the selection, the one moment when the module's
  // callback and the filter mark can be seen in place. The list is tested for being empty before
  // its last entry is read.
  script().add(host::Call([&] {
    acedSSGetKwordCallbackPtr(&during);
    marked = !gActiveMonitors.empty() && gActiveMonitors.back().selectionFilter;
  }));
  // The input is the shown form "hide all H" without its blanks. It has to come out as the global
  // key "H" and as id 501.
  script().add(host::SelectKeyword(u"hideallH"));
  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(monitor.SelectEntities(nullptr, ids), kEndedByKeyword) << "no sink: the keyword ends the selection";
  EXPECT_EQ(during, &CUniEntityMonitor::SelectionKeywordCallback);
  EXPECT_TRUE(marked) << "the selection-filter mark is set around the selection";
  AcEdSSGetKwordCallback after = nullptr;
  acedSSGetKwordCallbackPtr(&after);
  EXPECT_EQ(after, &HostKeywordCallback);
  EXPECT_EQ(kvs::standin::ToUtf8(gCapturedSelectionKeyword.GetString()), "H");
  EXPECT_EQ(monitor.LastKeywordId(), 501);

  // Called directly, the callback hands its caller a result buffer, which is released below with
  // acutRelRb. The name is copied out of it into a local ads_name first.
  resbuf* answer = CUniEntityMonitor::SelectionKeywordCallback(u"X");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->restype, RTENAME);
  ads_name name = {answer->resval.rlname[0], answer->resval.rlname[1]};
  AcDbObjectId id;
  EXPECT_EQ(acdbGetObjectId(id, name), Acad::eOk);
  EXPECT_EQ(id, m_db->currentSpaceId());
  acutRelRb(answer);
  // The host's callback pointer is cleared so that it does not stay set for later tests.
  acedSSSetKwordCallbackPtr(nullptr);
}

// A sink that continues a keyword sees the next keyword entered, never the first one again; the keyword
// setup goes after the input unless 0x400 keeps it.
TEST_F(EntityMonitorSelect, EachPassTakesItsOwnKeywordAndTheSetupIsConsumed) {
  for (const bool single : {true, false}) {
    for (const DWORD flags : {0x0u, 0x400u}) {
      SCOPED_TRACE(std::string(single ? "single " : "multiple ") + std::to_string(flags));
      CUniEntityMonitor monitor;
      KeywordSink sink;
      // The first keyword is continued and the second ends the input, so two passes run. Had the
      // first keyword been held over, the sink would see "500 S" twice.
      sink.answers = {true, false};
      ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
      ASSERT_EQ(monitor.SetCommands(flags, kKeywords), S_OK);
      if (single) {
        script().add(host::Type(u"_S"));
        script().add(host::Type(u"_H"));
      } else {
        script().add(host::SelectKeyword(u"_S"));
        script().add(host::SelectKeyword(u"_H"));
      }
      KvsArray<kvsWorkID> ids;
      kvsWorkID id;
      EXPECT_EQ(single ? monitor.SelectEntity(nullptr, id, nullptr, nullptr, nullptr)
                       : monitor.SelectEntities(nullptr, ids),
                kEndedByKeyword);
      EXPECT_EQ(sink.seen, (Lines{"500 S", "501 H"}));
      // With 0x400 the key of keyword 500 can still be read after the input; without it the setup
      // is gone and the text is empty.
      EXPECT_EQ(kvs::standin::ToUtf8(monitor.GetKeywordText(500, false).GetString()), flags ? "S" : "");
    }
  }
}

// The selection filters of a running reference edit act while the monitor selects: an entity outside
// the work set is dropped.
class EntityMonitorSelectFilters : public kvs::testing::gate::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    // The write lock count is raised only while entities are added to the document's database,
    // then goes back to 0 so that the test starts with an unlocked document.
    host::setDocumentWriteLocks(m_document, 1);
    for (AcDbObjectId& id : m_ids) id = Add(m_document->database());
    host::setDocumentWriteLocks(m_document, 0);
  }
  // The purge needs the document's database, so it comes before the document is closed.
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_document->database());
    host::closeDocument(m_document);
    BridgeTest::TearDown();
  }

  CKvNativeGate m_gate;
  AcApDocument* m_document = nullptr;
  AcDbObjectId m_ids[3];
};

TEST_F(EntityMonitorSelectFilters, AnEntityOutsideTheWorkSetIsDropped) {
  // The long transaction reactor goes in before the reference edit starts and comes out after it
  // closes, so it is there for both the start and the end of the edit.
  AddLongTransactionReactor();
  host::referenceEdit(m_document, {m_ids[0], m_ids[2]}, {});
  ASSERT_EQ(addSSgetFilterInputContextReactor(m_document, &gEventsCaller, 15), Acad::eOk);
  CUniEntityMonitor monitor;
  // The edit's work set holds the first and third entities. All three are selected, so the middle
  // one has to be dropped by the filter, and the other two keep their order.
  script().add(host::Select({m_ids[0], m_ids[1], m_ids[2]}));
  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(monitor.SelectEntities(u"Select", ids), S_OK);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(gIdsManager.getIdByKvsId(ids[0]), m_ids[0]);
  EXPECT_EQ(gIdsManager.getIdByKvsId(ids[1]), m_ids[2]);
  EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), Lines{});
  EXPECT_EQ(host::liveSelectionSets(), 0u);
  removeSSgetFilterInputContextReactor(m_document, &gEventsCaller);
  host::referenceClose(m_document, false);
  RemoveLongTransactionReactor();
}

// PickEntity: the platform's own pick only with option 0x100, object snaps off and a filter other than
// 1; its answers as one table; every other call is GetEntity.
class FallbackMonitor : public CUniEntityMonitor {
 public:
  // 0x77 is a value the platform path does not give in these tests, so getting it back from
  // PickEntity proves that the call went to GetEntity. The filter is kept to show what was passed
  // on.
  HRESULT GetEntity(const WCHAR*, DWORD filter, EM_Entity&) override {
    fallbackFilters.push_back(filter);
    return 0x77;
  }
  std::vector<DWORD> fallbackFilters;
};

class EntityMonitorPick : public kvs::testing::gate::GateHostTest {
 protected:
  static void SetOsmode(Adesk::Int16 value) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    ASSERT_EQ(acedSetVar(u"OSMODE", &rb), RTNORM);
  }
};

TEST_F(EntityMonitorPick, PlatformPickRunsOnlyWhenAskedAndSnapsAreOff) {
  // OSMODE bit 0x4000 suppresses the running snaps, so 0x4000 | 0x200 counts as off, while 0x200
  // alone counts as on and sends the pick to GetEntity. Filter 1 does the same even with the snaps
  // off.
  const struct Row {
    const char* name;
    std::uint32_t mode;
    Adesk::Int16 osmode;
    DWORD filter;
    bool platform;
  } rows[] = {
      {"option, snaps 0", EM_MODE_PLATFORM_PICK, 0, 0, true},
      {"option, snaps suppressed", EM_MODE_PLATFORM_PICK, 0x4000 | 0x200, 256, true},
      {"option, snaps on", EM_MODE_PLATFORM_PICK, 0x200, 256, false},
      {"option, point filter", EM_MODE_PLATFORM_PICK, 0, 1, false},
      {"no option", 0, 0, 256, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetOsmode(row.osmode);
    FallbackMonitor monitor;
    EM_Options options;
    options.mode = row.mode;
    ASSERT_EQ(monitor.SetOptions(nullptr, &options), S_OK);
    // Only the rows that expect the platform's pick get a scripted answer: no object and answer 1,
    // which comes back as S_FALSE.
    if (row.platform) script().add(kvs::testing::ObjectSelection({}, 1));
    EM_Entity result;
    EXPECT_EQ(monitor.PickEntity(u"Pick", row.filter, result, 5, nullptr), row.platform ? S_FALSE : 0x77);
    EXPECT_EQ(monitor.fallbackFilters,
              row.platform ? std::vector<DWORD>{} : std::vector<DWORD>{row.filter ? row.filter : 0x7FFF03u});
  }
  SetOsmode(4133);
}

TEST_F(EntityMonitorPick, PlatformPickAnswers) {
  const kvsWorkID object = kvs::testing::gate::NewWorkId();
  const KvsEntityGeometry line(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0)));
  const KvsEntityGeometry circle(KvGePoint3d(3, 3, 0));  // a point piece: refused by a line filter
  const KvGePoint3d picked(4, 2, 0);
  // A failure code such as E_ABORT comes back as plain E_FAIL. Without an object, answer 1 means
  // empty input and gives S_FALSE with a point record at the origin, but S_OK is a failure. A
  // piece whose kind the filter does not allow fails as well. For the line, the pick at (4, 2)
  // moves down to (4, 0).
  const struct Row {
    const char* name;
    std::vector<kvsWorkID> ids;
    HRESULT answer;
    KvsEntityGeometry geometry;
    DWORD filter;
    HRESULT result;
    KvGePoint3d point;
    std::int32_t kind;
  } rows[] = {
      {"a failure", {object}, E_ABORT, line, 0, E_FAIL, {}, 0},
      {"empty input", {}, 1, KvsEntityGeometry(), 0, S_FALSE, KvGePoint3d(), KvsEntityGeometry::kPoint},
      {"no object with another answer", {}, S_OK, KvsEntityGeometry(), 0, E_FAIL, {}, 0},
      {"a refused kind", {object}, S_OK, circle, 256, E_FAIL, {}, 0},
      {"a line under the polyline bit", {object}, S_OK, line, 0x1000, S_OK, KvGePoint3d(4, 0, 0),
       KvsEntityGeometry::kLine},
      {"a curve moves the point onto it", {object}, S_OK, line, 0, S_OK, KvGePoint3d(4, 0, 0),
       KvsEntityGeometry::kLine},
  };
  // With snaps on, the rows would go to GetEntity and not reach the platform's pick.
  SetOsmode(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FallbackMonitor monitor;
    KeywordSink sink;
    EM_Options options;
    options.mode = EM_MODE_PLATFORM_PICK;
    ASSERT_EQ(monitor.SetOptions(&sink, &options), S_OK);
    script().add(kvs::testing::ObjectSelection(row.ids, row.answer, picked, row.geometry));
    EM_Entity result;
    EXPECT_EQ(monitor.PickEntity(nullptr, row.filter, result, 0, nullptr), row.result);
    // Once the platform's pick has run, its answer is final: a failure does not fall back to
    // GetEntity.
    EXPECT_TRUE(monitor.fallbackFilters.empty());
    if (FAILED(row.result)) {
      EXPECT_TRUE(sink.entities.empty());
      continue;
    }
    EXPECT_EQ(result.point, row.point);
    EXPECT_EQ(result.kind, row.kind);
    // S_FALSE is a success code and so gets past the FAILED test above. It still names no object,
    // and the sink is not told.
    EXPECT_EQ(result.id, row.result == S_OK ? object : kvsWorkID());
    EXPECT_EQ(sink.entities.size(), row.result == S_OK ? 1u : 0u);
  }
  SetOsmode(4133);
}

}  // namespace KVS_UNITY_ID
}  // namespace
