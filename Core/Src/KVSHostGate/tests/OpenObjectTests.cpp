// Tests of opening and closing host objects on the direct route: held objects, open conflicts, erased
// objects and the entity form.
#include "GateHostFixture.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

using OpenObjectTest = GateHostTest;

// Pins down how OpenObject and CloseObject treat objects that the host may already have open. A
// CHeldOpenObject registers its pointer in gHeldObjects for its own lifetime; OpenObject hands
// that pointer out when its open mode suffices, and CloseObject then leaves it open. Other opens
// go to the host, directly or, with gbUseTransactionForOpen set, in a transaction that must be
// gone after the close. A conflict answers E_FAIL with a null pointer and a monitor message, which
// Traced looks for as a part of any line.
bool Traced(const kvs::testing::core::MonitorWindow& monitor, const std::u16string& text) {
  for (const std::u16string& line : monitor.texts())
    if (line.find(text) != std::u16string::npos) return true;
  return false;
}

TEST_F(OpenObjectTest, HeldObjectIsReusedAndLeftOpen) {
  const AcDbObjectId id = Add();
  AcDbObject* hostOpen = nullptr;
  ASSERT_EQ(acdbOpenObject(hostOpen, id, AcDb::kForRead), Acad::eOk);
  {
    CHeldOpenObject held(hostOpen);
    AcDbObject* object = nullptr;
    ASSERT_EQ(OpenObject(object, id, AcDb::kForRead), S_OK);
    EXPECT_EQ(object, hostOpen) << "the pointer the callback holds";
    CloseObject(object);
    EXPECT_TRUE(hostOpen->isReadEnabled()) << "the holder closes it, not CloseObject";

    AcDbObject* forWrite = nullptr;
    // A pointer held for read can't serve a write request, so the host is asked and refuses while
    // the read open lasts.
    EXPECT_EQ(OpenObject(forWrite, id, AcDb::kForWrite), E_FAIL) << "held only for read: a plain open, 82";
    EXPECT_EQ(forWrite, nullptr);
    EXPECT_TRUE(Traced(m_monitor, u"Попытка открыть уже открытый объект."));
  }
  EXPECT_FALSE(gHeldObjects.Contains(id)) << "the guard is gone";
  // The guard only registers the pointer. The test opened the object itself and must close it, and
  // eOk shows that CloseObject had not done so already.
  EXPECT_EQ(hostOpen->close(), Acad::eOk);
}

TEST_F(OpenObjectTest, NestedGuardsKeepTheFirstObject) {
  const AcDbObjectId id = Add();
  AcDbObject* first = nullptr;
  AcDbObject* second = nullptr;
  ASSERT_EQ(acdbOpenObject(first, id, AcDb::kForRead), Acad::eOk);
  // The host allows several read opens of one object, and each needs its own close at the end of
  // the test.
  ASSERT_EQ(acdbOpenObject(second, id, AcDb::kForRead), Acad::eOk);
  {
    CHeldOpenObject outer(first);
    {
      // A second pointer to the same object stands for a second registration of the id.
      CHeldOpenObject inner(second);
      AcDbObject* found = nullptr;
      EXPECT_TRUE(gHeldObjects.Lookup(id, found));
      // The inner guard adds to the count of the id but does not replace the registered pointer.
      EXPECT_EQ(found, first);
    }
    EXPECT_TRUE(gHeldObjects.Contains(id)) << "registered until both guards are gone";
  }
  EXPECT_FALSE(gHeldObjects.Contains(id));
  // The pointer and its count must go together; a count left behind would upset the next guard on
  // this id.
  EXPECT_FALSE(gHeldCounts.Contains(id));
  first->close();
  second->close();
}

