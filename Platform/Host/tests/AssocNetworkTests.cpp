// Associative networks, dependencies, variables with their expressions, and their rollback.
#include "AssocFixture.h"

#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AssocTest;
using kvs::testing::host::Opened;
using testing::ElementsAre;

std::vector<AcDbObjectId> ActionsOf(const AcDbObjectId& network) {
  Opened<AcDbAssocNetwork> opened(network, AcDb::kForRead);
  std::vector<AcDbObjectId> ids;
  if (!opened.object) return ids;
  const AcDbObjectIdArray& actions = opened->getActions();
  for (int i = 0; i < actions.length(); ++i) ids.push_back(actions[i]);
  return ids;
}

TEST_F(AssocTest, NetworksOfOwners) {
  const AcDbObjectId space = Space();
  // None and no creation: nothing is made; a null or erased owner gives nothing whatever is asked.
  EXPECT_TRUE(AcDbAssocNetwork::getInstanceFromObject(space, false).isNull());
  EXPECT_TRUE(AcDbAssocNetwork::getInstanceFromDatabase(db(), false).isNull());
  EXPECT_TRUE(AcDbAssocNetwork::getInstanceFromObject(AcDbObjectId(), true).isNull());
  const AcDbObjectId erased = kvs::testing::host::AddClosed(db(), new kvs::testing::host::ValueObject);
  {
    Opened<AcDbObject> opened(erased, AcDb::kForWrite);
    opened->erase();
  }
  EXPECT_TRUE(AcDbAssocNetwork::getInstanceFromObject(erased, true).isNull());

  // Made once, in the owner's database, owned by the owner, listed by the top-level network.
  const AcDbObjectId network = AcDbAssocNetwork::getInstanceFromObject(space, true, true, u"");
  ASSERT_FALSE(network.isNull());
  EXPECT_EQ(network.database(), db());
  EXPECT_EQ(AcDbAssocNetwork::getInstanceFromObject(space, false), network);
  EXPECT_EQ(AcDbAssocNetwork::getInstanceFromObject(space, true, true, nullptr), network);
  const AcDbObjectId top = AcDbAssocNetwork::getInstanceFromDatabase(db(), false);
  ASSERT_FALSE(top.isNull());
  EXPECT_THAT(ActionsOf(top), ElementsAre(network));
  {
    Opened<AcDbAssocNetwork> opened(network, AcDb::kForRead);
    EXPECT_EQ(opened->ownerId(), space);
    EXPECT_EQ(opened->owningNetwork(), top);
  }
  // Another key, another network; without the top level it stays unlisted there.
  const AcDbObjectId other = AcDbAssocNetwork::getInstanceFromObject(space, true, false, u"Other");
  EXPECT_NE(other, network);
  EXPECT_THAT(ActionsOf(top), ElementsAre(network));
}

TEST_F(AssocTest, ActionsInOrderWithTheirNetwork) {
  const AcDbObjectId network = Network();
  const AcDbObjectId first = Group();
  // The maker still holds the new action open for write when it adds it.
  auto* held = new AcDbAssoc2dConstraintGroup();
  AcDbObjectId second;
  ASSERT_EQ(db()->addAcDbObject(second, held), Acad::eOk);
  {
    Opened<AcDbAssocNetwork> opened(network, AcDb::kForWrite);
    EXPECT_EQ(opened->addAction(second, false), Acad::eOk);
    EXPECT_EQ(opened->addAction(second, false), Acad::eAlreadyInDb);
    EXPECT_EQ(opened->addAction(Space(), true), Acad::eNotThatKindOfClass);
  }
  EXPECT_EQ(held->owningNetwork(), network);
  EXPECT_TRUE(held->ownerId().isNull());
  held->close();
  {
    Opened<AcDbAssocNetwork> readOnly(network, AcDb::kForRead);
    EXPECT_EQ(readOnly->addAction(first, true), Acad::eNotOpenForWrite);
  }
  {
    Opened<AcDbAssocAction> action(first, AcDb::kForRead);
    EXPECT_EQ(action->ownerId(), network);
    EXPECT_EQ(action->owningNetwork(), network);
  }
  // An erased action stays listed and answers 80.
  {
    Opened<AcDbObject> opened(first, AcDb::kForWrite);
    opened->erase();
  }
  EXPECT_THAT(ActionsOf(network), ElementsAre(first, second));
  Opened<AcDbObject> erased(first, AcDb::kForRead);
  EXPECT_EQ(erased.status, Acad::eWasErased);
}

