// The 3D modeling interfaces: every default body of the body constructor, the body, its id cache and the
// 3D server (answer, out-arguments, log line), the query chain and the interface table of a body.
#include <IKvModeler.h>
#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KT/Testing/KtTesting.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypImage.h>
#include <KvsArray.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MonitorWindow.h"
#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::CapturedRecord;
using kvs::testing::core::Flag;
using kvs::testing::core::HeldRef;
using kvs::testing::core::Hr;
using kvs::testing::core::MonitorWindow;
using kvs::testing::core::Ptr;
using kvs::testing::core::QueryRow;
using kvs::testing::core::Real;
using kvs::testing::core::RunQueryTable;

// A body that overrides nothing of the interfaces' defaults; the operations without a default answer
// E_NOTIMPL (or nothing) and are never called here.
class PlainModelerBody : public IKv3dBodyConstructor {
 public:
  HRESULT _fevOp3(kvsWorkID&, GUID&) override { return E_NOTIMPL; }
  HRESULT _fevOp4(std::int32_t&) override { return E_NOTIMPL; }
  HRESULT _fevOp5(std::int32_t&) override { return E_NOTIMPL; }
  HRESULT _fevOp6(std::int32_t&) override { return E_NOTIMPL; }
  HRESULT _fevOp7(std::int32_t&) override { return E_NOTIMPL; }
  HRESULT _fevOp8(std::int32_t&) override { return E_NOTIMPL; }
  HRESULT _fevOp9(std::int32_t&) override { return E_NOTIMPL; }
  HRESULT _fevOp12(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  IKvObject* _fevOp13() override { return nullptr; }
  HRESULT _fevOp14(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT _geomOp1() override { return E_NOTIMPL; }
  HRESULT _geomOp2(const KvFEVRefKeyData&, KvsEntityGeometry&) override { return E_NOTIMPL; }
  HRESULT _geomOp3() override { return E_NOTIMPL; }
  HRESULT _geomOp4() override { return E_NOTIMPL; }
  HRESULT _geomOp5() override { return E_NOTIMPL; }
  HRESULT _geomOp6() override { return E_NOTIMPL; }
  bool _geomOp7() override { return true; }
  std::int32_t _geomOp8(const kvsWorkID&, const KvFEVRefKeyData&, std::int32_t) override { return 0; }
  std::int32_t _geomOp9(const kvsWorkID&, const KvFEVRefKeyData&, std::int32_t) override { return 0; }
  bool _geomOp10() override { return false; }
  IKvObject* _geomOp11() override { return nullptr; }
};

// A body whose kind query (operation 29) answers a given value and overrides nothing else.
class KindModelerBody final : public PlainModelerBody {
 public:
  explicit KindModelerBody(std::int32_t kind) : m_kind(kind) {}
  // Keeps the arguments before answering, so a test can check that operation 26 hands them on
  // unchanged. As it replaces the default, the default's log line does not appear either.
  std::int32_t _bcOp29(const kvsWorkID& id, std::int32_t kind, std::int32_t index) override {
    m_args = {id, kind, index};
    return m_kind;
  }
  // The starting values, a null id and two zeros, differ from the 6, 7 and 8 that the test passes,
  // so a query that was not made would show.
  struct Args {
    kvsWorkID id;
    std::int32_t kind = 0;
    std::int32_t index = 0;
  } m_args;

 private:
  std::int32_t m_kind;
};

class PlainModelerServer final : public m3dServer {
 public:
  ~PlainModelerServer() = default;
};

// The SeparateLumps row watches just the reference count of this holder, so a null body is enough.
class PlainBodyHolder final : public IKv3dBodyHolder {
 public:
  IKv3dBody* body() override { return nullptr; }
};

// Puts n in Data1, the one field IdText prints, so ModelerId(12) reads back as "12".
kvsWorkID ModelerId(std::uint32_t n) {
  kvsWorkID id;
  id.guid.Data1 = n;
  id.index = 3;
  return id;
}

// Ids that differ only in their index or in the rest of the guid give the same text.
std::string IdText(const kvsWorkID& id) {
  return id.isNull() ? "null" : std::to_string(id.guid.Data1);
}

// Puts the comma before each id except the first: two ids 1 and 2 give "[1,2]", and an empty list
// gives "[]".
std::string IdsText(const KvsArray<kvsWorkID>& ids) {
  std::string text = "[";
  for (int i = 0; i < ids.GetSize(); ++i) text += (i ? "," : "") + IdText(ids[i]);
  return text + "]";
}

// A list with one id in it, to see a default empty it.
KvsArray<kvsWorkID> OneId() {
  KvsArray<kvsWorkID> ids;
  ids.Add(ModelerId(9));
  return ids;
}

// A geometry item that is not null, to see a default reset it.
KvsEntityGeometry PointItem() {
  return KvsEntityGeometry(KvGePoint3d(1.0, 2.0, 3.0));
}
std::string ItemText(const KvsEntityGeometry& item) {
  return item.isNull() ? "null" : "set";
}

// The answer of a call, then the text of its out-arguments, read after the call.
std::string Answered(const std::string& answer, const std::function<std::string()>& outs) {
  // The outs come as a function because the evaluation order of arguments is unspecified: text
  // passed directly could be built before the call had changed the values. Here the answer is
  // complete before outs runs.
  return answer + " " + outs();
}

// One default: the call, its answer and out-arguments as text, and the text of the one error line it
// sends (LOGERR or RETERR, always with E_NOTIMPL and this header as the source) or none.
struct ModelerRow {
  // Used for the trace label alone; it does not select the call. The body table uses numbers from
  // 100 up for operations reached through other interfaces.
  int op;
  std::function<std::string()> call;
  std::string expected;
  // Null means the call must send no line and leave the error count as it was.
  const char* logged = nullptr;  // "LOGERR" or "RETERR"
};

// Runs every row under one monitor. Its records pile up from row to row, so each row is judged by
// the growth since its own start, not by the total.
void RunModelerRows(const char* table, const std::vector<ModelerRow>& rows) {
  MonitorWindow monitor;
  for (const ModelerRow& row : rows) {
    SCOPED_TRACE(std::string(table) + " operation " + std::to_string(row.op));
    const std::size_t before = monitor.records().size();
    // The error counter is a global that other code may already have raised, so it too is compared
    // with its value just before the call.
    const std::int32_t errors = g_KtErrorCount;
    EXPECT_EQ(row.call(), row.expected);
    const std::vector<CapturedRecord> records = monitor.records();
    // A silent row ends here, after checking both the records and the counter, so an error that is
    // counted without a line would still be noticed.
    if (!row.logged) {
      EXPECT_EQ(records.size(), before) << "unexpected line";
      EXPECT_EQ(g_KtErrorCount, errors);
      continue;
    }
    EXPECT_EQ(g_KtErrorCount, errors + 1);
    // A fatal check, because the lines below read the newest record: with none added, that would
    // be an earlier row's line, or no element at all. It leaves the function, so the remaining
    // rows are not run.
    ASSERT_EQ(records.size(), before + 1) << "expected one line";
    const CapturedRecord& line = records.back();
    // 80004001 is E_NOTIMPL in hex. It is expected even where the call itself answers null, false
    // or 0, so a LOGERR row reads "ERROR(80004001) 'LOGERR marco'".
    EXPECT_EQ(kvs::standin::ToUtf8(line.text), "ERROR(80004001) '" + std::string(row.logged) + " marco'");
    EXPECT_EQ(line.record.category, KVS_CATEGORY_SINK | 0x100u);
    EXPECT_EQ(line.record.colour, KVS_COLOUR_ERROR);
    // Only the end of the path is compared, since the directories before it depend on where the
    // sources are built.
    EXPECT_TRUE(line.file.ends_with("/IKvModeler.h")) << line.file;
  }
}

// Operations with arguments or outputs have rows written out by hand. Those without arguments are
// grouped by return type and added through member pointers, and the final count checks that both
// sets together cover the interface.
TEST(IKvModeler, BodyConstructorDefaults) {
  HeldRef<PlainModelerBody> body;
  PlainModelerBody* b = body.get();
  const std::string notimpl = Hr(E_NOTIMPL);
  const KvGePlane plane;
  const kvsPline3d profile;
  // The lambdas capture by value, so each row owns its plane and profile, but b is copied as a
  // bare pointer and relies on the HeldRef above to keep the body alive while the rows run.
  std::vector<ModelerRow> rows = {
      {0, [=] { return Hr(b->Reset()); }, notimpl, "RETERR"},
      {6, [=] { return Ptr(b->AddExtrude(plane, profile, 5.0, 0.0, 1, 1).p); }, "null", "LOGERR"},
      {7, [=] { return Ptr(b->AddRevolve(plane, KvGeLine3d(), 1.0, profile, 1, 1).p); }, "null", "LOGERR"},
      {8, [=] { return Ptr(b->AddExtrudeAlongPath(plane, &profile, nullptr, 0.0, 1, 0).p); }, "null",
       "LOGERR"},
      {22,
       [=] {
         // The list starts with id 9 in it, so "[]" proves that the default emptied it although
         // the call fails.
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(b->_bcOp22(ids)), [&] { return IdsText(ids); });
       },
       notimpl + " []", "RETERR"},
      {23,
       [=] {
         // The seed 7.0 has to be overwritten with -0.12345 even though the answer is a failure.
         // It is the same number that a new m3dPointValues holds in its values.
         double value = 7.0;
         return Answered(Hr(b->_bcOp23(value)), [&] { return Real(value); });
       },
       notimpl + " -0.12345", "RETERR"},
      // Operation 26 logs nothing itself: the line is that of operation 29's default, which it asks.
      {26, [=] { return Flag(b->_bcOp26(ModelerId(1), 2, 3)); }, "false", "LOGERR"},
      {29, [=] { return std::to_string(b->_bcOp29(ModelerId(1), 2, 3)); }, "0", "LOGERR"},
      {30, [=] { return Flag(b->IsEmpty()); }, "true", "LOGERR"},
      {32, [=] { return std::to_string(b->_bcOp32()); }, "0", "LOGERR"},
      {39,
       [=] {
         // The answer is stored before the text is built, because the operands of + have no fixed
         // evaluation order. The expected "0 5" means an answer of 0 while the seed -3 has been
         // replaced by 5.
         std::int32_t value = -3;
         const std::int32_t answer = b->_bcOp39(value);
         return std::to_string(answer) + " " + std::to_string(value);
       },
       "0 5", "LOGERR"},
      {56,
       [=] {
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(b->_bcOp56(ids)), [&] { return IdsText(ids); });
       },
       notimpl + " []", "RETERR"},
      {59,
       [=] {
         // Starts as a non-null id, so the expected "null" can only come from the default
         // resetting it.
         kvsWorkID id = ModelerId(4);
         return Answered(Hr(b->_bcOp59(id)), [&] { return IdText(id); });
       },
       notimpl + " null", "RETERR"},
      {65,
       [=] {
         HeldRef<PlainBodyHolder> holder;
         // Taken before the list gets its own reference to the holder. The default must empty the
         // list and so release that reference, which brings the count back to this value and gives
         // "0 released". This row expects no log line.
         const LONG held = holder->GetKtRefCount();
         KvsArray<IKv3dBodyHolderPtr> bodies;
         bodies.Add(IKv3dBodyHolderPtr(holder.get()));
         const HRESULT hr = b->SeparateLumps(bodies);
         return Hr(hr) + " " + std::to_string(bodies.GetSize()) +
                (holder->GetKtRefCount() == held ? " released" : " still held");
       },
       notimpl + " 0 released"},
      {66, [=] { return Hr(b->_bcOp66()); }, notimpl},
      {67, [=] { return Hr(b->_bcOp67()); }, notimpl},
      {68, [=] { return Hr(b->_bcOp68()); }, notimpl},
  };
  // The plain groups of the table, by answer.
  using Call = std::function<std::string()>;
  // The logged text has no default here, so each group below must say which line it expects;
  // passing null would declare the operation silent.
  const auto add = [&rows](int op, Call call, std::string expected, const char* logged) {
    rows.push_back({op, std::move(call), std::move(expected), logged});
  };
  // Operations with the same return type and no arguments can share one table of member pointers
  // and one lambda. An operation whose signature changes has to move to a row of its own.
  const std::vector<std::pair<int, HRESULT (IKv3dBodyConstructor::*)()>> notImplemented = {
      {3, &IKv3dBodyConstructor::_bcOp3},   {4, &IKv3dBodyConstructor::_bcOp4},
      {5, &IKv3dBodyConstructor::_bcOp5},   {24, &IKv3dBodyConstructor::_bcOp24},
      {25, &IKv3dBodyConstructor::_bcOp25}, {36, &IKv3dBodyConstructor::_bcOp36},
      {37, &IKv3dBodyConstructor::_bcOp37}, {57, &IKv3dBodyConstructor::_bcOp57}};
  // The init-capture copies the member pointer into the lambda. The row runs long after this loop
  // has ended, so it must not refer to the loop's variables.
  for (const auto& [op, member] : notImplemented)
    add(
        op, [b, m = member] { return Hr((b->*m)()); }, notimpl, "RETERR");
  // All of these return a smart pointer by value. The temporary lives until the end of the full
  // expression, so Ptr can still read its p before it is destroyed.
  const std::vector<std::pair<int, IKv3dObjectPtr (IKv3dBodyConstructor::*)()>> pointers = {
      {1, &IKv3dBodyConstructor::_bcOp1},   {9, &IKv3dBodyConstructor::_bcOp9},
      {10, &IKv3dBodyConstructor::_bcOp10}, {11, &IKv3dBodyConstructor::_bcOp11},
      {12, &IKv3dBodyConstructor::_bcOp12}, {13, &IKv3dBodyConstructor::_bcOp13},
      {14, &IKv3dBodyConstructor::_bcOp14}, {15, &IKv3dBodyConstructor::_bcOp15},
      {16, &IKv3dBodyConstructor::_bcOp16}, {17, &IKv3dBodyConstructor::_bcOp17},
      {18, &IKv3dBodyConstructor::_bcOp18}, {19, &IKv3dBodyConstructor::_bcOp19},
      {20, &IKv3dBodyConstructor::_bcOp20}, {33, &IKv3dBodyConstructor::_bcOp33},
      {34, &IKv3dBodyConstructor::_bcOp34}, {40, &IKv3dBodyConstructor::_bcOp40},
      {41, &IKv3dBodyConstructor::_bcOp41}, {58, &IKv3dBodyConstructor::_bcOp58},
      {60, &IKv3dBodyConstructor::_bcOp60}, {61, &IKv3dBodyConstructor::_bcOp61},
      {62, &IKv3dBodyConstructor::_bcOp62}, {63, &IKv3dBodyConstructor::_bcOp63},
      {64, &IKv3dBodyConstructor::_bcOp64}};
  for (const auto& [op, member] : pointers)
    add(
        op, [b, m = member] { return Ptr((b->*m)().p); }, "null", "LOGERR");
  // These return an id rather than a pointer; the null id is the refusal, and the log line is what
  // reports the error.
  const std::vector<std::pair<int, kvsWorkID (IKv3dBodyConstructor::*)()>> ids = {
      {42, &IKv3dBodyConstructor::_bcOp42},
      {43, &IKv3dBodyConstructor::_bcOp43},
      {44, &IKv3dBodyConstructor::_bcOp44}};
  for (const auto& [op, member] : ids)
    add(
        op, [b, m = member] { return IdText((b->*m)()); }, "null", "LOGERR");
  const std::vector<std::pair<int, void (IKv3dBodyConstructor::*)()>> nothing = {
      {2, &IKv3dBodyConstructor::_bcOp2},   {21, &IKv3dBodyConstructor::_bcOp21},
      {27, &IKv3dBodyConstructor::_bcOp27}, {28, &IKv3dBodyConstructor::_bcOp28},
      {35, &IKv3dBodyConstructor::_bcOp35}, {51, &IKv3dBodyConstructor::_bcOp51},
      {52, &IKv3dBodyConstructor::_bcOp52}, {53, &IKv3dBodyConstructor::_bcOp53},
      {54, &IKv3dBodyConstructor::_bcOp54}};
  // The comma operator makes the call first and then yields "done", giving void operations a text
  // like the others. The real check on them is the log line.
  for (const auto& [op, member] : nothing)
    add(
        op, [b, m = member] { return (b->*m)(), std::string("done"); }, "done", "LOGERR");
  const std::vector<std::pair<int, bool (IKv3dBodyConstructor::*)()>> falses = {
      {31, &IKv3dBodyConstructor::_bcOp31}, {38, &IKv3dBodyConstructor::_bcOp38},
      {45, &IKv3dBodyConstructor::_bcOp45}, {46, &IKv3dBodyConstructor::_bcOp46},
      {47, &IKv3dBodyConstructor::_bcOp47}, {48, &IKv3dBodyConstructor::_bcOp48},
      {49, &IKv3dBodyConstructor::_bcOp49}, {50, &IKv3dBodyConstructor::_bcOp50},
      {55, &IKv3dBodyConstructor::_bcOp55}};
  for (const auto& [op, member] : falses)
    add(
        op, [b, m = member] { return Flag((b->*m)()); }, "false", "LOGERR");
  // 17 rows written out and groups of 8, 23, 3, 9 and 9 make 69, for operations 0 to 68. Only the
  // number of rows is checked, so a new row needs an operation number not yet used.
  ASSERT_EQ(rows.size(), 69u) << "every operation has its row";
  RunModelerRows("IKv3dBodyConstructor", rows);
}

