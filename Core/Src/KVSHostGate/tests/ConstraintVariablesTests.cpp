// Variables of dimensional constraints: naming from a dimension and the network, the new variable and
// what a failed one leaves, the value and dimension dependencies, setting and reading values, and the
// variable behind a constraint.
#include "C2dConstrManFixture.h"

#include "Constraints2d/ConstraintHelpers.h"
#include "Constraints2d/ConstraintVariables.h"

#include <Host/AcDbDimensions.h>
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::C2dConstrManTest;
using testing::HasSubstr;
// Marks a value as not given: a new variable then starts at 1.0, and a measurement is read from
// the dimension instead.
constexpr double kUnset = Kvs2dConstraintInfo::kParamUnset;

// Gives each test a manager whose network and constraint group are ready, with helpers that reach
// the same objects through the host directly. Results are thus checked on the stored variables and
// not through the functions under test.
class ConstraintVariablesTest : public C2dConstrManTest {
 protected:
  void SetUp() override {
    C2dConstrManTest::SetUp();
    m_manager = NewManager();
    // The helpers open the network and the group by the manager's host ids, so a failed init has
    // to stop the test here.
    ASSERT_EQ(m_manager->init(kvsWorkID(), true), S_OK);
  }

  // A variable of the manager's network with the name and expression (none: the value 1).
  AcDbObjectId AddVariable(const char16_t* name, const char16_t* expression = u"") {
    auto* variable = new AcDbAssocVariable;
    AcDbObjectId id;
    // Adding to the database leaves the variable open, so it can still be named and given its
    // value below, until the close at the end.
    EXPECT_EQ(m_db->addAcDbObject(id, variable), Acad::eOk);
    AcDbAssocNetwork* network = nullptr;
    EXPECT_EQ(acdbOpenObject(network, m_manager->networkHostId(), AcDb::kForWrite), Acad::eOk);
    // The variable joins the network before it gets its name and expression, because an expression
    // such as "d1 * 6" is resolved against the other variables there.
    EXPECT_EQ(network->addAction(id, true), Acad::eOk);
    network->close();
    EXPECT_EQ(variable->setName(name, false), Acad::eOk);
    variable->setValue(AcDbEvalVariant(1.0));
    // With an empty expression nothing is evaluated and the 1.0 set above stays.
    if (expression[0]) {
      EXPECT_EQ(variable->setExpression(expression, u"", true, true), Acad::eOk);
    }
    variable->close();
    return id;
  }
  // An aligned dimension in model space between (0,0) and (length,0); a constraint one with the text.
  AcDbObjectId AddDimension(double length, const char16_t* constraintText = nullptr) {
    auto* dim = new AcDbAlignedDimension;
    dim->setXLine1Point(AcGePoint3d(0, 0, 0));
    dim->setXLine2Point(AcGePoint3d(length, 0, 0));
    dim->setDimLinePoint(AcGePoint3d(0, -1, 0));
    // Only a constraint dimension carries the text. A plain one has to be measured, and the two
    // points above lie length apart, so it measures exactly length.
    if (constraintText) {
      dim->setConstraintDynamic(true);
      dim->setDimensionText(constraintText);
    }
    return Append(dim);
  }
  // The names of the network's variables that are not erased.
  std::vector<std::string> LiveVariables() const {
    std::vector<std::string> names;
    AcDbAssocNetwork* network = nullptr;
    if (acdbOpenObject(network, m_manager->networkHostId(), AcDb::kForRead) != Acad::eOk) return names;
    const AcDbObjectIdArray actions = network->getActions();
    network->close();
    for (int i = 0; i < actions.length(); ++i) {
      AcDbAssocVariable* variable = nullptr;
      // Erased variables and actions of another class do not open as a variable and are passed
      // over. The names keep the network's order, which the callers compare against.
      if (acdbOpenObject(variable, actions[i], AcDb::kForRead) != Acad::eOk) continue;
      names.push_back(kvs::standin::ToUtf8(variable->name()));
      variable->close();
    }
    return names;
  }
  static double Value(const AcDbObjectId& id, std::string* expression = nullptr) {
    AcDbAssocVariable* variable = nullptr;
    if (acdbOpenObject(variable, id, AcDb::kForRead) != Acad::eOk) return -1;
    // The result stays -1 both when the variable does not open and when its value is no number; no
    // test expects -1, so either case fails the comparison.
    double value = -1;
    variable->value().getValue(value);
    if (expression) *expression = kvs::standin::ToUtf8(variable->expression());
    variable->close();
    return value;
  }
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> OpenGroup() {
    // Opened for write because the callers add dependencies and constraints; the group stays open
    // as long as the returned holder lives.
    OpenedObjPtr<AcDbAssoc2dConstraintGroup> group =
        AcDbAssoc2dConstraintGroup::cast(openObject(m_manager->groupHostId(), AcDb::kForWrite));
    return group;
  }