TEST_F(AssocTest, DependenciesFollowTheirObjectAsReactors) {
  const AcDbObjectId network = Network();
  const AcDbObjectId variable = Variable(network, u"d1", 5.0);
  auto* dependency = new AcDbAssocValueDependency();
  AcDbObjectId id;
  ASSERT_EQ(db()->addAcDbObject(id, dependency), Acad::eOk);
  EXPECT_TRUE(dependency->isReadDependency());
  EXPECT_TRUE(dependency->isWriteDependency());
  EXPECT_EQ(dependency->attachToObject(AcDbCompoundObjectId(variable)), Acad::eOk);
  dependency->setIsWriteDependency(false);
  dependency->setIsReadDependency(false);
  EXPECT_EQ(dependency->updateDependentOnObject(), Acad::eOk);
  dependency->close();
  {
    Opened<AcDbAssocDependency> read(id, AcDb::kForRead);
    EXPECT_EQ(read->dependentOnObject(), variable);
    EXPECT_FALSE(read->isWriteDependency());
    EXPECT_FALSE(read->isReadDependency());
  }
  {
    Opened<AcDbObject> target(variable, AcDb::kForRead);
    EXPECT_THAT(target->persistentReactorIds(), ElementsAre(id));
  }
  // Erased, the dependency leaves the object's reactors; unerased, it comes back.
  for (const bool erasing : {true, false}) {
    {
      AcDbObject* opened = nullptr;
      ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForWrite, true), Acad::eOk);
      EXPECT_EQ(opened->erase(erasing), Acad::eOk);
      opened->close();
    }
    Opened<AcDbObject> target(variable, AcDb::kForRead);
    EXPECT_EQ(target->hasPersistentReactor(id), !erasing);
  }
}

TEST_F(AssocTest, VariableNames) {
  const AcDbObjectId network = Network();
  Variable(network, u"d1", 1.0);
  const AcDbObjectId d2 = Variable(network, u"d2", 2.0);
  Opened<AcDbAssocVariable> variable(d2, AcDb::kForWrite);
  // The expressions read names of up to 100 characters.
  const std::u16string longest(100, u'd'), tooLong(101, u'd');
  for (const char16_t* bad : {u"", u"1d", u"d 1", u"d-1", u"dé", u"d1", tooLong.c_str()}) {
    SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
    EXPECT_NE(variable->setName(bad, true), Acad::eOk);
  }
  EXPECT_EQ(variable->setName(longest.c_str(), true), Acad::eOk);
  EXPECT_EQ(variable->setName(u"d1", true), Acad::eDuplicateRecordName);
  EXPECT_EQ(variable->setName(u"D1", true), Acad::eOk);  // names are case-sensitive
  EXPECT_EQ(variable->setName(u"_width_2", true), Acad::eOk);
  EXPECT_EQ(std::u16string(variable->name()), u"_width_2");
  // Actions that keep nothing to move answer not implemented.
  EXPECT_EQ(variable->transformActionBy(AcGeMatrix3d()), Acad::eNotImplemented);

  // A variable whose name the network holds already is not added.
  auto* twin = new AcDbAssocVariable();
  AcDbObjectId twinId;
  ASSERT_EQ(db()->addAcDbObject(twinId, twin), Acad::eOk);
  EXPECT_EQ(twin->setName(u"d1", true), Acad::eOk);  // in no network yet
  {
    Opened<AcDbAssocNetwork> opened(network, AcDb::kForWrite);
    EXPECT_EQ(opened->addAction(twinId, true), Acad::eDuplicateRecordName);
  }
  twin->close();
}

