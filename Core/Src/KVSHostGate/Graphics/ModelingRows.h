// What the module's start and stop reach of the host's 3D modeling and plotting: the body constructor's
// factory, the plot lock with the document plotter's factory, the 3D server and the curve/surface
// intersection that the platform's geometry library calls. Wiring rows until those components supply
// their bodies.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <KvGeL/KvGeHooks.h>
#include <KvsArray.h>
#include <Windows/Types.h>

class IKvObject;

// The plotter's class id {3A1B6A23-8D11-4E44-B96A-55D03E44E8BB}.
inline constexpr CLSID CLSID_KvDocPlotterFactory = {
    0x3A1B6A23, 0x8D11, 0x4E44, {0xB9, 0x6A, 0x55, 0xD0, 0x3E, 0x44, 0xE8, 0xBB}};

// {0000002B-0018-...}: the 3D body constructor (default: KvBodyConstructorFactory,
// acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h).
extern WiringRow<HRESULT(IKvObject** object)> CreateBodyConstructor;
// The document plotter (default: KvPlotHelperFactory, Plotter/KvPlotHelper.h).
extern WiringRow<HRESULT(IKvObject** object)> CreateDocPlotter;

// Makes the plot lock and registers the plotter's factory; the default does both.
extern WiringRow<void()> CreatePlotLock;
// Deletes the plot lock and unregisters the plotter's factory; the default does both.
extern WiringRow<void()> DeletePlotLock;
// True while the plot lock exists (the default lock).
bool PlotLockExists();
// Enters the plot lock (re-entrant for its thread) and answers true; false, touching nothing, while the
// lock does not exist. A true answer is matched by one LeavePlotLock.
bool EnterPlotLock();
void LeavePlotLock();
// How many times the current thread holds the plot lock (for checks).
int PlotLockDepth();

// Creates the one 3D server (it installs itself in gp3dServer) and deletes it (the previous gp3dServer
// comes back). The defaults: KvCreate3dServer and KvDelete3dServer (acad3dSrvImpl/KvAcad3dSrv.h).
extern WiringRow<void()> Create3dServer;
extern WiringRow<void()> Delete3dServer;

// The curve/surface intersection; the default: KvSurfCurveIntersection (acad3dSrvImpl/KvSurfCurveIntersection.h).
extern WiringRow<bool(const KvsEntityGeometry& surface, const KvGeCurve3d& curve, KvsArray<KvGePoint3d>& points,
                      KvsArray<KvGeVector3d>* normals, const KvGeTol& tol)>
    SurfCurveIntersection;
// The procedure the platform start-up installs in pExternalSurfCurveIntersectionProc: the row's body.
bool KvExternalSurfCurveIntersection(const KvsEntityGeometry& surface, const KvGeCurve3d& curve,
                                     KvsArray<KvGePoint3d>& points, KvsArray<KvGeVector3d>* normals,
                                     const KvGeTol& tol);
