// Dimension dependencies: the dependency and body made for a dimension and their fault point; the
// erase-dimension setting, directly and through a deleted constraint; the constraint text rule.
#include "AssocFixture.h"

#include <Host/AcDbDimensions.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;
using kvs::testing::host::AssocTest;
using kvs::testing::host::Opened;

// Fixture for the dependency and body that tie a dimension to a constraint. Its tests change a
// setting and a fault list that belong to no single object, so they are put back after each test.
class AssocDimDependency : public AssocTest {
 public:
  // Without this, a test that stops early would leave the setting cleared or a fault armed for the
  // tests that follow.
  void TearDown() override {
    AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(true);
    kvs::testing::faults().clear();
  }
  // An aligned dimension with a second point at (4, 0, 0), handed to the database and closed.
  AcDbObjectId Dimension() {
    auto* dim = new AcDbAlignedDimension;
    dim->setXLine2Point(AcGePoint3d(4, 0, 0));
    return AppendClosed(*db(), dim);
  }
  // Asks by opening for read. A successful open is closed again at once, or a later open for write
  // would conflict with it. Other failures, such as a null id, count as not erased.
  static bool Erased(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead);
    if (status == Acad::eOk) object->close();
    return status == Acad::eWasErased;
  }
};

// The dependency is attached to the dimension (one of its reactors) and owns a body naming both; the
// fault point and a non-dimension leave nothing.
TEST_F(AssocDimDependency, MadeForADimension) {
  const AcDbObjectId dim = Dimension();
  AcDbObjectId dependency, body;
  ASSERT_EQ(AcDbAssocDimDependencyBody::createAndPostToDatabase(dim, dependency, body), Acad::eOk);
  {
    // The scope closes the readers before the next calls work on the same dimension.
    Opened<AcDbAssocDependency> opened(dependency, AcDb::kForRead);
    ASSERT_EQ(opened.status, Acad::eOk);
    EXPECT_EQ(opened->dependentOnObject(), dim);
    Opened<AcDbAssocDimDependencyBody> ownBody(body, AcDb::kForRead);
    ASSERT_EQ(ownBody.status, Acad::eOk);
    EXPECT_EQ(ownBody->dependencyId(), dependency);
    EXPECT_EQ(ownBody->dimensionId(), dim);
    Opened<AcDbObject> target(dim, AcDb::kForRead);
    // The whole list is compared, so a second reactor, such as the body, would fail here.
    EXPECT_EQ(target->persistentReactorIds(), std::vector<AcDbObjectId>{dependency});
  }
  // Armed for this dimension's name, after one successful creation, so the failing call meets a
  // dimension that already has a dependency.
  kvs::testing::faults().failAlways("host.assoc.createAndPostToDatabase", Acad::eOutOfMemory,
                                    kvs::testing::host::idName(dim));
  EXPECT_EQ(AcDbAssocDimDependencyBody::createAndPostToDatabase(dim, dependency, body), Acad::eOutOfMemory);
  // Both ids still held the objects of the successful call, so null here shows that a failing call
  // resets its outputs.
  EXPECT_TRUE(dependency.isNull() && body.isNull());
  kvs::testing::faults().clear();
  const AcDbObjectId line = AppendClosed(*db(), new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0)));
  // A line is an entity but not a dimension; it is refused by class, while a null id has its own
  // status.
  EXPECT_EQ(AcDbAssocDimDependencyBody::createAndPostToDatabase(line, dependency, body), Acad::eNotThatKindOfClass);
  EXPECT_EQ(AcDbAssocDimDependencyBody::createAndPostToDatabase(AcDbObjectId(), dependency, body),
            Acad::eNullObjectId);
  Opened<AcDbObject> target(dim, AcDb::kForRead);
  EXPECT_EQ(target->persistentReactorIds().size(), 1u) << "the failures attached nothing";
}