TEST_F(AssocTest, VariableExpressions) {
  const AcDbObjectId network = Network();
  Variable(network, u"d1", 4.0);
  Variable(network, u"d2", 6.0);
  const AcDbObjectId d3 = Variable(network, u"d3", 1.0, u"7");
  struct Case {
    const char16_t* text;
    bool accepted;
    const char16_t* message = nullptr;  // what the refusal says, when it matters
  };
  const std::u16string tooLong = u"d1+" + std::u16string(101, u'd');
  // The library's length limit: the longest expression it reads, and one character more.
  std::u16string longest = u"1";
  while (longest.size() < 19999) longest += u"+1";
  const std::u16string overLong = longest + u" ";
  const Case cases[] = {
      {u"12.5", true},  {u"-3", true},      {u"d1*2", true},   {u"(d1+d2)/2", true}, {u"-d1", true},
      {u" 1e-3 ", true}, {u"d9", false},     {u"1+", false},    {u"(", false},        {u"d1=5", false},
      {u"d1>2", false}, {u"2^3", false},     {u"d1?1:2", false}, {u"1,2", false},     {u"sqrt(4)", false},
      {u"_pi", false},  {u"\"a\"", false},   {u"d1 d2", false}, {u"d1&&d2", false},
      // Repeated signs in front of an operand.
      {u"--12.5", true}, {u"- -3", true}, {u"2--3", true}, {u"-(-3)", true}, {u"d1*-+d2", true}, {u"--", false},
      // The library lists a number glued to letters as a name.
      {u"d1+5e*2", false, u"Not a valid number in the expression at position 4: 5e"},
      // Names in the order of their first use: the exponent letter of "5.E-7" is part of the number.
      {u"5.E-7+x+E", false, u"Unknown name in the expression: x"},
      {u"1.E+2+a+E", false, u"Unknown name in the expression: a"},
      {u"5.e-7+x+e", false, u"Unknown name in the expression: x"},
      {tooLong.c_str(), false, u"A name in the expression is longer than 100 characters at position 4"},
      {longest.c_str(), true},
      {overLong.c_str(), false, u"The expression is longer than 19999 characters"},
  };
  Opened<AcDbAssocVariable> variable(d3, AcDb::kForWrite);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    std::u16string message = u"stale";
    const Acad::ErrorStatus status = variable->setExpression(c.text, u"id", false, true, message);
    EXPECT_EQ(status == Acad::eOk, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(message.empty());
      EXPECT_EQ(std::u16string(variable->expression()), c.text);
      EXPECT_EQ(std::u16string(variable->evaluatorId()), u"id");
      ASSERT_EQ(variable->setExpression(u"7", u"", false, true), Acad::eOk);
    } else {
      EXPECT_FALSE(message.empty());
      if (c.message) {
        EXPECT_EQ(message, c.message);
      }
      EXPECT_EQ(std::u16string(variable->expression()), u"7");
      EXPECT_EQ(std::u16string(variable->evaluatorId()), u"");
    }
  }
  // A run of signs counts as its net sign, wherever an operand starts.
  const std::pair<const char16_t*, double> signed_[] = {
      {u"--12.5", 12.5}, {u"- -3", 3.0}, {u"-+d1", -4.0}, {u"2---3", -1.0}, {u"-(--3)", -3.0}, {u"d2/ - -2", 3.0}};
  for (const auto& [text, expected] : signed_) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    ASSERT_EQ(variable->setExpression(text, u"", false, true), Acad::eOk);
    AcDbEvalVariant value;
    ASSERT_EQ(variable->evaluateExpression(value), Acad::eOk);
    EXPECT_EQ(value, AcDbEvalVariant(expected));
  }
  // The empty expression clears it.
  EXPECT_EQ(variable->setExpression(u"", u"", true, true), Acad::eOk);
  EXPECT_EQ(std::u16string(variable->expression()), u"");
}

TEST_F(AssocTest, CyclesAreRefusedWhenChecked) {
  const AcDbObjectId network = Network();
  const AcDbObjectId d1 = Variable(network, u"d1", 1.0);
  Variable(network, u"d2", 2.0, u"d1+1");
  Opened<AcDbAssocVariable> variable(d1, AcDb::kForWrite);
  for (const char16_t* cyclic : {u"d1", u"d2*2"}) {
    std::u16string message;
    EXPECT_EQ(variable->setExpression(cyclic, u"", true, true, message), Acad::eInvalidInput);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(std::u16string(variable->expression()), u"");
  }
  EXPECT_EQ(variable->setExpression(u"d2*2", u"", false, true), Acad::eOk);
}

