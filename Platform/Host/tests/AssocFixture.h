// A document for the associative framework's tests, with helpers that make networks, groups and
// variables through the host's own calls.
#pragma once

#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDbAssoc.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/Testing/AssocTesting.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

namespace kvs::testing::host {

class AssocTest : public ::testing::Test {
 public:
  void SetUp() override {
    m_document = openDocument();
    ASSERT_NE(m_document, nullptr);
    setDocumentWriteLocks(m_document, 1);
  }
  AcDbDatabase* db() const { return m_document->database(); }
  AcDbTransactionManager* tm() const { return db()->transactionManager(); }
  AcDbObjectId Space() const { return db()->modelSpaceId(); }
  AcDbObjectId Network(const AcDbObjectId& owner = {}) {
    return AcDbAssocNetwork::getInstanceFromObject(owner.isNull() ? Space() : owner, true);
  }

  // A new action added to the network with addAction (owned), closed; its id.
  template <class Action>
  AcDbObjectId AddAction(const AcDbObjectId& network, Action* action) {
    AcDbObjectId id;
    EXPECT_EQ(db()->addAcDbObject(id, action), Acad::eOk);
    AcDbAssocNetwork* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, network, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(opened->addAction(id, true), Acad::eOk);
    opened->close();
    action->close();
    return id;
  }
  AcDbObjectId Group(const AcGePlane& plane = AcGePlane::kXYPlane) {
    return AddAction(Network(), new AcDbAssoc2dConstraintGroup(plane));
  }
  AcDbObjectId Variable(const AcDbObjectId& network, const ACHAR* name, double value, const ACHAR* expression = u"") {
    auto* variable = new AcDbAssocVariable();
    AcDbObjectId id;
    EXPECT_EQ(db()->addAcDbObject(id, variable), Acad::eOk);
    AcDbAssocNetwork* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, network, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(opened->addAction(id, true), Acad::eOk);
    opened->close();
    EXPECT_EQ(variable->setName(name, true), Acad::eOk);
    EXPECT_EQ(variable->setValue(AcDbEvalVariant(value)), Acad::eOk);
    EXPECT_EQ(variable->setExpression(expression, u"", true, true), Acad::eOk);
    variable->close();
    return id;
  }

  AcApDocument* m_document = nullptr;
};

// Opens the object for the scope of the holder; closes it at the end.
template <class T>
class Opened {
 public:
  Opened(const AcDbObjectId& id, AcDb::OpenMode mode) { status = acdbOpenObject(object, id, mode); }
  ~Opened() {
    if (object) object->close();
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  T* operator->() const { return object; }
  T* object = nullptr;
  Acad::ErrorStatus status = Acad::eOk;
};

}  // namespace kvs::testing::host
