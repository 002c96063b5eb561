// The 2D constraints manager's creation: the operand checks, the dispatch to each kind's step, the
// transaction around it, a real constraint and a dimensional variable; deletion; the other slots; and
// the end of the manager's life.
#include "C2dConstrManFixture.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <gmock/gmock.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestPlanarSketch;
using testing::ElementsAre;
using Man = C2dCreationSteps::Man;
using Id = C2dCreationSteps::Id;
using Pt = C2dCreationSteps::Pt;
using Out = C2dCreationSteps::Out;
using Kind = C2dCreationSteps::Kind;

// One call of a creation step as it arrived.
struct StepCall {
  std::string step;
  int kind = -1;  // the host kind, or 1/0 for horizontal/radial flags; -1 without
  std::vector<Id> ids{};
  std::vector<Pt> pts{};
  std::vector<int> idx{};
  std::optional<double> value{};
  std::optional<Pt> dimPos{};
};

std::vector<StepCall> gCalls;
HRESULT gAnswer = S_OK;
bool gThrowOther = false;
// What a step does besides recording (make a real constraint, a variable).
std::function<void(Man&, Out&, AcDbObjectId*)> gEffect;

HRESULT Answer(Man& man, Out& out, AcDbObjectId* var, StepCall call) {
  gCalls.push_back(std::move(call));
  if (gThrowOther) throw std::runtime_error("step");
  if (gEffect) gEffect(man, out, var);
  return gAnswer;
}

C2dCreationSteps RecordingSteps() {
  C2dCreationSteps s{};
  s.coincident = [](Man& m, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"coincident", -1, {a, b}, {p, q}, {i, j}});
  };
  s.twoEdges = [](Man& m, Kind k, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"twoEdges", k, {a, b}, {p, q}, {i, j}});
  };
  s.horizOrVert = [](Man& m, Kind k, const Id& a, const Pt& p, int i, Out& o) {
    return Answer(m, o, nullptr, {"horizOrVert", k, {a}, {p}, {i}});
  };
  s.horizOrVert2Pts = [](Man& m, Kind k, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"horizOrVert2Pts", k, {a, b}, {p, q}, {i, j}});
  };
  s.fix = [](Man& m, const Id& a, const Pt& p, int i, Out& o) { return Answer(m, o, nullptr, {"fix", -1, {a}, {p}, {i}}); };
  s.smooth = [](Man& m, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"smooth", -1, {a, b}, {p, q}, {i, j}});
  };
  s.symmetric = [](Man& m, const Id& a, const Id& b, const Id& c, const Pt& p, const Pt& q, const Pt& r, int i, int j,
                   int k, Out& o) { return Answer(m, o, nullptr, {"symmetric", -1, {a, b, c}, {p, q, r}, {i, j, k}}); };
  s.equalGeom = [](Man& m, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"equalGeom", -1, {a, b}, {p, q}, {i, j}});
  };
  s.alignedDim = [](Man& m, double v, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j,
                    AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"alignedDim", -1, {a, b}, {p, q}, {i, j}, v});
  };
  s.alignedDim1Ent = [](Man& m, double v, const Id& a, const Pt& p, int i, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"alignedDim1Ent", -1, {a}, {p}, {i}, v});
  };
  s.horizVertDim = [](Man& m, double v, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, bool h,
                      AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"horizVertDim", h ? 1 : 0, {a, b}, {p, q}, {i, j}, v});
  };
  s.rotatedDim1Ent = [](Man& m, double v, const Id& a, const Pt& p, int i, bool h, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"rotatedDim1Ent", h ? 1 : 0, {a}, {p}, {i}, v});
  };
  s.radialOrDiamDim = [](Man& m, double v, bool r, const Id& a, const Pt& p, int i, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"radialOrDiamDim", r ? 1 : 0, {a}, {p}, {i}, v});
  };
  s.arcAngularDim = [](Man& m, double v, const Id& a, const Pt& p, int i, const Pt& d, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"arcAngularDim", -1, {a}, {p}, {i}, v, d});
  };
  s.twoLineAngularDim = [](Man& m, double v, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j,
                           const Pt& d, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"twoLineAngularDim", -1, {a, b}, {p, q}, {i, j}, v, d});
  };
  s.threePointAngularDim = [](Man& m, double v, const Id& a, const Id& b, const Id& c, const Pt& p, const Pt& q,
                              const Pt& r, int i, int j, int k, const Pt& d, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"threePointAngularDim", -1, {a, b, c}, {p, q, r}, {i, j, k}, v, d});
  };
  return s;
}