// Checks how operation 26 derives its bool: it passes its arguments to operation 29 and is true
// for the answer 1 alone.
TEST(IKvModeler, OperationTwentySixFollowsTheKindQuery) {
  struct Case {
    std::int32_t kind;
    bool answer;
  };
  // The values 0, 2 and -1 rule out looser tests: "not zero" would accept 2 and -1, and "greater
  // than zero" would accept 2.
  const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new body for each case, so the recorded arguments cannot be left over from the previous
    // one.
    HeldRef<KindModelerBody> body(c.kind);
    // The row names no log line, so it must be silent: once operation 29 is overridden, operation
    // 26 adds nothing of its own.
    RunModelerRows("IKv3dBodyConstructor",
                   {{26, [&] { return Flag(body->_bcOp26(ModelerId(6), 7, 8)); }, Flag(c.answer)}});
    // Three different numbers went in, so arguments swapped or dropped on the way would show up
    // here.
    EXPECT_EQ(IdText(body->m_args.id), "6");
    EXPECT_EQ(body->m_args.kind, 7);
    EXPECT_EQ(body->m_args.index, 8);
  }
}

TEST(IKvModeler, BodyAndIdInfoDefaults) {
  HeldRef<PlainModelerBody> body;
  // Two interface pointers to the same object: rows below 100 go through b, those from 100 up
  // mostly through info. No row names a log line, so these defaults must all be silent, unlike
  // most of the body constructor's.
  IKv3dBody* b = body.get();
  IKv3dFEVIDInfo* info = body.get();
  const std::string notimpl = Hr(E_NOTIMPL);
  const std::string ok = Hr(S_OK);
  const std::string nothing = Hr(S_FALSE);
  const std::vector<ModelerRow> rows = {
      {0,
       [=] {
         // Reads the id through the IKvObject base before and after setID, giving "null", the S_OK
         // text and "12". It shows that the id is really stored, and it leaves the shared body
         // with id 12 for the rows that follow.
         const std::string before = IdText(static_cast<IKvObject*>(b)->getWorkID());
         const HRESULT hr = b->setID(ModelerId(12));
         return before + " " + Hr(hr) + " " + IdText(static_cast<IKvObject*>(b)->getWorkID());
       },
       "null " + ok + " 12"},
      {1, [=] { return Hr(b->writeEnabled()); }, ok},
      {2, [=] { return Hr(b->transformBody(KvGeMatrix3d())); }, notimpl},
      {3, [=] { return Hr(b->combineBody(b, 1)); }, notimpl},
      {4, [=] { return Hr(b->_bodyOp4()); }, notimpl},
      {5, [=] { return Hr(b->drawToImage(nullptr, nullptr, 3, 0.5)); }, notimpl},
      {6,
       [=] {
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(b->_bodyOp6(ids)), [&] { return IdsText(ids); });
       },
       notimpl + " []"},
      {7,
       [=] {
         // A point item goes in, so the text "null" shows that the failing call has cleared it.
         KvsEntityGeometry item = PointItem();
         return Answered(Hr(b->_bodyOp7(KvFEVRefKeyData(), item)), [&] { return ItemText(item); });
       },
       notimpl + " null"},
      {8, [=] { return Hr(b->_bodyDataAfter(nullptr)) + " " + Hr(b->_bodyDataAfter(nullptr, 2)); },
       ok + " " + ok},
      {10, [=] { return Hr(b->_invalidateStateAfter()); }, ok},
      {11, [=] { return std::to_string(b->_bodyOp11()); }, "4294967295"},
      {12,
       [=] {
         // Starts as a valid unit box, so "false" proves it was reset. The answer is S_FALSE,
         // which the SUCCEEDED macro accepts, so a caller has to test for S_OK or look at the box
         // itself.
         kvsBoundBlock bounds(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
         return Answered(Hr(b->getBounds(bounds)), [&] { return Flag(bounds.isValid()); });
       },
       nothing + " false"},
      {13, [=] { return Hr(b->cloneTo(nullptr)) + " " + Hr(b->cloneTo(b)); }, Hr(E_POINTER) + " " + nothing},
      // save and load, as IKv3dFEVIDInfo's operations 0 and 1 and IKv3dFEVGeomCache's operation 0.
      {100,
       [=] {
         // The body is also a geometry cache, so save can be reached through two interfaces. Both
         // of them, and load, must refuse a null argument with E_POINTER.
         IKv3dFEVGeomCache* cache = b;
         return Hr(info->save(nullptr)) + " " + Hr(info->load(nullptr)) + " " + Hr(cache->save(nullptr));
       },
       Hr(E_POINTER) + " " + Hr(E_POINTER) + " " + Hr(E_POINTER)},
      {102,
       [=] {
         // Both outputs hold something before the call. S_FALSE must still leave them defined: id
         // 3 becomes null and the value 4 becomes 0.
         kvsWorkID feature = ModelerId(3);
         std::int32_t value = 4;
         const HRESULT hr = info->getFeatureInfoByRefKey(KvFEVRefKeyData(), feature, value);
         return Hr(hr) + " " + IdText(feature) + " " + std::to_string(value);
       },
       nothing + " null 0"},
      {110,
       [=] {
         // One input id is given, yet the result list must come back empty with S_FALSE: the
         // default converts nothing and also removes the 9 that was there.
         KvsArray<DWORD> parts;
         parts.Add(5);
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(info->cvtDwIDs2ObjectIDs(parts, ids)), [&] { return IdsText(ids); });
       },
       nothing + " []"},
      {111,
       [=] {
         // In contrast to the conversion above, an empty list is a full answer here, so the result
         // is S_OK.
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(info->getDependsOnObjectsIDs(ids)), [&] { return IdsText(ids); });
       },
       ok + " []"},
  };
  RunModelerRows("IKv3dBody (1xx: IKv3dFEVIDInfo)", rows);
}