// Erasing the dependency erases its body, and its dimension while the setting holds (the default);
// deleteConstraint erases the constraint's dimension dependency that way.
TEST_F(AssocDimDependency, ErasingTheDependencyErasesTheDimension) {
  EXPECT_TRUE(AcDbAssocDimDependencyBodyBase::getEraseDimensionIfDependencyIsErased());
  // The body goes in both passes; the dimension goes just when the setting is on.
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase ? "set" : "cleared");
    AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(erase);
    const AcDbObjectId dim = Dimension();
    AcDbObjectId dependency, body;
    ASSERT_EQ(AcDbAssocDimDependencyBody::createAndPostToDatabase(dim, dependency, body), Acad::eOk);
    {
      // The scope closes the dependency before Erased tries to open the objects.
      Opened<AcDbObject> opened(dependency, AcDb::kForWrite);
      EXPECT_EQ(opened->erase(), Acad::eOk);
    }
    EXPECT_TRUE(Erased(body));
    EXPECT_EQ(Erased(dim), erase);
  }

  // The last pass of the loop left the setting cleared, and the chain below needs it on.
  AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(true);
  const AcDbObjectId group = Group();
  const AcDbObjectId circle =
      AppendClosed(*db(), new AcDbCircle(AcGePoint3d(), AcGeVector3d::kZAxis, 2));
  const AcDbObjectId dim = Dimension();
  AcDbObjectId dependency, body;
  ASSERT_EQ(AcDbAssocDimDependencyBody::createAndPostToDatabase(dim, dependency, body), Acad::eOk);
  Opened<AcDbAssoc2dConstraintGroup> opened(group, AcDb::kForWrite);
  AcConstrainedGeometry* node = nullptr;
  ASSERT_EQ(opened->getConstrainedGeometry(AcDbFullSubentPath(circle, AcDb::kEdgeSubentType, 1), node, true),
            Acad::eOk);
  AcRadiusDiameterConstraint* radius = nullptr;
  // The value dependency is a null id, which is accepted; the dimension dependency is the one
  // under test.
  ASSERT_EQ(opened->addRadiusDiameterConstraint(node, AcRadiusDiameterConstraint::kCircleRadius, AcDbObjectId(),
                                                dependency, &radius),
            Acad::eOk);
  // A chain: deleting the constraint erases the dependency, and that erases the dimension as in
  // the loop above.
  ASSERT_EQ(opened->deleteConstraint(radius), Acad::eOk);
  EXPECT_TRUE(Erased(dependency));
  EXPECT_TRUE(Erased(dim));
}

// The constraint text rule: "name=expression", an expression alone, "<>" for the measurement.
TEST_F(AssocDimDependency, NameAndExpressionFromText) {
  // One text with the measurement to use for "<>" and the status, name and expression expected
  // from it.
  struct Row {
    const char16_t* text;
    double measurement;
    Acad::ErrorStatus status;
    const char16_t* name;
    const char16_t* expression;
  };
  // Spaces around the name and the expression are trimmed, but those within the expression stay:
  // "d2=<> * 2" with measurement 4 gives "4 * 2". Refused are a name that starts with a digit, a
  // second equals sign, an empty expression and an unfinished one.
  const Row rows[] = {
      {u"d5=12", 0, Acad::eOk, u"d5", u"12"},
      {u" d5 = 12 ", 0, Acad::eOk, u"d5", u"12"},
      {u"12", 0, Acad::eOk, u"", u"12"},
      {u"<>", 2.5, Acad::eOk, u"", u"2.5"},
      {u"d2=<> * 2", 4, Acad::eOk, u"d2", u"4 * 2"},
      {u"5d=12", 0, Acad::eInvalidInput, u"", u""},
      {u"d1=2=3", 0, Acad::eInvalidInput, u"", u""},
      {u"d1=", 0, Acad::eInvalidInput, u"", u""},
      {u"d1=12 +", 0, Acad::eInvalidInput, u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)));
    // Preset to "x" so that the refused rows prove both outputs are emptied and not just left
    // alone.
    std::u16string name = u"x", expression = u"x";
    EXPECT_EQ(AcDbAssocDimDependencyBodyBase::getNameAndExpressionFromEntityText(row.text, true, row.measurement, false,
                                                                                 name, expression),
              row.status);
    EXPECT_EQ(name, row.name);
    EXPECT_EQ(expression, row.expression);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
