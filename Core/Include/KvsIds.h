// The platform's class and interface ids.
//
// Implementation notes: ids of the scheme are {NNNNNNNN-GGGG-AAAA-AAAA-050B00000000}, a number within a
// group (KvsPlatformGuid). Each is an inline constexpr object, so a smart pointer typed on an id's
// address is one type everywhere; ids are still compared by their 16 bytes, never by address. Where one
// GUID names both an interface and the class id of a factory, both names are given.
#pragma once

#include <KvsPlatform.h>
#include <Windows/Types.h>

#include <cstdint>

// ---- Groups of the scheme ---------------------------------------------------------------------------
inline constexpr std::uint16_t KVS_GUID_GROUP_OBJECT_MODEL = 0x0001;
inline constexpr std::uint16_t KVS_GUID_GROUP_0002 = 0x0002;
inline constexpr std::uint16_t KVS_GUID_GROUP_0003 = 0x0003;
inline constexpr std::uint16_t KVS_GUID_GROUP_0004 = 0x0004;
inline constexpr std::uint16_t KVS_GUID_GROUP_0006 = 0x0006;
inline constexpr std::uint16_t KVS_GUID_GROUP_0007 = 0x0007;
inline constexpr std::uint16_t KVS_GUID_GROUP_000B = 0x000B;
inline constexpr std::uint16_t KVS_GUID_GROUP_0013 = 0x0013;
inline constexpr std::uint16_t KVS_GUID_GROUP_0016 = 0x0016;
inline constexpr std::uint16_t KVS_GUID_GROUP_3D_MODELING = 0x0018;
inline constexpr std::uint16_t KVS_GUID_GROUP_0019 = 0x0019;
inline constexpr std::uint16_t KVS_GUID_GROUP_0024 = 0x0024;
inline constexpr std::uint16_t KVS_GUID_GROUP_1000 = 0x1000;
inline constexpr std::uint16_t KVS_GUID_GROUP_3D_BODIES = 0x3D3D;
inline constexpr std::uint16_t KVS_GUID_GROUP_7007 = 0x7007;
inline constexpr std::uint16_t KVS_GUID_GROUP_FOREIGN_ENTITIES = 0xFEFE;