TEST(IKvModeler, ServerDefaults) {
  // Kept as a local, so it must be declared before the rows and outlive their run; the lambdas
  // hold just a copy of the pointer.
  PlainModelerServer server;
  m3dServer* s = &server;
  const std::string notimpl = Hr(E_NOTIMPL);
  std::vector<ModelerRow> rows = {
      {0, [=] { return Ptr(s->_srvOp0().p); }, "null"},
      {2,
       [=] {
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(s->_srvOp2(ids)), [&] { return IdsText(ids); });
       },
       notimpl + " []"},
      {4,
       [=] {
         kvsWorkID id = ModelerId(2);
         return Answered(Hr(s->_srvOp4(id)), [&] { return IdText(id); });
       },
       notimpl + " null"},
      {5, [=] { return Ptr(s->_srvOp5().p); }, "null"},
      {9, [=] { return s->_srvOp9(), std::string("done"); }, "done"},
      {13,
       [=] {
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(s->_srvOp13(ids)), [&] { return IdsText(ids); });
       },
       notimpl + " []"},
      {14,
       [=] {
         // The result is stored first, so the item's text is read after the call has reset it.
         KvsEntityGeometry item = PointItem();
         const HRESULT hr =
             s->GetSubentGeometry(kvsComplexWorkID(ModelerId(1)), KVS_SUBENT_GEOMETRY_WORLD, item);
         return Hr(hr) + " " + ItemText(item);
       },
       notimpl + " null"},
      {15,
       [=] {
         KvsArray<kvsWorkID> ids = OneId();
         kvsWorkID id = ModelerId(2);
         KvsEntityGeometry item = PointItem();
         // The last two outputs are optional. This first call passes null for both and must still
         // empty the list.
         const HRESULT alone = s->_srvOp15(ids, nullptr, nullptr);
         const std::string first = IdsText(ids);
         // Refilled because the first call emptied the list; without this the second "[]" would
         // prove nothing.
         ids = OneId();
         const HRESULT all = s->_srvOp15(ids, &id, &item);
         return Hr(alone) + " " + first + " " + Hr(all) + " " + IdsText(ids) + " " + IdText(id) + " " +
                ItemText(item);
       },
       notimpl + " [] " + notimpl + " [] null null"},
      {16,
       [=] {
         kvsBoundBlock bounds(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
         return Answered(Hr(s->_srvOp16(ModelerId(1), bounds)), [&] { return Flag(bounds.isValid()); });
       },
       notimpl + " false"},
      {17,
       [=] {
         KvsArray<kvsWorkID> ids = OneId();
         return Answered(Hr(s->getBodyPartIds(ModelerId(1), 0xFF, ids)), [&] { return IdsText(ids); });
       },
       notimpl + " []"},
      {18,
       [=] {
         kvsWorkID out = ModelerId(2);
         KvsArray<kvsWorkID> ids = OneId();
         // A null id must clear both outputs: out held 2 and the list held 9, and they become
         // "null" and "[]".
         const bool withNull = s->_srvOp18(kvsWorkID(), &out, &ids);
         std::string text = Flag(withNull) + " " + IdText(out) + " " + IdsText(ids);
         // With id 7 the outputs are filled, "7" and "[7]", yet the answer is still false, so the
         // bool does not tell whether they were written. The last call passes null for both to
         // show that they are optional.
         const bool withId = s->_srvOp18(ModelerId(7), &out, &ids);
         text += " " + Flag(withId) + " " + IdText(out) + " " + IdsText(ids);
         return text + " " + Flag(s->_srvOp18(ModelerId(7), nullptr, nullptr));
       },
       "false null [] false 7 [7] false"},
      {21, [=] { return std::to_string(s->_srvOp21(ModelerId(1), KvFEVRefKeyData(), 2)); }, "0"},
      {22, [=] { return std::to_string(s->_srvOp22(ModelerId(1), KvFEVRefKeyData(), 2)); }, "0"},
      {23,
       [=] {
         // One element goes in, so the second 0 in "0 0" shows that the list was emptied; the
         // first is the answer itself.
         KvsArray<m3dFEVGeometry> items;
         items.Add(m3dFEVGeometry());
         const std::int32_t answer = s->_srvOp23(ModelerId(1), items);
         return std::to_string(answer) + " " + std::to_string(items.GetSize());
       },
       "0 0"},
      {25,
       [=] {
         // Both lists are seeded, so a default that cleared just one of them would fail the row.
         KvsArray<kvsWorkID> first = OneId();
         KvsArray<kvsWorkID> second = OneId();
         const bool answer = s->_srvOp25(first, second);
         return Flag(answer) + " " + IdsText(first) + " " + IdsText(second);
       },
       "false [] []"},
      {26, [=] { return Ptr(s->CreateBodyForObject(nullptr).p); }, "null"},
      {27,
       [=] {
         // Given a kind and one key entry so that it is not null beforehand; the final "true" then
         // means that the failing call has cleared it.
         KvFEVRefKeyData key;
         key.kind = 3;
         key.key.Add(0x42);
         const HRESULT hr = s->_srvOp27(ModelerId(1), key);
         return Hr(hr) + " " + Flag(key.isNull());
       },
       notimpl + " true"},
      {28,
       [=] {
         // The seed 12 must become -1, not 0, when the call fails.
         std::int64_t value = 12;
         return Answered(Hr(s->_srvOp28(value)), [&] { return std::to_string(value); });
       },
       notimpl + " -1"},
      {35, [=] { return std::to_string(s->_srvOp35()); }, "4294967295"},
      {45,
       [=] {
         KvsEntityGeometry item = PointItem();
         return Answered(Hr(s->_srvOp45(ModelerId(1), item)), [&] { return ItemText(item); });
       },
       notimpl + " null"},
      {47,
       [=] {
         KvsArray<m3dPointValues> items;
         items.Add(m3dPointValues());
         const std::int32_t answer = s->_srvOp47(ModelerId(1), items);
         return std::to_string(answer) + " " + std::to_string(items.GetSize());
       },
       "0 0"},
      {48,
       [=] {
         KvsEntityGeometry item = PointItem();
         return Answered(Flag(s->_srvOp48(ModelerId(1), item)), [&] { return ItemText(item); });
       },
       "false null"},
      {50,
       [=] {
         // In the expected "false true" the first word is the call's answer and the second says
         // that the id, set to 3 before, is now null.
         kvsComplexWorkID id(ModelerId(3));
         return Answered(Flag(s->_srvOp50(id)), [&] { return Flag(id.isNull()); });
       },
       "false true"},
      {51,
       [=] {
         kvsComplexWorkID id(ModelerId(3));
         return Answered(Flag(s->_srvOp51(id)), [&] { return Flag(id.isNull()); });
       },
       "false true"},
      {54, [=] { return IdText(s->_srvOp54()); }, "null"},
      {55, [=] { return IdText(s->_srvOp55()); }, "null"},
  };
  using Call = std::function<std::string()>;
  // Takes no log text, unlike its namesake in the body constructor's test: the field keeps its
  // null default, so the server's defaults are all expected to be silent.
  const auto add = [&rows](int op, Call call, std::string expected) {
    rows.push_back({op, std::move(call), std::move(expected)});
  };
  const std::vector<std::pair<int, HRESULT (m3dServer::*)()>> notImplemented = {
      {1, &m3dServer::_srvOp1},   {3, &m3dServer::_srvOp3},   {6, &m3dServer::_srvOp6},
      {7, &m3dServer::_srvOp7},   {8, &m3dServer::_srvOp8},   {10, &m3dServer::_srvOp10},
      {11, &m3dServer::_srvOp11}, {12, &m3dServer::_srvOp12}, {19, &m3dServer::_srvOp19},
      {20, &m3dServer::_srvOp20}, {29, &m3dServer::_srvOp29}};
  for (const auto& [op, member] : notImplemented)
    add(
        op, [s, m = member] { return Hr((s->*m)()); }, notimpl);
  const std::vector<std::pair<int, std::int32_t (m3dServer::*)()>> zeros = {
      {24, &m3dServer::_srvOp24}, {30, &m3dServer::_srvOp30}, {31, &m3dServer::_srvOp31},
      {32, &m3dServer::_srvOp32}, {33, &m3dServer::_srvOp33}, {34, &m3dServer::_srvOp34},
      {36, &m3dServer::_srvOp36}, {37, &m3dServer::_srvOp37}, {42, &m3dServer::_srvOp42}};
  for (const auto& [op, member] : zeros)
    add(
        op, [s, m = member] { return std::to_string((s->*m)()); }, "0");
  const std::vector<std::pair<int, bool (m3dServer::*)()>> falses = {
      {38, &m3dServer::_srvOp38}, {39, &m3dServer::_srvOp39}, {40, &m3dServer::_srvOp40},
      {41, &m3dServer::_srvOp41}, {43, &m3dServer::_srvOp43}, {44, &m3dServer::_srvOp44},
      {46, &m3dServer::_srvOp46}, {49, &m3dServer::_srvOp49}, {52, &m3dServer::_srvOp52},
      {53, &m3dServer::_srvOp53}, {56, &m3dServer::_srvOp56}};
  for (const auto& [op, member] : falses)
    add(
        op, [s, m = member] { return Flag((s->*m)()); }, "false");
  // 26 rows written out and groups of 11, 9 and 11 make 57, for operations 0 to 56.
  ASSERT_EQ(rows.size(), 57u) << "every operation has its row";
  RunModelerRows("m3dServer", rows);
}

