// The platform class ids of host classes that more than one table names: the class-id table's rows
// for host MText (and the module's marker), 3D polylines and 2D polylines, which are also the keys of
// their rows in the standard property table.
#pragma once

#include <Windows/Types.h>

inline constexpr CLSID CLSID_KvsMText = {
    0xA3126AF9, 0xF1C7, 0x4DC6, {0x8B, 0x49, 0xE1, 0x06, 0x16, 0x25, 0x1A, 0x8C}};
inline constexpr CLSID CLSID_KvsPolyline3d = {
    0xE3F735B6, 0x2BDA, 0x4EA5, {0xB9, 0xAF, 0x2A, 0x48, 0xBD, 0x66, 0xF9, 0x40}};
inline constexpr CLSID CLSID_KvsPolyline2d = {
    0x3930C846, 0x7826, 0x42C8, {0xBB, 0x55, 0xB8, 0x48, 0x6A, 0xAC, 0x35, 0x75}};