std::string GuidText(const kvsWorkID& id) {
  WCHAR text[40] = {};
  StringFromGUID2(id.guid, text, 40);
  return kvs::standin::ToUtf8(text);
}

class C2dCreateTest : public kvs::testing::gate::C2dConstrManTest {
 protected:
  void SetUp() override {
    C2dConstrManTest::SetUp();
    gCalls.clear();
    gAnswer = S_OK;
    gThrowOther = false;
    gEffect = nullptr;
    SetC2dCreationSteps(RecordingSteps());
    m_lines = {AddLine(), AddLine(), AddLine()};
    // A block with two lines, referenced twice from model space.
    m_block = AddBlock(u"B");
    m_inner = {Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), m_block),
               Append(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 0, 0)), m_block)};
    m_refs = {Append(new AcDbBlockReference(AcGePoint3d(), m_block)),
              Append(new AcDbBlockReference(AcGePoint3d(5, 0, 0), m_block))};
    kvs::testing::journal("host.undo").clear();
  }
  void TearDown() override {
    gEffect = nullptr;
    if (m_document) {
      EndBlockEdit();
      kvs::testing::host::closeDocument(m_document);
      acdbHostApplicationServices()->setWorkingDatabase(m_db);
    }
    C2dConstrManTest::TearDown();
  }
  // An in-place block edit of the ids runs (in a document of its own, made current; the working
  // drawing stays).
  void BeginBlockEdit(const std::vector<AcDbObjectId>& workSet) {
    if (!m_document) m_document = kvs::testing::host::openDocument(u"Edit.dwg");
    ASSERT_NE(m_document, nullptr);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    kvs::testing::host::beginLongTransaction(m_document, workSet);
    m_blockEdit = true;
  }
  void EndBlockEdit() {
    if (m_blockEdit) kvs::testing::host::endLongTransaction(m_document);
    m_blockEdit = false;
  }
  // An info of the kind on the model-space lines given by index (three at most).
  Kvs2dConstraintInfo Info(std::int32_t type, std::vector<int> lines) const {
    Kvs2dConstraintInfo info;
    info.type = type;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      info.idObject[i] = Complex({m_lines[static_cast<std::size_t>(lines[i])]});
      info.ptRefOnObj[i] = KvGePoint3d(static_cast<double>(i) + 1, 0, 0);
      info.idxPolylineSegment[i] = static_cast<int>(i) + 10;
    }
    info.ptDimPos = KvGePoint3d(7, 8, 0);
    return info;
  }
  // The manager bound to the current space (its group made).
  C2dConstrMan* BoundManager() {
    C2dConstrMan* manager = NewManager();
    EXPECT_EQ(manager->init(kvsWorkID(), true), S_OK);
    kvs::testing::journal("host.undo").clear();
    return manager;
  }

  AcApDocument* m_document = nullptr;
  bool m_blockEdit = false;
  std::vector<AcDbObjectId> m_lines;
  AcDbObjectId m_block;
  std::vector<AcDbObjectId> m_inner, m_refs;
};

