// The 2D constraints manager's creation: the operand checks, the dispatch to each kind's step, the
// transaction around it, a real constraint and a dimensional variable.
#include "C2dCreateFixture.h"

#include <gmock/gmock.h>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::create;
using kvs::testing::TestPlanarSketch;
using testing::ElementsAre;

// Every refused operand set answers E_INVALIDARG with its text before a group is made or a transaction
// begun.
TEST_F(C2dCreateTest, OperandChecks) {
  // The loop runs setting before info, so a row's operands are built in the state it has prepared.
  // A null setting means the row needs none, and a null logged turns the expectations round to an
  // accepted creation.
  struct Row {
    const char* name;
    std::function<Kvs2dConstraintInfo()> info;
    std::function<void()> setting;  // the state the row needs (undone after it)
    const char* logged;             // null: accepted
    bool bound = false;             // a manager bound before (the work set needs its document)
  };
  TestPlanarSketch* sketch = nullptr;
  // An operand path runs from the outside in, first the block reference and then the entity inside
  // it. So nested(0, 0) and nested(0, 1) share a reference but end at different entities, while
  // nested(1, 1) passes through another reference.
  const auto nested = [&](int ref, int inner) { return Complex({m_refs[ref], m_inner[inner]}); };
  const std::vector<Row> rows = {
      {"no first operand", [&] { return Info(16, {}); }, nullptr,
       "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].isNull() '"},
      {"one operand holds the other",
       [&] {
         // The first operand is the whole reference and the second an entity within it, so the
         // first path is the beginning of the second. That counts as one holding the other
         // although the two ids differ.
         Kvs2dConstraintInfo info = Info(16, {});
         info.idObject[0] = Complex({m_refs[0]});
         info.idObject[1] = nested(0, 1);
         return info;
       },
       nullptr, "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].doesOneInvolveSomeOfOther(info.idObject[1]) '"},
      {"the same block reference",
       [&] {
         // Neither path contains the other here, so the involvement check lets the pair through
         // and the refusal comes from the shared reference alone.
         Kvs2dConstraintInfo info = Info(16, {});
         info.idObject[0] = nested(0, 0);
         info.idObject[1] = nested(0, 1);
         return info;
       },
       nullptr, "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].doesReferToTheSameBlock(info.idObject[1]) '"},
      {"the same block reference, horizontal",
       [&] {
         // These are the operands that the previous row sees refused for type 16. Types 64 and 128
         // are exempt from the rule on a shared block reference, and must stay so.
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
         // The rule compares the block references on the paths: 0 and 1 differ, so the pair is
         // accepted.
         Kvs2dConstraintInfo info = Info(16, {});
         info.idObject[0] = nested(0, 0);
         info.idObject[1] = nested(1, 1);
         return info;
       },
       nullptr, nullptr},
      {"third operand holds the first",
       [&] {
         // An identical operand counts as involved in the other. The first two operands are
         // different lines, so only the comparison of the first with the third can refuse this
         // set.
         Kvs2dConstraintInfo info = Info(1024, {0, 1});
         info.idObject[2] = info.idObject[0];
         return info;
       },
       nullptr, "ERROR(80070057) 'RETERRIF marco, expr: info.idObject[0].doesOneInvolveSomeOfOther(info.idObject[2]) '"},
      {"third operand in the same block reference",
       [&] {
         // Operands 0 and 2 go through reference 1 to different entities. Neither holds the other,
         // which leaves the shared reference as the reason for the refusal.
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
         // One operand that is not simple is enough, and its position does not matter. Without a
         // current sketch nested operands are accepted, as the row with two references shows, so
         // this refusal depends on the setting.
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
    // The manager comes first because a row that opens a block edit needs one already bound. The
    // other rows start unbound, which lets them show that a refused call makes no group.
    C2dConstrMan* manager = row.bound ? BoundManager() : NewManager();
    if (row.setting) row.setting();
    const Kvs2dConstraintInfo info = row.info();
    // Counted after all the preparation, so that the comparison below sees only what
    // createConstraint itself logs.
    const std::size_t lines = MonitorLines().size();
    gCalls.clear();
    // Starts as a valid id, so finding it null afterwards proves that the call cleared it, also
    // when it refuses the operands early.
    kvsWorkID idNew = kvs::testing::gate::NewWorkId();
    const HRESULT hr = manager->createConstraint(info, idNew, false, true);
    // The current sketch and the block edit lie outside the manager and would reach into the next
    // row. Both are reset for every row, whether it set them or not, and before any expectation is
    // checked.
    kvs::testing::kvtyp::site3d().setCurrentSketch(nullptr);
    EndBlockEdit();
    EXPECT_TRUE(idNew.isNull());
    if (row.logged) {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_EQ(LinesSince(lines), std::vector<std::string>{row.logged});
      // An unbound manager must still be unbound after a refusal, and one bound beforehand must
      // not lose its group.
      EXPECT_EQ(manager->isInitialized(), row.bound) << "no group made";
      EXPECT_TRUE(TransactionSteps().empty());
      EXPECT_TRUE(gCalls.empty());
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(gCalls.size(), 1u) << "the step is reached";
      EXPECT_THAT(TransactionSteps(), ElementsAre("start", "end"));
    }
    // The journal keeps growing over calls; emptying it here lets each row expect exactly one
    // start and one end.
    kvs::testing::journal("host.undo").clear();
  }
}

// Each kind reaches its step with the operands, points and indices in order.
TEST_F(C2dCreateTest, DispatchReachesEachKindsStep) {
  // The expected kind is an AcGeomConstraint type for the geometric steps that take one and 0 or 1
  // for some dimension steps. Steps called without a kind are listed with -1.
  struct Row {
    std::int32_t type;
    int operands;
    const char* step;
    int kind;
    bool dimPos = false;
  };
  // The type alone does not choose the step, the number of operands set counts too. Type 0x80000
  // goes to the arc step with one operand, to the two line step with two and to the three point
  // step with three.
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
    // Each operand gets its own line, so operands passed on in the wrong order show up in the
    // comparison below.
    for (int i = 0; i < row.operands; ++i) lines.push_back(i);
    Kvs2dConstraintInfo info = Info(row.type, lines);
    info.param = 2.5;
    gCalls.clear();
    kvsWorkID idNew;
    EXPECT_EQ(manager->createConstraint(info, idNew, false, true), S_OK);
    // Stops the test here if no step was recorded, since the next line indexes the list.
    ASSERT_EQ(gCalls.size(), 1u);
    const StepCall& call = gCalls[0];
    EXPECT_EQ(call.step, row.step);
    EXPECT_EQ(call.kind, row.kind);
    // Only the operands the row sets may be passed on, not the empty slots of the info.
    ASSERT_EQ(call.ids.size(), static_cast<std::size_t>(row.operands));
    for (int i = 0; i < row.operands; ++i) {
      EXPECT_EQ(call.ids[i], info.idObject[i]);
      EXPECT_EQ(call.pts[i], info.ptRefOnObj[i]);
      EXPECT_EQ(call.idx[i], info.idxPolylineSegment[i]);
    }
    // Dimension steps also receive param. It goes on as 2.5 except for type 0x80000, where the
    // radians become degrees: 2.5 * 57.29577951308232 is about 143.24.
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
  // The journal is not emptied between the rows, so this covers the whole table: no kind may have
  // ended in an abort.
  EXPECT_THAT(TransactionSteps(), testing::Each(testing::AnyOf("start", "end")));
}

// Angles go on in degrees; the unset value goes on unchanged.
TEST_F(C2dCreateTest, AngleValues) {
  C2dConstrMan* manager = BoundManager();
  // Half of pi becomes 90. The value -0.12345 marks a parameter that is not set and must skip the
  // conversion, which would turn it into about -7.07 and hide the mark from the step.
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
  // Puts a path through reference 0 in place of the first operand. With an empty list of lines it
  // is the only operand.
  const auto nestedFirst = [&](std::int32_t type, std::vector<int> lines) {
    Kvs2dConstraintInfo info = Info(type, lines);
    info.idObject[0] = Complex({m_refs[0], m_inner[0]});
    return info;
  };
  // answer is what the recording step returns and throwOther makes it throw instead. Rows refused
  // by the dispatch keep S_OK and false, so their error cannot come from the step.
  struct Row {
    const char* name;
    Kvs2dConstraintInfo info;
    HRESULT answer;
    bool throwOther;
    HRESULT hr;
    std::string logged;
  };
  // The two operands use different references, otherwise the operand checks would refuse them
  // before the dispatch is reached. The dispatch objects only when both are nested; one simple
  // operand satisfies its condition.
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
    // Both globals are set for every row, so no row inherits the answer or the exception of the
    // one before.
    gAnswer = row.answer;
    gThrowOther = row.throwOther;
    const std::size_t lines = MonitorLines().size();
    kvsWorkID idNew = kvs::testing::gate::NewWorkId();
    EXPECT_EQ(manager->createConstraint(row.info, idNew, false, true), row.hr);
    EXPECT_TRUE(idNew.isNull());
    // An empty text means that no line at all is expected: the foreign exception is turned into
    // E_UNEXPECTED without a log entry.
    EXPECT_EQ(LinesSince(lines), row.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.logged});
    // The dispatch runs inside the transaction, so even a refused kind leaves a start and an
    // abort, whereas the operand checks refuse before any start.
    EXPECT_THAT(TransactionSteps(), ElementsAre("start", "abort"));
    kvs::testing::journal("host.undo").clear();
  }
}