  C2dConstrMan* m_manager = nullptr;
};

// The next name of each kind over the network's variables; the expression of a dimension without a
// constraint text is its value as the dimension writes it.
TEST_F(ConstraintVariablesTest, NamesFromTheNetwork) {
  struct Row {
    const char* name;
    std::vector<const char16_t*> existing;
    int type;
    const char* expected;
  };
  // The next name is the highest usable number plus one: d1 and d7 give d8. 2147483647 has no
  // successor in an int, so beside d3 it is skipped and d4 follows. Under the prefix "d" the name
  // dia2 leaves "ia2", which counts as 0 and gives d1, while for type 9 the prefix is "dia", so d4
  // does not count and dia3 follows.
  const Row rows[] = {
      {"the first distance", {}, 1, "d1"},
      {"beside d1 and d7", {u"d1", u"d7"}, 1, "d8"},
      // Numbers with no successor that can be written are passed over.
      {"beside the largest int", {u"d3", u"d2147483647"}, 1, "d4"},
      {"beside a number past it", {u"d99999999999"}, 1, "d1"},
      {"the two largest ints taken: the smallest free number",
       {u"d1", u"d2147483646", u"d2147483647"},
       1,
       "d2"},
      {"dia2 read as d with the rest 0", {u"dia2"}, 2, "d1"},
      {"the next diameter", {u"dia2", u"d4"}, 9, "dia3"},
      {"radius", {u"rad1"}, 8, "rad2"},
      {"angle sector 0", {}, 4, "ang1"},
      {"angle sector 3", {u"ang1"}, 7, "ang2"},
      {"an unsupported type", {}, 10, "error1"},
  };
  // One dimension of length 10 serves all rows; since 12.5 is passed in as the measurement, a 10
  // in the expression would mean the given value was ignored.
  const AcDbObjectId dim = AddDimension(10);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<AcDbObjectId> made;
    for (const char16_t* name : row.existing) made.push_back(AddVariable(name));
    const std::size_t lines = MonitorLines().size();
    KvsStringW name, expression;
    double measurement = 12.5;
    EXPECT_EQ(_s_util_getNameAndExpressionFromDimension(m_manager->networkHostId(), dim, row.type, name, expression,
                                                        measurement),
              S_OK);
    EXPECT_EQ(kvs::standin::ToUtf8(name.GetString()), row.expected);
    EXPECT_EQ(kvs::standin::ToUtf8(expression.GetString()), "12.5");
    EXPECT_EQ(measurement, 12.5);
    // An unsupported type still returns S_OK with a name, error1, and shows itself only by the
    // first log line. The comparison works both ways, so a supported type must not log it.
    const bool unsupported = row.type == 10;
    EXPECT_EQ(!LinesSince(lines).empty() &&
                  LinesSince(lines).front().find("Unsupported dimensional constraint type") != std::string::npos,
              unsupported);
    // Each row counts on the network holding only its own variables, so these go before the next
    // one.
    for (const AcDbObjectId& id : made) Erase(id);
  }
}