TEST_F(AssocTest, EvaluationThroughAChainAndItsFailures) {
  const AcDbObjectId network = Network();
  Variable(network, u"d1", 3.0);
  const AcDbObjectId d2 = Variable(network, u"d2", 0.0, u"d1*2");
  const AcDbObjectId d3 = Variable(network, u"d3", 0.0, u"(d2+d1)/2");
  // d2's value is what it holds until someone sets it from its expression.
  {
    Opened<AcDbAssocVariable> variable(d2, AcDb::kForWrite);
    AcDbEvalVariant value;
    ASSERT_EQ(variable->evaluateExpression(value), Acad::eOk);
    EXPECT_EQ(value, AcDbEvalVariant(6.0));
    EXPECT_EQ(variable->setValue(value), Acad::eOk);
  }
  {
    Opened<AcDbAssocVariable> variable(d3, AcDb::kForRead);
    AcDbEvalVariant value;
    ASSERT_EQ(variable->evaluateExpression(value), Acad::eOk);
    EXPECT_EQ(value, AcDbEvalVariant(4.5));
  }
  // A division by zero is a failure.
  Opened<AcDbAssocVariable> variable(d2, AcDb::kForWrite);
  ASSERT_EQ(variable->setExpression(u"d1/(d1-3)", u"", true, true), Acad::eOk);
  AcDbEvalVariant value(1.0);
  std::u16string message;
  EXPECT_EQ(variable->evaluateExpression(value, message), Acad::eInvalidInput);
  EXPECT_FALSE(message.empty());
  // Without an expression the stored value answers, text included.
  ASSERT_EQ(variable->setExpression(u"", u"", true, true), Acad::eOk);
  ASSERT_EQ(variable->setValue(AcDbEvalVariant(u"wide")), Acad::eOk);
  ASSERT_EQ(variable->evaluateExpression(value), Acad::eOk);
  std::u16string text;
  EXPECT_EQ(value.getValue(text), Acad::eOk);
  EXPECT_EQ(text, u"wide");
}

TEST(AssocEvalVariant, NumericTypes) {
  for (const auto type : {AcDbEvalVariant::kInt32, AcDbEvalVariant::kInt16, AcDbEvalVariant::kInt8,
                          AcDbEvalVariant::kInt64}) {
    const AcDbEvalVariant value = AcDbEvalVariant::integer(type, -12);
    EXPECT_EQ(value.getType(), type);
    double number = 0;
    EXPECT_EQ(value.getValue(number), Acad::eOk);
    EXPECT_EQ(number, -12.0);
  }
  for (const int code : {1, 2, 3, 4, 13}) EXPECT_TRUE(AcDbEvalVariant::isNumericType(code)) << code;
  for (const int code : {0, 5, 6, 12}) EXPECT_FALSE(AcDbEvalVariant::isNumericType(code)) << code;
  const AcDbEvalVariant text(u"12");
  EXPECT_FALSE(text.isNumeric());
  double number = 7;
  EXPECT_EQ(text.getValue(number), Acad::eInvalidInput);
  EXPECT_EQ(number, 7);
}

TEST_F(AssocTest, AbortedTransactionsGiveNetworksAndVariablesBack) {
  const AcDbObjectId network = Network();
  const AcDbObjectId variable = Variable(network, u"d1", 1.0, u"2");
  AddAction(network, new AcDbAssoc2dConstraintGroup());
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "abort");
    ASSERT_NE(tm()->startTransaction(), nullptr);
    AcDbObject* object = nullptr;
    ASSERT_EQ(tm()->getObject(object, variable, AcDb::kForWrite), Acad::eOk);
    auto* var = AcDbAssocVariable::cast(object);
    ASSERT_EQ(var->setName(u"d7", true), Acad::eOk);
    ASSERT_EQ(var->setExpression(u"3", u"x", true, true), Acad::eOk);
    ASSERT_EQ(var->setValue(AcDbEvalVariant(9.0)), Acad::eOk);
    ASSERT_EQ(tm()->getObject(object, network, AcDb::kForWrite), Acad::eOk);
    auto* added = new AcDbAssocVariable();
    AcDbObjectId addedId;
    ASSERT_EQ(db()->addAcDbObject(addedId, added), Acad::eOk);
    ASSERT_EQ(tm()->addNewlyCreatedDBRObject(added), Acad::eOk);
    ASSERT_EQ(AcDbAssocNetwork::cast(object)->addAction(addedId, true), Acad::eOk);
    if (commit)
      tm()->endTransaction();
    else
      tm()->abortTransaction();

    Opened<AcDbAssocVariable> after(variable, AcDb::kForRead);
    EXPECT_EQ(std::u16string(after->name()), commit ? u"d7" : u"d1");
    EXPECT_EQ(std::u16string(after->expression()), commit ? u"3" : u"2");
    EXPECT_EQ(std::u16string(after->evaluatorId()), commit ? u"x" : u"");
    EXPECT_EQ(after->value(), AcDbEvalVariant(commit ? 9.0 : 1.0));
    EXPECT_EQ(ActionsOf(network).size(), commit ? 3u : 2u);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