// Every refused operand set answers E_INVALIDARG with its text before a group is made or a transaction
// begun.
TEST_F(C2dCreateTest, OperandChecks) {
  struct Row {
    const char* name;
    std::function<Kvs2dConstraintInfo()> info;
    std::function<void()> setting;  // the state the row needs (undone after it)
    const char* logged;             // null: accepted
    bool bound = false;             // a manager bound before (the work set needs its document)
  };
  TestPlanarSketch* sketch = nullptr;
  const auto nested = [&](int ref, int inner) { return Complex({m_refs[ref], m_inner[inner]}); };
  const std::vector<Row> rows = {
      {"no first operand", [&] { return Info(16, {}); }, nullptr,
       "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].isNull() '"},
      {"one operand holds the other",
       [&] {
         Kvs2dConstraintInfo info = Info(16, {});
         info.idObject[0] = Complex({m_refs[0]});
         info.idObject[1] = nested(0, 1);
         return info;
       },
       nullptr, "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].doesOneInvolveSomeOfOther(info.idObject[1]) '"},
      {"the same block reference",
       [&] {
         Kvs2dConstraintInfo info = Info(16, {});
         info.idObject[0] = nested(0, 0);
         info.idObject[1] = nested(0, 1);
         return info;
       },
       nullptr, "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].doesReferToTheSameBlock(info.idObject[1]) '"},
      {"the same block reference, horizontal",
       [&] {
         Kvs2dConstraintInfo info = Info(64, {});
         info.idObject[0] = nested(0, 0);
         info.idObject[1] = nested(0, 1);
         return info;
       },
       nullptr, nullptr},
      {"the same block reference, vertical",
       [&] {
         Kvs2dConstraintInfo info = Info(128, {});
         info.idObject[0] = nested(0, 0);
         info.idObject[1] = nested(0, 1);
         return info;
       },
       nullptr, nullptr},
      {"two references of one block", 
       [&] {
         Kvs2dConstraintInfo info = Info(16, {});
         info.idObject[0] = nested(0, 0);
         info.idObject[1] = nested(1, 1);
         return info;
       },
       nullptr, nullptr},
      {"third operand holds the first",
       [&] {
         Kvs2dConstraintInfo info = Info(1024, {0, 1});
         info.idObject[2] = info.idObject[0];
         return info;
       },
       nullptr, "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].doesOneInvolveSomeOfOther(info.idObject[2]) '"},
      {"third operand in the same block reference",
       [&] {
         Kvs2dConstraintInfo info = Info(1024, {1});
         info.idObject[0] = nested(1, 0);
         info.idObject[2] = nested(1, 1);
         return info;
       },
       nullptr, "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].doesReferToTheSameBlock(info.idObject[2]) '"},
      {"outside the work set of a block edit", [&] { return Info(16, {0, 2}); },
       [&] { BeginBlockEdit({m_lines[0], m_lines[1]}); },
       "ERROR(80070057) 'RETERRIF marco, expr: !blockWS.Contains(info.idObject[1].topId()) '", true},
      {"inside the work set of a block edit", [&] { return Info(16, {0, 1}); },
       [&] { BeginBlockEdit({m_lines[0], m_lines[1]}); }, nullptr, true},
      {"nested operand in the 3D site's current sketch",
       [&] {
         Kvs2dConstraintInfo info = Info(16, {0});
         info.idObject[1] = nested(0, 0);
         return info;
       },
       [&] {
         sketch = TestPlanarSketch::registerNew();
         kvs::testing::kvtyp::site3d().setCurrentSketch(sketch);
       },
       "ERROR(80070057) 'RETERRIF marco, expr: !idSketch.isNull() && (!info.idObject[0].isSimple() || "
       "!info.idObject[1].isSimple() || !info.idObject[2].isSimple()) '"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    C2dConstrMan* manager = row.bound ? BoundManager() : NewManager();
    if (row.setting) row.setting();
    const Kvs2dConstraintInfo info = row.info();
    const std::size_t lines = MonitorLines().size();
    gCalls.clear();
    kvsWorkID idNew = kvs::testing::gate::NewWorkId();
    const HRESULT hr = manager->createConstraint(info, idNew, false, true);
    kvs::testing::kvtyp::site3d().setCurrentSketch(nullptr);
    EndBlockEdit();
    EXPECT_TRUE(idNew.isNull());
    if (row.logged) {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_EQ(LinesSince(lines), std::vector<std::string>{row.logged});
      EXPECT_EQ(manager->isInitialized(), row.bound) << "no group made";
      EXPECT_TRUE(TransactionSteps().empty());
      EXPECT_TRUE(gCalls.empty());
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(gCalls.size(), 1u) << "the step is reached";
      EXPECT_THAT(TransactionSteps(), ElementsAre("start", "end"));
    }
    kvs::testing::journal("host.undo").clear();
  }
}

// Each kind reaches its step with the operands, points and indices in order.
TEST_F(C2dCreateTest, DispatchReachesEachKindsStep) {
  struct Row {
    std::int32_t type;
    int operands;
    const char* step;
    int kind;
    bool dimPos = false;
  };
  const Row rows[] = {
      {1, 2, "coincident", -1},
      {2, 2, "twoEdges", AcGeomConstraint::kColinear},
      {4, 2, "twoEdges", AcGeomConstraint::kConcentric},
      {8, 1, "fix", -1},
      {16, 2, "twoEdges", AcGeomConstraint::kParallel},
      {32, 2, "twoEdges", AcGeomConstraint::kPerpendicular},
      {64, 1, "horizOrVert", AcGeomConstraint::kHorizontal},
      {64, 2, "horizOrVert2Pts", AcGeomConstraint::kHorizontal},
      {128, 1, "horizOrVert", AcGeomConstraint::kVertical},
      {128, 2, "horizOrVert2Pts", AcGeomConstraint::kVertical},
      {256, 2, "twoEdges", AcGeomConstraint::kTangent},
      {512, 2, "smooth", -1},
      {1024, 3, "symmetric", -1},
      {2048, 2, "equalGeom", -1},
      {0x4000, 1, "rotatedDim1Ent", 1},
      {0x4000, 2, "horizVertDim", 1},
      {0x8000, 1, "rotatedDim1Ent", 0},
      {0x8000, 2, "horizVertDim", 0},
      {0x10000, 1, "alignedDim1Ent", -1},
      {0x10000, 2, "alignedDim", -1},
      {0x20000, 1, "radialOrDiamDim", 1},
      {0x40000, 1, "radialOrDiamDim", 0},
      {0x80000, 1, "arcAngularDim", -1, true},
      {0x80000, 2, "twoLineAngularDim", -1, true},
      {0x80000, 3, "threePointAngularDim", -1, true},
  };
  C2dConstrMan* manager = BoundManager();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " with " + std::to_string(row.operands));
    std::vector<int> lines;
    for (int i = 0; i < row.operands; ++i) lines.push_back(i);
    Kvs2dConstraintInfo info = Info(row.type, lines);
    info.param = 2.5;
    gCalls.clear();
    kvsWorkID idNew;
    EXPECT_EQ(manager->createConstraint(info, idNew, false, true), S_OK);
    ASSERT_EQ(gCalls.size(), 1u);
    const StepCall& call = gCalls[0];
    EXPECT_EQ(call.step, row.step);
    EXPECT_EQ(call.kind, row.kind);
    ASSERT_EQ(call.ids.size(), static_cast<std::size_t>(row.operands));
    for (int i = 0; i < row.operands; ++i) {
      EXPECT_EQ(call.ids[i], info.idObject[i]);
      EXPECT_EQ(call.pts[i], info.ptRefOnObj[i]);
      EXPECT_EQ(call.idx[i], info.idxPolylineSegment[i]);
    }
    if (row.type & KVS_2DC_DIMENSIONAL_MASK) {
      ASSERT_TRUE(call.value);
      EXPECT_DOUBLE_EQ(*call.value, row.type == 0x80000 ? 2.5 * 57.29577951308232 : 2.5);
    }
    EXPECT_EQ(call.dimPos.has_value(), row.dimPos);
    if (call.dimPos) {
      EXPECT_EQ(*call.dimPos, info.ptDimPos);
    }
    EXPECT_TRUE(idNew.isNull()) << "the step made no constraint";
  }
  EXPECT_THAT(TransactionSteps(), testing::Each(testing::AnyOf("start", "end")));
}