// A constraint text gives name and expression; without one the measurement is read and written.
TEST_F(ConstraintVariablesTest, NameAndExpressionFromTheDimension) {
  KvsStringW name, expression;
  double measurement = kUnset;
  // The text "d5=12" is split at the equals sign, yet the measurement comes from the geometry: 7
  // and not 12.
  ASSERT_EQ(_s_util_getNameAndExpressionFromDimension(m_manager->networkHostId(), AddDimension(7, u"d5=12"), 1, name,
                                                      expression, measurement),
            S_OK);
  EXPECT_EQ(kvs::standin::ToUtf8(name.GetString()), "d5");
  EXPECT_EQ(kvs::standin::ToUtf8(expression.GetString()), "12");
  EXPECT_DOUBLE_EQ(measurement, 7.0);

  // The call above filled the measurement with 7.0; without this reset that would count as a given
  // value and the dimension would not be read.
  measurement = kUnset;
  ASSERT_EQ(_s_util_getNameAndExpressionFromDimension(m_manager->networkHostId(), AddDimension(7.25), 1, name,
                                                      expression, measurement),
            S_OK);
  // The d5 above was only a dimension's text and never a variable of the network, so numbering
  // still starts at d1.
  EXPECT_EQ(kvs::standin::ToUtf8(name.GetString()), "d1");
  EXPECT_DOUBLE_EQ(measurement, 7.25);
  EXPECT_EQ(kvs::standin::ToUtf8(expression.GetString()), kvs::standin::ToUtf8(dimValueText(AcDbObjectId(), 7.25).GetString()));

  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(_s_util_getNameAndExpressionFromDimension(m_manager->networkHostId(), AddLine(), 1, name, expression,
                                                      measurement),
            E_FAIL);
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("expr: pDim.isNull() ")));
}

// New variables: the unset value gives 1.0 until an expression is evaluated; a taken name or a refused
// expression fails and leaves no variable behind.
TEST_F(ConstraintVariablesTest, NewVariable) {
  const OpenedObjPtr<AcDbAssoc2dConstraintGroup> none;
  AcDbObjectId id;
  ASSERT_EQ(m_manager->_addNewVariableToAssocNetwork(none, kUnset, u"d1", u"", id), S_OK);
  EXPECT_EQ(Value(id), 1.0);
  // d1 holds 1.0, so evaluating the expression gives 6.0 in place of the starting value.
  ASSERT_EQ(m_manager->_addNewVariableToAssocNetwork(none, kUnset, u"d2", u"d1 * 6", id), S_OK);
  std::string expression;
  EXPECT_EQ(Value(id, &expression), 6.0);
  EXPECT_EQ(expression, "d1 * 6");
  ASSERT_EQ(m_manager->_addNewVariableToAssocNetwork(none, 4.0, u"d3", u"", id), S_OK);
  EXPECT_EQ(Value(id), 4.0);

  struct Row {
    const char* name;
    const char16_t* varName;
    const char16_t* expression;
    std::string logged;
  };
  // The rows fail at different stages: the first when the name is set, the second only once d9 has
  // its name and the expression is evaluated.
  const Row rows[] = {
      {"a taken name", u"d1", u"5", "(es = pAssocVar->setName(strName, true), es != eOk)"},
      {"a refused expression", u"d9", u"unknown + 1", "pAssocVar->setExpression"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t lines = MonitorLines().size();
    EXPECT_EQ(m_manager->_addNewVariableToAssocNetwork(none, 2.0, row.varName, row.expression, id), E_FAIL);
    // The id still held d3's from the last success, so a null here shows that the failing call
    // cleared it.
    EXPECT_TRUE(id.isNull());
    EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr(row.logged)));
    EXPECT_EQ(LiveVariables(), (std::vector<std::string>{"d1", "d2", "d3"}));
  }
}