TEST(IKvModeler, QueryChainAnswersEachIdOnce) {
  HeldRef<PlainModelerBody> body;
  PlainModelerBody* b = body.get();
  IKvObject* object = b;
  // The four are the body constructor, the body, the id info and the geometry cache. IKvObject and
  // IUnknown are not entered in the table, yet the rows below expect them to be answered.
  EXPECT_EQ(object->GetInterfaceCount(), 4) << "each interface's constructor enters its id";
  // A null pointer marks an id that must be refused: the body does not derive from
  // IKv3dBodyHolder. The other rows cast to the exact base, since the answer is compared as an
  // address.
  const std::vector<QueryRow> rows = {
      {"IKv3dBodyConstructor", IID_IKv3dBodyConstructor, static_cast<IKv3dBodyConstructor*>(b)},
      {"IKv3dBody", IID_IKv3dBody, static_cast<IKv3dBody*>(b)},
      {"IKv3dFEVIDInfo", IID_IKv3dFEVIDInfo, static_cast<IKv3dFEVIDInfo*>(b)},
      {"IKv3dFEVGeomCache", IID_IKv3dFEVGeomCache, static_cast<IKv3dFEVGeomCache*>(b)},
      {"IKvObject", IID_IKvObject, object},
      {"IUnknown", IID_IUnknown, static_cast<IUnknown*>(object)},
      {"IKv3dBodyHolder", IID_IKv3dBodyHolder, nullptr},
  };
  RunQueryTable(object, rows);
  // Without the interface table the chain alone answers: each interface its own id, then its bases.
  for (const IID& id : {IID_IKv3dBodyConstructor, IID_IKv3dBody, IID_IKv3dFEVIDInfo, IID_IKv3dFEVGeomCache})
    kvs::testing::kt::forgetInterface(*object, id);
  // Fatal, because with entries left in the table the second run could be answered from it and
  // would say nothing about the chain.
  ASSERT_EQ(object->GetInterfaceCount(), 0);
  // The same rows serve again, so the table and the chain must give the same pointer for each id.
  RunQueryTable(object, rows);
  // Each part answers through the same chain.
  void* answer = nullptr;
  // Asks through the cache part for the body constructor, so the query has to reach the whole
  // object and not just that part. It is fatal on failure because the Release below returns a
  // reference that only a successful query has added.
  ASSERT_EQ(static_cast<IKv3dFEVGeomCache*>(b)->QueryInterface(IID_IKv3dBodyConstructor, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKv3dBodyConstructor*>(b));
  object->Release();
}

// Uses the image's reference count as a gauge: every record whose geometry holds the image adds
// one, so a missed copy or a missed release changes the number.
TEST(IKvModeler, ElementRecordsCopyAndFreeTheirFields) {
  Kv3dImage* image = new Kv3dImage;
  // The test's own reference keeps the image alive after the records have gone, so its count can
  // still be read after the inner block.
  image->AddRef();
  const LONG start = image->GetKtRefCount();
  {
    const m3dFEVGeometry fresh;
    EXPECT_TRUE(fresh.key.isNull());
    EXPECT_TRUE(fresh.geometry.isNull());
    EXPECT_EQ(fresh.flag, 0);
    EXPECT_EQ(fresh.value, 0);
    EXPECT_TRUE(fresh.transform.isEqualTo(KvGeMatrix3d()));

    m3dFEVGeometry source;
    source.key.kind = 3;
    source.key.key.Add(0x11);
    source.key.key.Add(0x22);
    // The source's item takes one reference, giving start + 1; the assignment to target below adds
    // the second.
    source.geometry.setImage3d(image);
    source.flag = 1;
    source.value = -7;
    source.transform.setToTranslation(KvGeVector3d(1.0, 2.0, 3.0));
    m3dFEVGeometry target;
    // Gives the target an item of another type first, so the assignment has to replace something
    // rather than fill an empty record.
    target.geometry = PointItem();
    // Binds the result of the assignment to check that it returns the target itself and not a
    // copy.
    m3dFEVGeometry& returned = (target = source);
    EXPECT_EQ(&returned, &target);
    EXPECT_EQ(target.key, source.key);
    EXPECT_EQ(target.geometry.geometryType(), KvsEntityGeometry::kImage3d);
    EXPECT_EQ(target.geometry.image3d(), image);
    EXPECT_EQ(target.flag, 1);
    EXPECT_EQ(target.value, -7);
    EXPECT_TRUE(target.transform.isEqualTo(source.transform));
    EXPECT_EQ(image->GetKtRefCount(), start + 2);

    // A list of them, emptied as the server's default empties operation 23's list.
    KvsArray<m3dFEVGeometry> list;
    // The list stores copies, so adding both records takes two more references: start + 2 becomes
    // start + 4.
    list.Add(source);
    list.Add(target);
    EXPECT_EQ(image->GetKtRefCount(), start + 4);
    // Must destroy the copied elements, not merely set the size to zero; otherwise their two
    // references would remain and the count would stay at start + 4.
    list.RemoveAll();
    EXPECT_EQ(image->GetKtRefCount(), start + 2);
  }
  EXPECT_EQ(image->GetKtRefCount(), start) << "the records' items gave their references back";
  image->Release();

  struct NamedCase {
    const char16_t* name;
    std::int32_t value;
  };
  // The target starts with "previous" and 9, so even the empty name and the value 0 have to
  // overwrite something; a copy that skipped empty values would be caught.
  for (const NamedCase& c : {NamedCase{u"", 0}, NamedCase{u"newobject", 42}, NamedCase{u"OldScale", -1}}) {
    m3dNamedInt source;
    source.name = c.name;
    source.value = c.value;
    m3dNamedInt target;
    target.name = u"previous";
    target.value = 9;
    EXPECT_EQ(&(target = source), &target);
    EXPECT_EQ(target.name, source.name);
    EXPECT_EQ(target.value, c.value);
    // Copies from the assigned target, not from the source, so the copy constructor is tested on a
    // record that was itself filled by assignment.
    const m3dNamedInt copy(target);
    EXPECT_EQ(copy.name, source.name);
  }

  const m3dPointValues values;
  EXPECT_TRUE(values.point.isEqualTo(KvGePoint3d()));
  // The values start at -0.12345 while the point and the integer start at their plain defaults.
  // The comparison is exact, so the stored number must be this very literal.
  for (double v : values.values) EXPECT_EQ(v, -0.12345);
  EXPECT_EQ(values.value, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