// Angles go on in degrees; the unset value goes on unchanged.
TEST_F(C2dCreateTest, AngleValues) {
  C2dConstrMan* manager = BoundManager();
  for (const auto& [param, passed] : {std::pair{1.5707963267948966, 90.0}, std::pair{-0.12345, -0.12345}}) {
    Kvs2dConstraintInfo info = Info(0x80000, {0, 1});
    info.param = param;
    gCalls.clear();
    kvsWorkID idNew;
    EXPECT_EQ(manager->createConstraint(info, idNew, false, true), S_OK);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_DOUBLE_EQ(*gCalls[0].value, passed);
  }
}

// Refusals inside the dispatch and failing steps: each answers its code and aborts.
TEST_F(C2dCreateTest, DispatchFailuresAbort) {
  const auto nestedFirst = [&](std::int32_t type, std::vector<int> lines) {
    Kvs2dConstraintInfo info = Info(type, lines);
    info.idObject[0] = Complex({m_refs[0], m_inner[0]});
    return info;
  };
  struct Row {
    const char* name;
    Kvs2dConstraintInfo info;
    HRESULT answer;
    bool throwOther;
    HRESULT hr;
    std::string logged;
  };
  Kvs2dConstraintInfo equalNested = nestedFirst(2048, {0, 1});
  equalNested.idObject[1] = Complex({m_refs[1], m_inner[1]});
  const std::vector<Row> rows = {
      {"equal without a simple operand", equalNested, S_OK, false, E_INVALIDARG,
       "ERROR(80070057) 'THROWERRIF marco, expr:!info.idObject[0].isSimple() && !info.idObject[1].isSimple() '"},
      {"aligned with one nested operand", nestedFirst(0x10000, {}), S_OK, false, E_INVALIDARG,
       "ERROR(80070057) 'THROWERRIF marco, expr:!info.idObject[0].isSimple() '"},
      {"radius of a nested operand", nestedFirst(0x20000, {}), S_OK, false, E_INVALIDARG,
       "ERROR(80070057) 'THROWERRIF marco, expr:!info.idObject[0].isSimple() '"},
      {"diameter of a nested operand", nestedFirst(0x40000, {}), S_OK, false, E_INVALIDARG,
       "ERROR(80070057) 'THROWERRIF marco, expr:!info.idObject[0].isSimple() '"},
      {"arc angle of a nested operand", nestedFirst(0x80000, {}), S_OK, false, E_INVALIDARG,
       "ERROR(80070057) 'THROWERRIF marco, expr:!info.idObject[0].isSimple() '"},
      {"kind 0x1000", Info(0x1000, {0}), S_OK, false, E_INVALIDARG, "ERROR(80070057) 'THROWERR marco'"},
      {"kind 0x2000", Info(0x2000, {0}), S_OK, false, E_INVALIDARG, "ERROR(80070057) 'THROWERR marco'"},
      {"kinds 1 and 2", Info(3, {0, 1}), S_OK, false, E_INVALIDARG, "ERROR(80070057) 'THROWERR marco'"},
      {"a failing step", Info(8, {0}), E_ACCESSDENIED, false, E_ACCESSDENIED,
       "ERROR(80070005) 'ERRTHROW2 marco, expr:_createFixConstraint(id[0], pt[0], idx[0], pConstr) '"},
      {"a step throwing something else", Info(8, {0}), S_OK, true, E_UNEXPECTED, ""},
  };
  C2dConstrMan* manager = BoundManager();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gAnswer = row.answer;
    gThrowOther = row.throwOther;
    const std::size_t lines = MonitorLines().size();
    kvsWorkID idNew = kvs::testing::gate::NewWorkId();
    EXPECT_EQ(manager->createConstraint(row.info, idNew, false, true), row.hr);
    EXPECT_TRUE(idNew.isNull());
    EXPECT_EQ(LinesSince(lines), row.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.logged});
    EXPECT_THAT(TransactionSteps(), ElementsAre("start", "abort"));
    kvs::testing::journal("host.undo").clear();
  }
}

