// The platform class ids of host classes that more than one table names (the class-id table, the
// standard property table, the native gate's class test), each written once. Kept apart from KvsIds.h,
// which nearly every file includes.
#pragma once

#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstdint>

// Rows of the class-id table.
inline constexpr CLSID CLSID_KvsMline = {
    0xF095511F, 0xFB76, 0x4DEC, {0xA5, 0xE6, 0x37, 0x95, 0x71, 0x24, 0xC5, 0x5A}};
inline constexpr CLSID CLSID_KvsAttribute = {
    0xF0E8B9E9, 0xD660, 0x4F0B, {0xBD, 0x1D, 0x90, 0xC0, 0xBA, 0x15, 0x1D, 0x54}};
inline constexpr CLSID CLSID_KvsViewport = {
    0xB787E54C, 0x6CB5, 0x47B5, {0x9C, 0xDD, 0x0F, 0x47, 0x68, 0x9D, 0x9A, 0xE3}};
inline constexpr CLSID CLSID_KvsRegion = {
    0x367557C8, 0xA9E5, 0x4255, {0xB7, 0x1C, 0x57, 0xCD, 0x69, 0x88, 0x34, 0x7A}};
inline constexpr CLSID CLSID_KvsPolyFaceMesh = {
    0x08EB225B, 0xFA46, 0x4FED, {0x8F, 0x7D, 0x42, 0x9B, 0x72, 0x82, 0xA4, 0xAC}};
inline constexpr CLSID CLSID_KvsPolygonMesh = {
    0x8248DF60, 0xB56D, 0x4C29, {0x8C, 0x36, 0x45, 0x3F, 0x68, 0xC2, 0xC1, 0x77}};
inline constexpr CLSID CLSID_KvsShape = {
    0x9C927E8F, 0x5AC2, 0x478D, {0xB3, 0x99, 0xFF, 0x27, 0x4F, 0xE0, 0x1D, 0xE2}};
inline constexpr CLSID CLSID_KvsSolid = {
    0xE02CECA0, 0x2E91, 0x4B7D, {0x9A, 0x69, 0xE3, 0xE9, 0xEB, 0xD0, 0x27, 0xC6}};
inline constexpr CLSID CLSID_KvsSubDMesh = {
    0xDE31BBD8, 0xAE6D, 0x4AAD, {0x91, 0x92, 0x5D, 0x27, 0xD0, 0xDA, 0x4B, 0x1C}};
inline constexpr CLSID CLSID_KvsLeader = {
    0xECD5AAFA, 0xE94F, 0x4B1C, {0x8D, 0x8F, 0xAF, 0x70, 0xE2, 0x58, 0x29, 0x63}};
inline constexpr CLSID CLSID_KvsMLeader = {
    0x0FA40B4D, 0x18ED, 0x4616, {0x80, 0x42, 0x3F, 0xA0, 0x23, 0x59, 0x74, 0xF9}};
inline constexpr CLSID CLSID_KvsTable = {
    0x7E42E1F2, 0x9D0B, 0x4EA9, {0xBE, 0x1C, 0x51, 0xE5, 0xFB, 0xC0, 0x52, 0x70}};

// The class ids of the host dimension kinds, {0000000n-0006-AAAA-AAAA-050B00000000} (the offset kind is
// IID_IKvOffsetDimension).
constexpr GUID KvsDimensionKindId(std::uint32_t number) { return KvsPlatformGuid(number, KVS_GUID_GROUP_0006); }
inline constexpr CLSID CLSID_KvsRotatedDimension = KvsDimensionKindId(1);
inline constexpr CLSID CLSID_KvsRadialDimension = KvsDimensionKindId(2);
inline constexpr CLSID CLSID_KvsHugeRadiusDimension = KvsDimensionKindId(3);
inline constexpr CLSID CLSID_KvsDiametricDimension = KvsDimensionKindId(4);
inline constexpr CLSID CLSID_KvsAngularDimension = KvsDimensionKindId(5);
inline constexpr CLSID CLSID_KvsArcDimension = KvsDimensionKindId(6);
inline constexpr CLSID CLSID_KvsOrdinateDimension = KvsDimensionKindId(7);
inline constexpr CLSID CLSID_KvsAlignedDimension = KvsDimensionKindId(9);