// True when the id has the scheme's fixed fields (Data3 and Data4), whatever its number and group.
constexpr bool KvsIsPlatformGuid(const GUID& id) {
  const GUID pattern = KvsPlatformGuid(0, 0);
  if (id.Data3 != pattern.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (id.Data4[i] != pattern.Data4[i]) return false;
  return true;
}

// ---- Ids of the scheme -------------------------------------------------------------------------------
// IID_IKvObject ({00000001-0001-...}) is declared with KvsPlatformGuid in KvsPlatform.h.
inline constexpr IID IID_IKvDbObject = KvsPlatformGuid(0x00000002, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr CLSID CLSID_CKvDbObjectFactory = IID_IKvDbObject;
inline constexpr IID IID_IKvDbEntity = KvsPlatformGuid(0x00000003, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr CLSID CLSID_CKvDbEntityFactory = IID_IKvDbEntity;
inline constexpr IID IID_IKvEntity = KvsPlatformGuid(0x00000005, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvCdEntity = KvsPlatformGuid(0x00000006, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvDocument = KvsPlatformGuid(0x00000009, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvDocumentsManager = KvsPlatformGuid(0x0000000A, KVS_GUID_GROUP_OBJECT_MODEL);
// The extra geometry of a new entity: its class and the interface through which it fills its list.
inline constexpr IID IID_IKvExtraGeometry = KvsPlatformGuid(0x0000000B, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr CLSID CLSID_KvExtraGeometry = IID_IKvExtraGeometry;
inline constexpr IID IID_IKvsStream = KvsPlatformGuid(0x0000000C, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvsNativeView = KvsPlatformGuid(0x0000000D, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_KvsNoHostObject = KvsPlatformGuid(0x00000010, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr CLSID CLSID_KvDbDimensionFactory = KvsPlatformGuid(0x00000011, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvGeometry = KvsPlatformGuid(0x00000014, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvBlockRef = KvsPlatformGuid(0x00000015, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr CLSID CLSID_CKvBlockRefFactory = IID_IKvBlockRef;
inline constexpr IID IID_IKvCtrDriver = KvsPlatformGuid(0x00000020, KVS_GUID_GROUP_OBJECT_MODEL);
// The image reference's interface, and its class id (which also gives the interface's part).
inline constexpr IID IID_IKvImageRef = KvsPlatformGuid(0x00000004, KVS_GUID_GROUP_1000);
inline constexpr CLSID CLSID_CKvImageRef = KvsPlatformGuid(0x00000025, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr CLSID CLSID_CKvImageRefFactory = CLSID_CKvImageRef;
inline constexpr IID IID_IKvParameterRedefinition = KvsPlatformGuid(0x00000036, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvPropertySource = KvsPlatformGuid(0x00000037, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvAutoFree = KvsPlatformGuid(0x00000038, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvLowLevelGate = KvsPlatformGuid(0x00000044, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr CLSID CLSID_KvLowLevelGateFactory = IID_IKvLowLevelGate;
inline constexpr IID IID_IKvPropertyCarrier = KvsPlatformGuid(0x00000048, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvReferenceItem = KvsPlatformGuid(0x00000027, KVS_GUID_GROUP_0004);
inline constexpr IID IID_IKvObjNode = KvsPlatformGuid(0x00000004, KVS_GUID_GROUP_0024);
inline constexpr IID IID_IKv3dBody = KvsPlatformGuid(0x00000004, KVS_GUID_GROUP_3D_BODIES);
inline constexpr IID IID_IKv3dDocHistory = KvsPlatformGuid(0x00000008, KVS_GUID_GROUP_3D_BODIES);
inline constexpr IID IID_IKv3dFEVIDInfo = KvsPlatformGuid(0x0000001A, KVS_GUID_GROUP_3D_BODIES);
inline constexpr IID IID_IKv3dFEVGeomCache = KvsPlatformGuid(0x00000019, KVS_GUID_GROUP_3D_BODIES);
inline constexpr IID IID_IKv3dBodyConstructor = KvsPlatformGuid(0x00000016, KVS_GUID_GROUP_3D_MODELING);
// The gate's body constructor class, made by the factory the gate registers with the object manager.
inline constexpr CLSID CLSID_KvBodyConstructorFactory = KvsPlatformGuid(0x0000002B, KVS_GUID_GROUP_3D_MODELING);
// The platform's body holder: the class the object manager makes and the interface through which its
// object carries a body.
inline constexpr CLSID CLSID_KvBodyHolder = KvsPlatformGuid(0x0000002B, KVS_GUID_GROUP_3D_BODIES);
inline constexpr IID IID_IKv3dBodyHolder = KvsPlatformGuid(0x00000005, KVS_GUID_GROUP_3D_BODIES);
inline constexpr IID IID_IKvDb3dConstraint = KvsPlatformGuid(0x0000000C, KVS_GUID_GROUP_0003);
inline constexpr CLSID CLSID_CKvDbConstraintFactory = IID_IKvDb3dConstraint;
inline constexpr IID IID_IKvConstructionLine = KvsPlatformGuid(0x00000001, KVS_GUID_GROUP_000B);
inline constexpr CLSID CLSID_CKvConstructionLineFactory = IID_IKvConstructionLine;
inline constexpr IID IID_IKvAlienEntity = KvsPlatformGuid(0x00000001, KVS_GUID_GROUP_FOREIGN_ENTITIES);
inline constexpr CLSID CLSID_CKvUnknownEntityFactory = IID_IKvAlienEntity;
// A 3D image (KvTyp/Kv3dImage.h): its interface and the class id of its objects.
inline constexpr IID IID_Kv3dImage = KvsPlatformGuid(0x00080002, KVS_GUID_GROUP_0002);
inline constexpr CLSID CLSID_Kv3dImage = IID_Kv3dImage;
// The text-format object (KvTyp/KvTypFormattedText.h): its interface and the class id the object
// manager makes it from.
inline constexpr IID IID_IKvFormattedText = KvsPlatformGuid(0x00000001, KVS_GUID_GROUP_0007);
inline constexpr CLSID CLSID_KvFormattedText = IID_IKvFormattedText;
// A platform database entity answers this id with its whole object (the custom entity keeps it).
inline constexpr IID IID_KvsPlatformObjectPrototype = KvsPlatformGuid(0x00000001, KVS_GUID_GROUP_7007);

// ---- Ids outside the scheme --------------------------------------------------------------------------
inline constexpr IID IID_IKvAlienEntity2 = {
    0xE0CD6EC5, 0x733D, 0x4712, {0xBD, 0x9B, 0xBF, 0x00, 0x33, 0x94, 0x76, 0x36}};
inline constexpr IID IID_IKvBlockRef2 = {
    0xCCECF0C6, 0x0E7B, 0x48C1, {0x95, 0xCC, 0x45, 0x84, 0x83, 0x88, 0xB0, 0x40}};
inline constexpr CLSID CLSID_CKvDbObject = {
    0x2AA298AF, 0x1AB9, 0x41B2, {0x96, 0x47, 0xFE, 0xC3, 0x26, 0x18, 0x89, 0x7F}};
inline constexpr IID IID_IKvDocument2 = {
    0x7BB843AF, 0xA4A4, 0x4E5F, {0x97, 0x21, 0xB2, 0x09, 0x66, 0x4F, 0x9F, 0x39}};
inline constexpr IID IID_IKvDimStyle = {
    0x5376E492, 0xCA0F, 0x45C8, {0x84, 0x93, 0xD1, 0xE6, 0xDB, 0x76, 0xEA, 0xCE}};
inline constexpr IID IID_IKvLayer = {
    0xE3E8D0B7, 0x88A3, 0x4AD0, {0x98, 0x6C, 0xC4, 0x16, 0xD8, 0x50, 0xEB, 0xE0}};
inline constexpr IID IID_IKvGeomObject = {
    0xEB98CA4F, 0x8D76, 0x4D9C, {0xB7, 0x92, 0xC7, 0xA5, 0x89, 0xD9, 0x3E, 0xC5}};
inline constexpr IID IID_IKvTextStyle = {
    0x30136A80, 0x81DD, 0x43C2, {0x8C, 0xF2, 0x48, 0xED, 0xE7, 0xD3, 0x63, 0xF5}};
inline constexpr IID IID_IKvPolyline = {
    0x3B5F4969, 0xF4B5, 0x4DDD, {0xA4, 0x5B, 0x58, 0x3D, 0x7C, 0xC6, 0xAB, 0x6D}};
inline constexpr IID IID_IKvLine = {
    0x1B450530, 0x75C5, 0x4C54, {0xBB, 0x69, 0xC2, 0x44, 0x74, 0x6D, 0xDA, 0x70}};
inline constexpr IID IID_IKvArc = {
    0x7EF301D4, 0xFF0E, 0x445F, {0xB4, 0xC4, 0x41, 0xFD, 0x26, 0xAB, 0xBA, 0x72}};
inline constexpr IID IID_IKvCircle = {
    0x98C0470A, 0x2CCB, 0x49CE, {0x8D, 0x14, 0x89, 0xA7, 0xB2, 0x75, 0x77, 0xB7}};
inline constexpr IID IID_IKvText = {
    0xAF762C19, 0x98EB, 0x4347, {0xB0, 0x38, 0xFC, 0xEC, 0x3D, 0xEB, 0xFE, 0x00}};
inline constexpr IID IID_IKvAlbums = {
    0x001C0429, 0x26D1, 0x47DA, {0x95, 0x29, 0x2C, 0x9F, 0x0D, 0xC9, 0xB8, 0xD9}};

// ---- Standard geometry: the typed views of a geometry item and the standard geometry object ----------
inline constexpr IID IID_IKvHatch = KvsPlatformGuid(0x00000002, KVS_GUID_GROUP_FOREIGN_ENTITIES);
inline constexpr IID IID_IKvEllipticArc = KvsPlatformGuid(0x00000003, KVS_GUID_GROUP_FOREIGN_ENTITIES);
// The kind id of an entity drawn as curves (the curve-like kinds of a standard geometry object).
inline constexpr IID IID_KvsCurveLikeEntity = KvsPlatformGuid(0x00000004, KVS_GUID_GROUP_FOREIGN_ENTITIES);
inline constexpr IID IID_IKvSpline = KvsPlatformGuid(0x00000005, KVS_GUID_GROUP_FOREIGN_ENTITIES);
inline constexpr IID IID_IKvPoint = {
    0xAA2BC701, 0x3E1A, 0x4DA8, {0xB5, 0xFF, 0xA4, 0xAC, 0x6E, 0x04, 0xE2, 0xC3}};
inline constexpr IID IID_IKvXLine = {
    0x9AAA9904, 0x4C4D, 0x4381, {0x9D, 0x81, 0xD8, 0x9B, 0x91, 0x90, 0xF2, 0x71}};
inline constexpr IID IID_IKvRay = {
    0x6307E289, 0x2CFE, 0x481A, {0x8B, 0x91, 0xCF, 0xAE, 0x97, 0xAC, 0x2E, 0x54}};
inline constexpr IID IID_IKvCurve = {
    0xB0839725, 0x30AA, 0x4B02, {0x91, 0xC5, 0xE4, 0x1E, 0x56, 0x3C, 0x48, 0xDC}};
// The class id of the standard geometry object; a pointer typed by it is the object itself.
inline constexpr CLSID CLSID_CBaseStdGeometry = {
    0x92BF8CF4, 0xD8EB, 0x4F87, {0x84, 0x6B, 0xCB, 0x14, 0x04, 0x80, 0xF5, 0x5B}};
// The class id a standard geometry object over a wipeout (a hatch item of hatch kind 2) gives.
inline constexpr CLSID CLSID_KvsWipeout = {
    0xF1333420, 0x904E, 0x4A2F, {0xBD, 0x73, 0x22, 0xFF, 0x2A, 0x15, 0x85, 0x9A}};
// An entity that 3D constraints may attach to.
inline constexpr IID IID_IKv3dConstraintCompatible = KvsPlatformGuid(0x00000028, KVS_GUID_GROUP_3D_BODIES);

// ---- Platform dimensions ------------------------------------------------------------------------------
// The platform dimension's own interface (its marker text, its arrowheads): KvTyp/KvTypDimension.h.
inline constexpr IID IID_IKvDimension = KvsPlatformGuid(0x00000000, KVS_GUID_GROUP_0006);
// Further parts of a platform dimension (KvTyp/KvTypDimension.h). The side, linear and offset ids are
// also the dimension kinds they belong to; the scale id is the entity base's class id.
inline constexpr IID IID_IKvDimensionData = {
    0xAA070B91, 0x1D65, 0x4035, {0x81, 0x37, 0x04, 0x9A, 0x12, 0xD6, 0xC5, 0x2F}};
inline constexpr IID IID_IKvLinearDimension = KvsPlatformGuid(0x00000001, KVS_GUID_GROUP_0006);
inline constexpr IID IID_IKvDimensionSide = KvsPlatformGuid(0x00000005, KVS_GUID_GROUP_0006);
inline constexpr IID IID_IKvOffsetDimension = KvsPlatformGuid(0x0000000A, KVS_GUID_GROUP_0006);
inline constexpr IID IID_IKvDimensionScale = KvsPlatformGuid(0x10100003, KVS_GUID_GROUP_OBJECT_MODEL);

// ---- Host classes that more than one table names ----------------------------------------------------
// The class-id table's rows for host MText (and the module's marker), 3D polylines and 2D polylines,
// which are also the keys of their rows in the standard property table.
inline constexpr CLSID CLSID_KvsMText = {
    0xA3126AF9, 0xF1C7, 0x4DC6, {0x8B, 0x49, 0xE1, 0x06, 0x16, 0x25, 0x1A, 0x8C}};
inline constexpr CLSID CLSID_KvsPolyline3d = {
    0xE3F735B6, 0x2BDA, 0x4EA5, {0xB9, 0xAF, 0x2A, 0x48, 0xBD, 0x66, 0xF9, 0x40}};
inline constexpr CLSID CLSID_KvsPolyline2d = {
    0x3930C846, 0x7826, 0x42C8, {0xBB, 0x55, 0xB8, 0x48, 0x6A, 0xAC, 0x35, 0x75}};

// The class-id table's other rows that the standard property table also names.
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

// An entity part whose 3D body is a platform object of its own {00000006-3D3D-AAAA-AAAA-050B00000000}.
inline constexpr IID IID_IKv3dBodyObjectSource = KvsPlatformGuid(0x00000006, KVS_GUID_GROUP_3D_BODIES);