// With the default steps a creation binds, begins, logs the step's failure and aborts.
TEST_F(C2dCreateTest, DefaultStepsAnswerNotImplemented) {
  SetC2dCreationSteps(C2dCreationSteps{});
  C2dConstrMan* manager = NewManager();
  const std::size_t lines = MonitorLines().size();
  kvsWorkID idNew;
  EXPECT_EQ(manager->createConstraint(Info(16, {0, 1}), idNew, false, true), E_NOTIMPL);
  EXPECT_TRUE(manager->isInitialized()) << "the group was made";
  EXPECT_THAT(LinesSince(lines),
              ElementsAre("ERROR(80004001) 'ERRTHROW2 marco, expr:_create2EdgesConstraint(AcGeomConstraint::kParallel, "
                          "id[0], id[1], pt[0], pt[1], idx[0], idx[1], pConstr) '"));
  EXPECT_THAT(TransactionSteps(), ElementsAre("start", "abort"));
  EXPECT_EQ(manager->setVariableValue(AcDbObjectId(), 1.0), E_NOTIMPL);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:_s_util_SetVariableValue(varId, *pVal, _T(\"\")) "));
}

// A step that adds a real horizontal constraint: the new id resolves to it, the transaction commits,
// and the last argument reaches the manager.
TEST_F(C2dCreateTest, RealConstraintIsCommitted) {
  gEffect = [](Man& man, Out& out, AcDbObjectId*) {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, man.groupHostId(), AcDb::kForWrite), Acad::eOk);
    const AcDbObjectId line = gIdsManager.getIdByKvsId(gCalls.back().ids[0].getTargetId());
    AcConstrainedGeometry* node = nullptr;
    const AcDbFullSubentPath path(line, AcDb::kEdgeSubentType, 1);
    EXPECT_EQ(group->addConstrainedGeometry(path, node), Acad::eOk);
    AcArray<AcDbFullSubentPath> paths;
    paths.append(path);
    AcGeomConstraint* made = nullptr;
    EXPECT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kHorizontal, paths, &made), Acad::eOk);
    out = made;
    group->close();
  };
  C2dConstrMan* manager = BoundManager();
  for (const bool evaluate : {false, true}) {
    SCOPED_TRACE(evaluate ? "evaluated" : "not evaluated");
    kvsWorkID idNew;
    EXPECT_EQ(manager->createConstraint(Info(64, {evaluate ? 1 : 0}), idNew, evaluate, !evaluate),
              evaluate ? S_FALSE : S_OK);
    EXPECT_EQ(manager->keepDimension(), !evaluate);
    ASSERT_FALSE(idNew.isNull());
    OpenedObjPtr<AcGeomConstraint> constraint;
    manager->findConstraint(idNew, constraint);
    ASSERT_TRUE(constraint);
    EXPECT_TRUE(AcHorizontalConstraint::cast(constraint.get()));
    EXPECT_EQ(C2dConstrMan::constraintIdFromNode(constraint.get()), idNew);
    EXPECT_THAT(TransactionSteps(), ElementsAre("start", "end"));
    kvs::testing::journal("host.undo").clear();
  }
  EXPECT_EQ(ConstraintCount(manager->groupHostId()), 2);
}

