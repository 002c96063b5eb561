// The 3D server and the curve/surface intersection over the module's start and stop: the server is
// installed by the start-up and the server before it comes back at shutdown; the intersection procedure
// is installed in the geometry library's hook and taken out again.
#include <KvGeL/KvGeHooks.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <gtest/gtest.h>

#include "Graphics/ModelingRows.h"
#include "acad3dSrvImpl/KvAcad3dSrv.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

namespace {
namespace KVS_UNITY_ID {

TEST(Acad3dSrvStartup, TheStartUpInstallsTheServerAndTheHookAndTheShutdownTakesBothBack) {
  kvs::testing::kvtyp::PartIdServer before;
  {
    kvs::testing::gate::AttachedGate gate;
    kvs::testing::gate::ScenarioSetup scenario(gate);
    KvAcad3dSrv* server = KvCurrent3dServer();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(gp3dServer, server);
    EXPECT_EQ(server->previous(), &before);
    EXPECT_EQ(pExternalSurfCurveIntersectionProc, &KvExternalSurfCurveIntersection);
  }
  EXPECT_EQ(KvCurrent3dServer(), nullptr);
  EXPECT_EQ(gp3dServer, &before);
  EXPECT_EQ(pExternalSurfCurveIntersectionProc, nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