TEST_F(OpenObjectTest, WriteOpenUsesAWriteEnabledHeldObject) {
  const AcDbObjectId id = Add();
  AcDbObject* hostOpen = nullptr;
  ASSERT_EQ(acdbOpenObject(hostOpen, id, AcDb::kForWrite), Acad::eOk);
  {
    CHeldOpenObject held(hostOpen);
    AcDbObject* object = nullptr;
    EXPECT_EQ(OpenObject(object, id, AcDb::kForWrite), S_OK);
    EXPECT_EQ(object, hostOpen);
    AcDbObject* notify = nullptr;
    // Write access covers a notify open too, so the held pointer serves both modes.
    EXPECT_EQ(OpenObject(notify, id, AcDb::kForNotify), S_OK);
    EXPECT_EQ(notify, hostOpen) << "the held pointer, no second host open";
    CloseObject(notify);
    EXPECT_TRUE(hostOpen->isWriteEnabled()) << "the holder's write open is left alone";
  }
  EXPECT_EQ(hostOpen->close(), Acad::eOk);
  AcDbObject* again = nullptr;
  // A write open succeeds only when no other open remains, which makes it a probe for a forgotten
  // close.
  ASSERT_EQ(OpenObject(again, id, AcDb::kForWrite), S_OK) << "nothing is left open";
  CloseObject(again);
}

TEST_F(OpenObjectTest, ErasedObjectsOpenOnlyWhenAsked) {
  const AcDbObjectId id = Add();
  Erase(id);
  struct Case {
    const char* name;
    bool transaction;
  } cases[] = {{"direct", false}, {"transaction", true}};
  // Lives through both rounds so that its transaction count can be read after each close.
  CKvsTransactionManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gbUseTransactionForOpen = c.transaction;
    AcDbObject* object = nullptr;
    EXPECT_EQ(OpenObject(object, id, AcDb::kForRead, false), E_FAIL);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(OpenObject(object, id, AcDb::kForRead, true), S_OK) << "openErased reaches the host";
    EXPECT_TRUE(object->isErased());
    CloseObject(object);
    // On the transaction route this shows that CloseObject ended what OpenObject started; on the
    // direct route the count has no reason to move.
    EXPECT_EQ(manager.GetTransactionCount(), 0);
  }
}

TEST_F(OpenObjectTest, EntityFormRefusesOtherObjects) {
  const AcDbObjectId plain = Add<AcDbObject>();
  const AcDbObjectId entityId = Add();
  CKvsTransactionManager manager;
  for (bool transaction : {false, true}) {
    SCOPED_TRACE(transaction ? "transaction" : "direct");
    gbUseTransactionForOpen = transaction;
    AcDbEntity* entity = nullptr;
    // The object itself opens, but it is no entity. The entity form must therefore undo the open
    // before it fails, or the transaction count below would stay above zero.
    EXPECT_EQ(OpenObject(entity, plain, AcDb::kForRead), E_FAIL);
    EXPECT_EQ(entity, nullptr);
    EXPECT_EQ(manager.GetTransactionCount(), 0) << "the refused object is given back";
    ASSERT_EQ(OpenObject(entity, entityId, AcDb::kForRead), S_OK);
    EXPECT_NE(entity, nullptr);
    CloseObject(entity);
  }
  // The last round left the transaction route switched on, and the held object check below is
  // meant for the direct one.
  gbUseTransactionForOpen = false;
  AcDbObject* hostOpen = nullptr;
  ASSERT_EQ(acdbOpenObject(hostOpen, plain, AcDb::kForRead), Acad::eOk);
  {
    CHeldOpenObject held(hostOpen);
    AcDbEntity* entity = nullptr;
    // The wrong class gives E_INVALIDARG for a held object but E_FAIL for one opened here, so
    // callers can't test for a single code.
    EXPECT_EQ(OpenObject(entity, plain, AcDb::kForRead), E_INVALIDARG) << "a held object that is no entity";
  }
  hostOpen->close();
}

TEST_F(OpenObjectTest, FailedOpensAnswerEFail) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(OpenObject(object, AcDbObjectId(), AcDb::kForRead), E_FAIL) << "null id";
  const AcDbObjectId id = Add();
  AcDbObject* writer = nullptr;
  ASSERT_EQ(acdbOpenObject(writer, id, AcDb::kForWrite), Acad::eOk);
  // No guard registers this writer, so OpenObject can't reuse its pointer as it does for a held
  // object, and the host refuses a reader beside a writer.
  EXPECT_EQ(OpenObject(object, id, AcDb::kForRead), E_FAIL) << "open for write elsewhere (83)";
  EXPECT_TRUE(Traced(m_monitor, u"Попытка открыть уже открытый объект."));
  writer->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