// A dimensional step that makes a variable: the expression is set on it; a refused one fails the
// creation (aborted, no id); an empty one leaves the variable alone.
TEST_F(C2dCreateTest, VariableExpression) {
  AcDbObjectId variableId;
  int made = 0;
  gEffect = [&](Man& man, Out& out, AcDbObjectId* var) {
    // A real constraint too, so that a failure shows the id taken back.
    AcDbAssoc2dConstraintGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, man.groupHostId(), AcDb::kForWrite), Acad::eOk);
    const AcDbFullSubentPath path(gIdsManager.getIdByKvsId(gCalls.back().ids[0].getTargetId()),
                                  AcDb::kEdgeSubentType, 1);
    AcConstrainedGeometry* node = nullptr;
    group->addConstrainedGeometry(path, node);
    AcArray<AcDbFullSubentPath> paths;
    paths.append(path);
    AcGeomConstraint* fixed = nullptr;
    EXPECT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kFix, paths, &fixed), Acad::eOk);
    out = fixed;
    group->close();

    auto* variable = new AcDbAssocVariable;
    AcDbObjectId id;
    ASSERT_EQ(m_db->addAcDbObject(id, variable), Acad::eOk);
    const std::u16string name = u"d" + std::u16string(1, static_cast<char16_t>(u'1' + made++));
    EXPECT_EQ(variable->setName(name.c_str(), false), Acad::eOk);
    variable->close();
    AcDbAssocNetwork* network = nullptr;
    ASSERT_EQ(acdbOpenObject(network, man.networkHostId(), AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(network->addAction(id, true), Acad::eOk);
    network->close();
    *var = id;
    variableId = id;
  };
  const auto expression = [&] {
    AcDbAssocVariable* variable = nullptr;
    EXPECT_EQ(acdbOpenObject(variable, variableId, AcDb::kForRead), Acad::eOk);
    const std::u16string text = variable ? variable->expression() : u"";
    if (variable) variable->close();
    return text;
  };
  C2dConstrMan* manager = BoundManager();
  struct Row {
    const char16_t* expression;
    HRESULT hr;
    const char16_t* stored;
    bool logged;
  };
  const Row rows[] = {
      {u"2 * 3", S_OK, u"2 * 3", false},
      {u"", S_OK, u"", false},
      {u"unknown + 1", E_FAIL, nullptr, true},
  };
  int line = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::testing::text(row.expression));
    Kvs2dConstraintInfo info = Info(0x10000, {line, (line + 1) % 3});
    ++line;
    info.strVarExpr = row.expression;
    const std::size_t lines = MonitorLines().size();
    kvsWorkID idNew = kvs::testing::gate::NewWorkId();
    EXPECT_EQ(manager->createConstraint(info, idNew, false, true), row.hr);
    EXPECT_EQ(idNew.isNull(), FAILED(row.hr)) << "an aborted creation leaves no id";
    if (row.stored) {
      EXPECT_EQ(expression(), row.stored);
    }
    EXPECT_EQ(LinesSince(lines),
              row.logged ? std::vector<std::string>{"ERROR(80004005) 'LOGERRIF marco, expr:(es = pVar->setExpression("
                                                    "(LPCTSTR)info.strVarExpr, _T(\"\"), true, true), es !=eOk) '"}
                         : std::vector<std::string>{});
    EXPECT_THAT(TransactionSteps(), ElementsAre("start", row.hr == S_OK ? "end" : "abort"));
    kvs::testing::journal("host.undo").clear();
  }
}

