// Tests of the native gate's slots on host objects: redrawing, the proxy test and class ids.
#include "EntCvt/CEntCvt.h"
#include "IGate/GateFlags.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbProxy.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;

class GateObjectsTest : public NativeGateTest {
 protected:
  template <class T>
  kvsWorkID AddLinked() {
    return gIdsManager.getKvsIdByAcadId(Add<T>(), true);
  }
};

TEST_F(GateObjectsTest, RedrawMarksTheEntityDrawsWhenForcedAndAlwaysRefreshes) {
  CKvsTransactionManager transactions;
  const kvsWorkID id = AddLinked<AcDbLine>();
  const kvsWorkID unknown = NewWorkId();
  struct Case {
    const char* name;
    const kvsWorkID& id;
    bool forced;
    std::vector<std::string> gfx;  // the kinds of the "host.gfx" lines, the refresh last
  } cases[] = {
      {"plain", id, false, {"recordGraphicsModified", "flushGraphics", "updateDisplay"}},
      {"forced drawing", id, true, {"recordGraphicsModified", "draw", "flushGraphics", "updateDisplay"}},
      {"no host object", unknown, true, {"flushGraphics", "updateDisplay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("host.gfx").clear();
    gbForcedDraw = c.forced;
    EXPECT_EQ(m_gate.RedrawObject(c.id), S_OK);
    std::vector<std::string> kinds;
    for (const std::string& line : kvs::testing::journal("host.gfx").lines()) kinds.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(kinds, c.gfx);
  }
}

TEST_F(GateObjectsTest, ProxyTestByClass) {
  const kvsWorkID proxyEntity = AddLinked<AcDbProxyEntity>();
  const kvsWorkID proxyObject = AddLinked<AcDbProxyObject>();
  const kvsWorkID line = AddLinked<AcDbLine>();
  EXPECT_EQ(m_gate.IsProxy(proxyEntity), S_OK);
  EXPECT_EQ(m_gate.IsProxy(proxyObject), S_OK);
  EXPECT_EQ(m_gate.IsProxy(line), S_FALSE);
  EXPECT_TRUE(MonitorLines().empty());

  kvs::testing::host::failOpen(gIdsManager.getIdByKvsId(line), Acad::eWasOpenForWrite);
  EXPECT_EQ(m_gate.IsProxy(line), E_FAIL);
  EXPECT_THAT(MonitorLines(),
              ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pEnt, "
                          "gpIdsManager->getIdByKvsId(id), AcDb::kForRead) '"));
  const auto records = m_monitor.records();
  EXPECT_NE(records.back().file.find("IGate"), std::string::npos);
}

TEST_F(GateObjectsTest, ClassIdOfTheHostObjectUnlessTheOwnerIsAnotherDrawing) {
  const kvsWorkID line = AddLinked<AcDbLine>();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, gIdsManager.getIdByKvsId(line), AcDb::kForRead), Acad::eOk);
  const GUID lineClass = CEntCvt::QueryObjectClassID(object);
  object->close();
  ASSERT_NE(lineClass, GUID_NULL);

  // A top document of the object's drawing, and one of another drawing.
  IKvDocumentPtr own = gKvDocManager.GetOrCreateDocument(m_db, true);
  AcDbDatabase other(true, true);
  IKvDocumentPtr foreign = gKvDocManager.GetOrCreateDocument(&other, true);
  ASSERT_TRUE(own && foreign);
  ASSERT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(own.p), S_OK);
  ASSERT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(foreign.p), S_OK);
  const kvsWorkID ownId = own->getWorkID(), foreignId = foreign->getWorkID();
  const kvsWorkID unknown = NewWorkId();

  EXPECT_EQ(m_gate.QueryObjectClassID(line, nullptr), lineClass);
  EXPECT_EQ(m_gate.QueryObjectClassID(line, &ownId), lineClass);
  EXPECT_EQ(m_gate.QueryObjectClassID(line, &unknown), lineClass) << "an owner that is no document";
  EXPECT_EQ(m_gate.QueryObjectClassID(line, &foreignId), GUID_NULL);
  EXPECT_EQ(m_gate.QueryObjectClassID(unknown, nullptr), GUID_NULL);
  kvs::testing::host::failOpen(gIdsManager.getIdByKvsId(line), Acad::eWasOpenForWrite);
  EXPECT_EQ(m_gate.QueryObjectClassID(line, nullptr), GUID_NULL);
  kvs::testing::kvtyp::objManager().reset();
  own = nullptr;
  foreign = nullptr;
  Forget();
  gIdsManager.PurgeDatabase(&other);
}

}  // namespace KVS_UNITY_ID
}  // namespace