// The default variable step: a variable that does not open fails it.
TEST_F(C2dCreateTest, DefaultVariableStepNeedsTheVariable) {
  // Replaces the fixture's recording steps with the default ones, so that setVariableValue runs
  // its real code.
  SetC2dCreationSteps(C2dCreationSteps{});
  C2dConstrMan* manager = NewManager();
  // The null id opens no variable. The failure is logged twice, first by the helper that misses
  // the variable and then by the step that passes its error on.
  EXPECT_EQ(manager->setVariableValue(AcDbObjectId(), 1.0), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: pAssocVar.isNull() "));
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:_s_util_SetVariableValue(varId, *pVal, _T(\"\")) "));
}

// A step that adds a real horizontal constraint: the new id resolves to it, the transaction commits,
// and the last argument reaches the manager.
TEST_F(C2dCreateTest, RealConstraintIsCommitted) {
  // Runs as part of the recording step, after the call has been added to gCalls. The list is not
  // cleared in this test, so back() is the current call.
  gEffect = [](Man& man, Out& out, AcDbObjectId*) {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    // A failed ASSERT leaves only this lambda, not the test; createConstraint then carries on
    // without a constraint.
    ASSERT_EQ(acdbOpenObject(group, man.groupHostId(), AcDb::kForWrite), Acad::eOk);
    // The operand carries a KVS id, but the group works with host ids, so it is translated before
    // the path is built.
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
  // The last argument is the opposite of evaluate, so keepDimension would show the two flags being
  // swapped. Each pass constrains another line, which gives the two constraints counted at the
  // end.
  for (const bool evaluate : {false, true}) {
    SCOPED_TRACE(evaluate ? "evaluated" : "not evaluated");
    kvsWorkID idNew;
    // S_FALSE is still a success code: the evaluated creation commits and returns an id like the
    // other one.
    EXPECT_EQ(manager->createConstraint(Info(64, {evaluate ? 1 : 0}), idNew, evaluate, !evaluate),
              evaluate ? S_FALSE : S_OK);
    EXPECT_EQ(manager->keepDimension(), !evaluate);
    ASSERT_FALSE(idNew.isNull());
    // The id is resolved to the constraint and then derived from it again, so both directions have
    // to agree.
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
  // Both are captured by reference. variableId names the variable made last, and made counts over
  // all the rows, so the variables are called d1, d2 and d3.
  AcDbObjectId variableId;
  int made = 0;
  gEffect = [&](Man& man, Out& out, AcDbObjectId* var) {
    // A real constraint too, so that a failure shows the id taken back.
    FixFirstOperand(man, out);

    // The database takes ownership when the variable is added, so from then on it is closed and
    // not deleted. It is closed before the network takes it up by its id.
    auto* variable = new AcDbAssocVariable;
    AcDbObjectId id;
    ASSERT_EQ(m_db->addAcDbObject(id, variable), Acad::eOk);
    const std::u16string name = u"d" + std::u16string(1, static_cast<char16_t>(u'1' + made++));
    EXPECT_EQ(variable->setName(name.c_str(), false), Acad::eOk);
    variable->close();
    AcDbAssocNetwork* network = nullptr;
    ASSERT_EQ(acdbOpenObject(network, man.networkHostId(), AcDb::kForWrite), Acad::eOk);
    // The true also makes the network the owner of the variable in the database.
    EXPECT_EQ(network->addAction(id, true), Acad::eOk);
    network->close();
    *var = id;
    variableId = id;
  };
  // Copies the text before the variable is closed. A variable that does not open gives an empty
  // text, but the expectation on the open reports it first.
  const auto expression = [&] {
    AcDbAssocVariable* variable = nullptr;
    EXPECT_EQ(acdbOpenObject(variable, variableId, AcDb::kForRead), Acad::eOk);
    const std::u16string text = variable ? variable->expression() : u"";
    if (variable) variable->close();
    return text;
  };
  C2dConstrMan* manager = BoundManager();
  // stored is null where the creation fails, because the variable is then erased and its
  // expression cannot be read.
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
    // The step makes a real constraint in every row, so an id is there on success, and a null one
    // after the failure shows that it was taken back.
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
    if (FAILED(row.hr)) {
      // The refused creation's constraint and variable are gone again.
      EXPECT_EQ(ConstraintCount(manager->groupHostId()), 2);
      AcDbObject* variable = nullptr;
      // The id stays known after the abort, so the open reports an erased object. Nothing was
      // opened, so there is nothing to close.
      EXPECT_EQ(acdbOpenObject(variable, variableId, AcDb::kForRead), Acad::eWasErased);
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