// Deletion: hidden first, then deleted; unknown ids fail; a group read elsewhere is refused untouched.
TEST_F(C2dCreateTest, DeleteConstraint) {
  gEffect = [](Man& man, Out& out, AcDbObjectId*) {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, man.groupHostId(), AcDb::kForWrite), Acad::eOk);
    const AcDbFullSubentPath path(gIdsManager.getIdByKvsId(gCalls.back().ids[0].getTargetId()),
                                  AcDb::kEdgeSubentType, 1);
    AcConstrainedGeometry* node = nullptr;
    group->addConstrainedGeometry(path, node);
    AcArray<AcDbFullSubentPath> paths;
    paths.append(path);
    AcGeomConstraint* made = nullptr;
    EXPECT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kFix, paths, &made), Acad::eOk);
    out = made;
    group->close();
  };
  C2dConstrMan* manager = BoundManager();
  kvsWorkID idNew;
  ASSERT_EQ(manager->createConstraint(Info(8, {0}), idNew, false, true), S_OK);
  const AcDbObjectId group = manager->groupHostId();
  ASSERT_EQ(ConstraintCount(group), 1);

  EXPECT_EQ(manager->deleteConstraint(kvs::testing::gate::NewWorkId()), E_FAIL);
  kvsWorkID otherGroup;
  kvs::testing::kvtyp::subentIdent().makeSubentID(kvs::testing::gate::NewWorkId(), KVS_SUBENT_CONSTRAINT, 1,
                                                  otherGroup);
  EXPECT_EQ(manager->deleteConstraint(otherGroup), E_FAIL);

  AcDbObject* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, group, AcDb::kForRead), Acad::eOk);
  kvs::testing::journal("kvtyp.site").clear();
  EXPECT_EQ(manager->deleteConstraint(idNew), E_ACCESSDENIED);
  reader->close();
  EXPECT_EQ(ConstraintCount(group), 1);
  EXPECT_TRUE(kvs::testing::journal("kvtyp.site").empty());

  EXPECT_EQ(manager->deleteConstraint(idNew), S_OK);
  EXPECT_EQ(ConstraintCount(group), 0);
  EXPECT_THAT(kvs::testing::journal("kvtyp.site").lines(),
              ElementsAre("SetConstraintVisibility " + GuidText(idNew) + " 0"));
}

// The slots that answer without work, the evaluation, and the block work set.
TEST_F(C2dCreateTest, OtherSlots) {
  C2dConstrMan* manager = NewManager();
  IKvs2dConstraintsManager* api = manager;
  EXPECT_FALSE(api->getBlockWorkSet(nullptr)) << "no document id";
  EXPECT_TRUE(api->getGroupId().isNull());
  for (HRESULT hr : {api->_slot20(), api->_slot21(), api->_slot24(), api->_slot25(), api->_slot26(), api->_slot27()})
    EXPECT_EQ(hr, E_NOTIMPL);
  const std::size_t lines = MonitorLines().size();
  EXPECT_TRUE(api->_slot31().isNull());
  EXPECT_THAT(LinesSince(lines), testing::ElementsAre(testing::HasSubstr("WARNING 'not implemented'")));
  EXPECT_EQ(api->_slot32(), 1);
  kvsWorkIDArray ids, partial;
  ids.Add(kvs::testing::gate::NewWorkId());
  EXPECT_EQ(api->getConstraints(ids, ids, &partial, true), E_NOTIMPL);
  EXPECT_EQ(ids.GetSize(), 0);

  ASSERT_EQ(manager->init(kvsWorkID(), true), S_OK);
  EXPECT_EQ(api->evaluate(true), S_FALSE);
  EXPECT_EQ(api->evaluateDocument(false), S_FALSE);
  EXPECT_EQ(api->getDocumentId(), m_space->getWorkID());
  EXPECT_EQ(api->getGroupId(), WorkId(manager->groupHostId()));
  EXPECT_TRUE(api->getSketchId().isNull());

  KvsHashsetEx<kvsWorkID> set;
  set.Add(kvs::testing::gate::NewWorkId());
  EXPECT_FALSE(api->getBlockWorkSet(&set)) << "no block edit";
  EXPECT_TRUE(set.IsEmpty());
  Erase(m_lines[2]);
  BeginBlockEdit({m_lines[0], m_lines[2]});
  EXPECT_TRUE(api->getBlockWorkSet(&set));
  EndBlockEdit();
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_TRUE(set.Contains(WorkId(m_lines[0])));
}

