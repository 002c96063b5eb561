// The kind drawers of the geometry-list renderer: curves, polylines, triangles, meshes, 3D images,
// arrowheads and the entities of referenced blocks, with the two shell routines and the background
// colour that they and the text and hatch drawers share. Each draws into the renderer's draw context
// with the traits the renderer set; a drawer changes a trait only where its comment says so.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <Host/AcBase.h>
#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGi.h>

#include <cstdint>

// The drawing standard a line style or text setting is looked up under (the style manager's standard,
// or 0x8000).
using KVS_STANDARD = std::int32_t;

// ---- Shells and the background colour ----
// Sets the module shell-emitted flag, then emits one shell with exactly these arguments.
void KvShellMarkDrawn(AcGiCommonDraw* draw, Adesk::UInt32 vertexCount, const AcGePoint3d* vertices,
                      Adesk::UInt32 faceListSize, const Adesk::Int32* faceList, const AcGiEdgeData* edgeData,
                      const AcGiFaceData* faceData, const AcGiVertexData* vertexData, const resbuf* extra,
                      bool autoNormals);
// The module shell-emitted flag: set by every KvShellMarkDrawn, cleared by the renderer at each call.
bool KvShellEmitted();
void KvClearShellEmitted();
// One shell whose edges are visible only where one face uses them. False (nothing drawn) on a face list
// that runs past its end or on any exception.
bool KvShellWithBoundaryEdges(const AcGePoint3dArray& vertices, const AcArray<Adesk::Int32>& faceList,
                              AcGiCommonDraw* draw, const AcGiVertexData* vertexData);
// The host's layout background colour (layout true) or model-space background colour.
void KvGetBackgroundColor(AcCmEntityColor& colour, bool layout);

// ---- Triangles and curves ----
// One three-vertex shell, filled when asked; the fill type found is restored.
void KvDrawTriangle(const kvsTriangle& triangle, AcGiCommonDraw* draw, bool filled);
void KvDrawCircArc(const KvGeCircArc3d& arc, AcGiCommonDraw* draw);
void KvDrawEllipticalArc(const KvGeEllipArc3d& arc, AcGiCommonDraw* draw);
void KvDrawSpline(const KvGeNurbCurve3d& curve, AcGiCommonDraw* draw);
// By curve type (a composite and the platform polyline piece by piece); a null curve is logged and
// draws nothing.
void KvDrawCurve(const KvGeCurve3d* curve, AcGiCommonDraw* draw);

// ---- Polylines ----
// Thin polylines by segment, wide ones as shapes; with markers each segment takes the next value of the
// counter, and the marker is 0 at the end.
void KvDrawPolyline(const kvsPline3d& polyline, AcGiCommonDraw* draw, DWORD& markerCounter, bool markers);
// One filled shell over the polyline's sample points.
void KvDrawFilledContour(const kvsPline3d& polyline, AcGiCommonDraw* draw);

// ---- Meshes and images ----
void KvDrawMesh(const kvsMesh& mesh, AcGiCommonDraw* draw, AcDbDatabase* database);
void KvDraw3dImage(const KvsEntityGeometry& item, AcGiCommonDraw* draw, AcDbDatabase* database, AcDbEntity* entity,
                   bool markers);

// ---- Arrowheads ----
// False (nothing drawn) for a kind outside the drawn ones.
bool KvDrawArrow(const kvsArrow& arrow, AcGiCommonDraw* draw, AcDbDatabase* database, KVS_STANDARD standard);

// ---- Block entities ----
// The entity of a referenced block drawn into the same draw, taking the referencing entity's by-block
// colour, lineweight and linetype.
void KvDrawBlockEntity(AcGiCommonDraw* draw, AcDbEntity* blockEntity, AcDbEntity* referencingEntity,
                       AcDbDatabase* database);

// Frees the drawers' module-wide buffers and cached settings (the module's detach).
void KvReleaseDrawerState();
