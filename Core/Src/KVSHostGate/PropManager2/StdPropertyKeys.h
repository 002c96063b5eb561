// The key ids of the standard property table: each selects the rows of standard properties listed for
// the entities that a standard geometry object of that key stands for.
#pragma once

#include <KvsIds.h>
#include <Windows/Com.h>

// Multiline text and the module's marker.
inline constexpr const IID& kStdPropertyKeyMText = CLSID_KvsMText;
// 3D polylines.
inline constexpr const IID& kStdPropertyKeyPolyline3d = CLSID_KvsPolyline3d;
// 2D polylines.
inline constexpr const IID& kStdPropertyKeyPolyline2d = CLSID_KvsPolyline2d;
// Every other entity: the general properties only.
inline constexpr const IID& kStdPropertyKeyGeneral = IID_IUnknown;

// The other keys of the standard property table, by host class.
inline constexpr const IID& kStdPropertyKeyLine = IID_IKvLine;
inline constexpr const IID& kStdPropertyKeyArc = IID_IKvArc;
inline constexpr const IID& kStdPropertyKeyCircle = IID_IKvCircle;
inline constexpr const IID& kStdPropertyKeyPolyline = IID_IKvPolyline;  // lightweight polylines
inline constexpr const IID& kStdPropertyKeyPoint = IID_IKvPoint;
inline constexpr const IID& kStdPropertyKeyText = IID_IKvText;
inline constexpr const IID& kStdPropertyKeyXline = IID_IKvXLine;
inline constexpr const IID& kStdPropertyKeyRay = IID_IKvRay;
inline constexpr const IID& kStdPropertyKeyEllipse = IID_IKvEllipticArc;
inline constexpr const IID& kStdPropertyKeySpline = IID_IKvSpline;
inline constexpr const IID& kStdPropertyKeyHatch = IID_IKvHatch;
inline constexpr const IID& kStdPropertyKeyBlockReference = CLSID_CKvBlockRefFactory;
inline constexpr const IID& kStdPropertyKeyRasterImage = CLSID_CKvImageRef;
inline constexpr const IID& kStdPropertyKeyAttribute = CLSID_KvsAttribute;
inline constexpr const IID& kStdPropertyKeyViewport = CLSID_KvsViewport;
inline constexpr const IID& kStdPropertyKeyLeader = CLSID_KvsLeader;
inline constexpr const IID& kStdPropertyKeyWipeout = CLSID_KvsWipeout;
inline constexpr const IID& kStdPropertyKeyShape = CLSID_KvsShape;
inline constexpr const IID& kStdPropertyKeyMline = CLSID_KvsMline;
inline constexpr const IID& kStdPropertyKeyRegion = CLSID_KvsRegion;
// The keys with an empty entry: General properties only.
inline constexpr const IID& kStdPropertyKeyPolyFaceMesh = CLSID_KvsPolyFaceMesh;
inline constexpr const IID& kStdPropertyKeyPolygonMesh = CLSID_KvsPolygonMesh;
inline constexpr const IID& kStdPropertyKeySolid = CLSID_KvsSolid;
inline constexpr const IID& kStdPropertyKeySubDMesh = CLSID_KvsSubDMesh;
// The dimension kinds' keys are their class ids (CLSID_KvsRotatedDimension ...).