// The end of life: an empty document group goes, one with a constraint stays, a sketch's group stays;
// a holder alive at that moment is reported.
TEST_F(C2dCreateTest, EndOfLife) {
  const auto groupExists = [](const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
    object->close();
    return true;
  };
  // Empty, document-scoped.
  C2dConstrMan* empty = BoundManager();
  const AcDbObjectId emptyGroup = empty->groupHostId();
  Forget(empty);
  EXPECT_EQ(empty->Release(), 0u);
  EXPECT_FALSE(groupExists(emptyGroup));

  // With a constraint.
  gEffect = [](Man& man, Out& out, AcDbObjectId*) {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, man.groupHostId(), AcDb::kForWrite), Acad::eOk);
    const AcDbFullSubentPath path(gIdsManager.getIdByKvsId(gCalls.back().ids[0].getTargetId()),
                                  AcDb::kEdgeSubentType, 1);
    AcConstrainedGeometry* node = nullptr;
    group->addConstrainedGeometry(path, node);
    AcArray<AcDbFullSubentPath> paths;
    paths.append(path);
    AcGeomConstraint* made = nullptr;
    EXPECT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kFix, paths, &made), Acad::eOk);
    out = made;
    group->close();
  };
  C2dConstrMan* kept = BoundManager();
  kvsWorkID idNew;
  ASSERT_EQ(kept->createConstraint(Info(8, {0}), idNew, false, true), S_OK);
  const AcDbObjectId keptGroup = kept->groupHostId();
  Forget(kept);
  kept->Release();
  EXPECT_TRUE(groupExists(keptGroup));

  // A sketch's empty group, and a holder still alive.
  TestPlanarSketch* sketch = AddSketch();
  C2dConstrMan* sketchManager = NewManager();
  ASSERT_EQ(sketchManager->init(sketch->m_ID, false), S_OK);
  const AcDbObjectId sketchGroup = sketchManager->groupHostId();
  Forget(sketchManager);
  const std::size_t lines = MonitorLines().size();
  {
    OpenedObjPtr<AcDbObject> holder = openObject(m_lines[0]);
    sketchManager->Release();
  }
  EXPECT_THAT(LinesSince(lines), ElementsAre(testing::HasSubstr("WARNING 'failed ~C2dConstrMan'")));
  EXPECT_TRUE(groupExists(sketchGroup));
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// The entry of a virtual member in its class's table (the C++ ABI of this build: 1 + byte offset).
template <class Member>
std::ptrdiff_t Entry(Member member) {
  std::ptrdiff_t word = 0;
  std::memcpy(&word, &member, sizeof word);
  return (word & 1) ? (word - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)) : -1;
}

// The interface's slots follow the platform's order (the destructor takes two entries before AddRef).
TEST(C2dConstrManSlots, InterfaceOrder) {
  using I = IKvs2dConstraintsManager;
  const std::vector<std::pair<std::ptrdiff_t, int>> slots = {
      {Entry(&I::AddRef), 1},
      {Entry(&I::Release), 2},
      {Entry(&I::createConstraint), 3},
      {Entry(&I::deleteConstraint), 4},
      {Entry(&I::getConstraintInfo), 5},
      {Entry(&I::listConstraints), 6},
      {Entry(&I::getConstraints), 7},
      {Entry(&I::getObjectsConstraints), 8},
      {Entry(&I::setConstraintValue), 9},
      {Entry(&I::getConstraintValue), 10},
      {Entry(&I::getConstraintVariableId), 11},
      {Entry(&I::evaluate), 12},
      {Entry(&I::getPlane), 13},
      {Entry(&I::setPlane), 14},
      {Entry(&I::transformBy), 15},
      {Entry(&I::getDocumentId), 16},
      {Entry(&I::getGroupId), 17},
      {Entry(&I::getSketchId), 18},
      {Entry(&I::setConstraintsVisibility), 19},
      {Entry(&I::_slot20), 20},
      {Entry(&I::_slot21), 21},
      {Entry(&I::transferConstraints), 22},
      {Entry(&I::evaluateDocument), 23},
      {Entry(&I::_slot24), 24},
      {Entry(&I::_slot25), 25},
      {Entry(&I::_slot26), 26},
      {Entry(&I::_slot27), 27},
      {Entry(&I::purgeEmptyGroups), 28},
      {Entry(&I::eraseGroup), 29},
      {Entry(&I::getBlockWorkSet), 30},
      {Entry(&I::_slot31), 31},
      {Entry(&I::_slot32), 32},
  };
  for (const auto& [entry, slot] : slots) EXPECT_EQ(entry, slot + 1) << "slot " << slot;
}

}  // namespace KVS_UNITY_ID
}  // namespace