// The value dependency is attached to the variable and reads only; the dimension dependency reads
// nothing and joins the clean-up list, or the dimension goes when no dimensions are kept.
TEST_F(ConstraintVariablesTest, Dependencies) {
  AcDbObjectId var;
  ASSERT_EQ(m_manager->_addNewVariableToAssocNetwork(nullptr, 3.0, u"d1", u"", var), S_OK);
  AcDbObjectId valueDep;
  ASSERT_EQ(_s_util_addValueDependency(OpenGroup(), var, valueDep), S_OK);
  AcDbAssocValueDependency* dependency = nullptr;
  ASSERT_EQ(acdbOpenObject(dependency, valueDep, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(dependency->dependentOnObject(), var);
  EXPECT_FALSE(dependency->isWriteDependency());
  EXPECT_TRUE(dependency->isReadDependency());
  dependency->close();

  // The dimension dependency runs inside a creation, where the manager knows whether to keep dimensions.
  static std::function<void(C2dConstrMan&)> step;
  // The step's lambda captures nothing and reaches the test's code through the static function
  // above, which is replaced on each pass of the loop.
  C2dCreationSteps steps{};
  steps.alignedDim = [](C2dConstrMan& man, double, const kvsComplexWorkID&, const kvsComplexWorkID&,
                        const KvGePoint3d&, const KvGePoint3d&, int, int, AcDbObjectId&,
                        OpenedObjPtr<AcGeomConstraint>&) -> HRESULT {
    step(man);
    return S_OK;
  };
  SetC2dCreationSteps(steps);
  Kvs2dConstraintInfo info;
  info.type = KVS_2DC_ALIGNED_DISTANCE;
  info.idObject[0] = Complex({AddLine()});
  info.idObject[1] = Complex({AddLine()});
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    const AcDbObjectId other = AddLine();
    AcDbObjectId dim = AddDimension(5);
    // The call nulls dim when dimensions are not kept, so this copy is needed to ask the host
    // afterwards what became of the object.
    const AcDbObjectId dimAsMade = dim;
    AcDbObjectIdArray cleanup;
    // The second, unrelated id shows that only the dimension's entry is taken out: the list grows
    // from two to three when it is kept and shrinks to one when it is not.
    cleanup.append(dim);
    cleanup.append(other);
    AcDbObjectId dimDep;
    // The lambda refers to locals of this pass, which is sound because createConstraint runs it
    // before returning.
    step = [&](C2dConstrMan& man) { EXPECT_EQ(man._util_processDimDependency(cleanup, dim, dimDep), S_OK); };
    kvsWorkID idNew;
    ASSERT_EQ(m_manager->createConstraint(info, idNew, false, keep), S_OK);
    AcDbObject* object = nullptr;
    if (keep) {
      ASSERT_FALSE(dimDep.isNull());
      ASSERT_EQ(cleanup.length(), 3);
      EXPECT_EQ(cleanup[2], dimDep);
      AcDbAssocDependency* dimDependency = nullptr;
      ASSERT_EQ(acdbOpenObject(dimDependency, dimDep, AcDb::kForRead), Acad::eOk);
      EXPECT_EQ(dimDependency->dependentOnObject(), dim);
      EXPECT_FALSE(dimDependency->isReadDependency());
      dimDependency->close();
      ASSERT_EQ(acdbOpenObject(object, dim, AcDb::kForRead), Acad::eOk);
      object->close();
    } else {
      EXPECT_TRUE(dimDep.isNull());
      EXPECT_TRUE(dim.isNull());
      ASSERT_EQ(cleanup.length(), 1);
      EXPECT_EQ(cleanup[0], other);
      EXPECT_EQ(acdbOpenObject(object, dimAsMade, AcDb::kForRead), Acad::eWasErased);
    }
  }
  // The static outlives the test and would otherwise keep references to loop locals that are gone.
  step = nullptr;
}

// Setting a value with an expression evaluates it; without one the value becomes the expression; a
// refused expression changes nothing. The manager's own setting goes through the same step.
TEST_F(ConstraintVariablesTest, SetAndGetValues) {
  AcDbObjectId d1, d2;
  ASSERT_EQ(m_manager->_addNewVariableToAssocNetwork(nullptr, 2.0, u"d1", u"", d1), S_OK);
  ASSERT_EQ(m_manager->_addNewVariableToAssocNetwork(nullptr, 1.0, u"d2", u"", d2), S_OK);
  std::string expression;

  // The expression wins over the value passed with it: d1 is 2, so d2 becomes 8 and not 0.
  EXPECT_EQ(_s_util_SetVariableValue(d2, AcDbEvalVariant(0.0), u"d1 * 4"), S_OK);
  EXPECT_EQ(Value(d2, &expression), 8.0);
  EXPECT_EQ(expression, "d1 * 4");

  EXPECT_EQ(_s_util_SetVariableValue(d2, AcDbEvalVariant(2.5), nullptr), S_OK);
  EXPECT_EQ(Value(d2, &expression), 2.5);
  // The number is written with six decimals when it becomes the expression, unlike the trimmed
  // text of a dimension value.
  EXPECT_EQ(expression, "2.500000");

  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(_s_util_SetVariableValue(d2, AcDbEvalVariant(0.0), u"nothing + 1"), E_FAIL);
  EXPECT_FALSE(LinesSince(lines).empty());
  // Neither the 0.0 nor the refused text was stored; value and expression are those of the
  // previous call.
  EXPECT_EQ(Value(d2, &expression), 2.5);
  EXPECT_EQ(expression, "2.500000");

  EXPECT_EQ(m_manager->setVariableValue(d1, 7.0), S_OK);
  EXPECT_EQ(Value(d1, &expression), 7.0);
  EXPECT_EQ(expression, "7.000000");

  KvsStringW name, text;
  AcDbEvalVariant value;
  ASSERT_EQ(_s_util_getVariableValue(d2, name, value, text), S_OK);
  double number = 0;
  value.getValue(number);
  EXPECT_EQ(kvs::standin::ToUtf8(name.GetString()), "d2");
  // Still 2.5 although d1 is now 7: setting a plain value replaced "d1 * 4", so d2 no longer
  // follows d1.
  EXPECT_EQ(number, 2.5);
  EXPECT_EQ(_s_util_getVariableValue(AddLine(), name, value, text), E_FAIL);
}

// The variable of a constraint: through the value dependency of a distance constraint; none for a
// geometric constraint or an unknown id.
TEST_F(ConstraintVariablesTest, VariableOfAConstraint) {
  // The line is as long as the variable's value, 4, so the distance constraint agrees with the
  // geometry from the start.
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)));
  AcDbObjectId var, valueDep;
  ASSERT_EQ(m_manager->_addNewVariableToAssocNetwork(nullptr, 4.0, u"d1", u"", var), S_OK);
  kvsWorkID distanceId, fixId;
  {
    // The block limits how long the group is open for write; it is released before the manager
    // looks the constraints up below.
    OpenedObjPtr<AcDbAssoc2dConstraintGroup> group = OpenGroup();
    ASSERT_TRUE(group);
    ASSERT_EQ(_s_util_addValueDependency(group, var, valueDep), S_OK);
    AcConstrainedGeometry* ends[2] = {};
    for (int i = 0; i < 2; ++i) {
      const Acad::ErrorStatus es =
          group->addConstrainedGeometry(AcDbFullSubentPath(line, AcDb::kVertexSubentType, i + 1), ends[i]);
      // Both answers are accepted, because ends[i] is used for the constraint either way.
      ASSERT_TRUE(es == Acad::eOk || es == Acad::eAlreadyInGroup) << es;
    }
    AcDistanceConstraint* distance = nullptr;
    // The value dependency is the link the lookup follows: from the constraint to the dependency
    // and on to d1. The null id stands where no dimension is attached.
    ASSERT_EQ(group->addDistanceConstraint(ends[0], ends[1], AcDistanceConstraint::kNotDirected, valueDep,
                                           AcDbObjectId(), nullptr, nullptr, &distance),
              Acad::eOk);
    // The ids are taken while the group is open, as the constraint pointers are its nodes and are
    // not used after the block.
    distanceId = C2dConstrMan::constraintIdFromNode(distance);
    AcArray<AcDbFullSubentPath> paths;
    paths.append(AcDbFullSubentPath(line, AcDb::kVertexSubentType, 1));
    AcGeomConstraint* fix = nullptr;
    ASSERT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kFix, paths, &fix), Acad::eOk);
    fixId = C2dConstrMan::constraintIdFromNode(fix);
  }
  EXPECT_EQ(m_manager->_s_util_getDimConstraintVariableId(distanceId), var);
  const std::size_t lines = MonitorLines().size();
  EXPECT_TRUE(m_manager->_s_util_getDimConstraintVariableId(fixId).isNull());
  EXPECT_TRUE(m_manager->_s_util_getDimConstraintVariableId(kvs::testing::gate::NewWorkId()).isNull());
  const std::vector<std::string> logged = LinesSince(lines);
  // The two null answers have different reasons: the fix constraint is found but is not an
  // explicit one, while the new id finds no constraint.
  EXPECT_THAT(logged, testing::Contains(HasSubstr("!pGC->isKindOf(AcExplicitConstraint::desc())")));
  EXPECT_THAT(logged, testing::Contains(HasSubstr("pGC.isNull()")));
}

}  // namespace KVS_UNITY_ID
}  // namespace
