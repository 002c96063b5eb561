// The 3D server and the curve/surface intersection over the module's start and stop: the server is
// installed by the start-up and the server before it comes back at shutdown; the intersection procedure
// is installed in the geometry library's hook, finds the points of a surface there, and is taken out
// again.
#include <KvGeL/KvGe.h>
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeHooks.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypSurfaces.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <KvsArray.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Graphics/ModelingRows.h"
#include "HalfCylinderSurface.h"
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
    ASSERT_EQ(pExternalSurfCurveIntersectionProc, &KvExternalSurfCurveIntersection);
    // The installed procedure over the half cylinder: a line along -x meets it at x = +r, then x = -r.
    KvsArray<KvGePoint3d> points;
    KvsArray<KvGeVector3d> normals;
    EXPECT_TRUE(pExternalSurfCurveIntersectionProc(KvsEntityGeometry(kvs::testing::gate::HalfCylinder()),
                                                   KvGeLine3d(KvGePoint3d(0, 0.5, 1), KvGeVector3d(-1, 0, 0)),
                                                   points, &normals, KvGeContext::gTol));
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(normals.GetSize(), 2);
    const double r = std::sqrt(0.75);
    EXPECT_LT(points[0].distanceTo(KvGePoint3d(r, 0.5, 1)), 1e-6);
    EXPECT_LT(points[1].distanceTo(KvGePoint3d(-r, 0.5, 1)), 1e-6);
  }
  EXPECT_EQ(KvCurrent3dServer(), nullptr);
  EXPECT_EQ(gp3dServer, &before);
  EXPECT_EQ(pExternalSurfCurveIntersectionProc, nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
