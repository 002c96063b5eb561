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
