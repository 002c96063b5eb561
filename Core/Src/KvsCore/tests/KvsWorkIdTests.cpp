// The work id: equality and nullness by GUID alone, generation, the layout KT shares; the id table.
#include <KVSTypes.h>

#include <KT/KtObject.h>
#include <KvsIds.h>
#include <Windows/Testing/Guids.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
namespace KVS_UNITY_ID {

constexpr GUID kOne = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr GUID kOther = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};

kvsWorkID Id(const GUID& guid, std::int32_t index) {
  kvsWorkID id(guid);
  id.index = index;
  return id;
}

TEST(kvsWorkID, EqualityAndNullnessLookAtTheGuidOnly) {
  struct Case {
    const char* name;
    kvsWorkID left;
    kvsWorkID right;
    bool equal;
  } cases[] = {
      {"same GUID, different indices", Id(kOne, 0), Id(kOne, 7), true},
      {"same GUID and index", Id(kOne, 3), Id(kOne, 3), true},
      {"GUIDs differing in the last byte", Id(kOther, 3), Id(kOne, 3), false},
      {"null ids with different indices", Id(GUID_NULL, 5), kvsWorkID(), true},
      {"null and non-null", kvsWorkID(), Id(kOne, -1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
  }

  EXPECT_TRUE(Id(GUID_NULL, 5).isNull());  // a zero GUID with an index is still null
  EXPECT_FALSE(Id(GUID_NULL, 5).isValid());
  EXPECT_TRUE(Id(kOne, -1).isValid());
  EXPECT_TRUE(kvsNullWorkID.isNull());
  EXPECT_EQ(kvsNullWorkID.index, -1);
}

TEST(kvsWorkID, ConstructionCopyGenerateAndSetNull) {
  kvsWorkID id;
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(id.index, -1);

  EXPECT_EQ(kvsWorkID(kOne).index, -1);
  const kvsWorkID source = Id(kOne, 9);
  kvsWorkID copy(source);
  EXPECT_EQ(std::memcmp(&copy, &source, sizeof copy), 0);  // all 20 bytes, index included
  id = source;
  EXPECT_EQ(id.index, 9);

  EXPECT_EQ(id.Generate(), S_OK);
  EXPECT_TRUE(id.isValid());
  EXPECT_EQ(id.index, -1);
  EXPECT_EQ(id.guid, kvs::testing::testGuid(1));  // the test GUIDs, in order
  kvsWorkID second;
  second.Generate();
  EXPECT_NE(second, id);

  id.index = 4;
  id.setNull();
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(id.index, -1);
}

TEST(kvsWorkID, KtsDefaultWorkIdIsTheNullIdOfThisLayout) {
  struct Bare final : IKvObject {
  } object;
  const kvsWorkID& id = object.getWorkID();
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(id.index, -1);
  EXPECT_EQ(id, kvsNullWorkID);
}

std::string Text(const GUID& guid) {
  WCHAR buffer[KVS_GUID_TEXT_LENGTH + 1];
  StringFromGUID2(guid, buffer, KVS_GUID_TEXT_LENGTH + 1);
  return std::string(buffer, buffer + KVS_GUID_TEXT_LENGTH);
}

TEST(KvsIds, KnownIdsHaveTheirRegistryText) {
  struct Case {
    const GUID& id;
    const char* text;
  } cases[] = {
      {IID_IKvObject, "{00000001-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvDbObject, "{00000002-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvDbEntity, "{00000003-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvCdEntity, "{00000006-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvDocument, "{00000009-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvDocumentsManager, "{0000000A-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvsStream, "{0000000C-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvsNativeView, "{0000000D-0001-AAAA-AAAA-050B00000000}"},
      {CLSID_KvDbDimensionFactory, "{00000011-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvGeometry, "{00000014-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvBlockRef, "{00000015-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvCtrDriver, "{00000020-0001-AAAA-AAAA-050B00000000}"},
      {CLSID_CKvImageRef, "{00000025-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvImageRef, "{00000004-1000-AAAA-AAAA-050B00000000}"},
      {IID_IKvParameterRedefinition, "{00000036-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvPropertySource, "{00000037-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvAutoFree, "{00000038-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvLowLevelGate, "{00000044-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvPropertyCarrier, "{00000048-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKvReferenceItem, "{00000027-0004-AAAA-AAAA-050B00000000}"},
      {IID_IKvObjNode, "{00000004-0024-AAAA-AAAA-050B00000000}"},
      {IID_IKv3dDocHistory, "{00000008-3D3D-AAAA-AAAA-050B00000000}"},
      {IID_IKv3dFEVIDInfo, "{0000001A-3D3D-AAAA-AAAA-050B00000000}"},
      {IID_IKv3dFEVGeomCache, "{00000019-3D3D-AAAA-AAAA-050B00000000}"},
      {IID_IKv3dBody, "{00000004-3D3D-AAAA-AAAA-050B00000000}"},
      {IID_IKv3dBodyConstructor, "{00000016-0018-AAAA-AAAA-050B00000000}"},
      {IID_IKvDb3dConstraint, "{0000000C-0003-AAAA-AAAA-050B00000000}"},
      {IID_IKvConstructionLine, "{00000001-000B-AAAA-AAAA-050B00000000}"},
      {IID_IKvAlienEntity, "{00000001-FEFE-AAAA-AAAA-050B00000000}"},
      {CLSID_Kv3dImage, "{00080002-0002-AAAA-AAAA-050B00000000}"},
      {IID_IKvAlienEntity2, "{E0CD6EC5-733D-4712-BD9B-BF0033947636}"},
      {IID_IKvBlockRef2, "{CCECF0C6-0E7B-48C1-95CC-45848388B040}"},
      {CLSID_CKvDbObject, "{2AA298AF-1AB9-41B2-9647-FEC32618897F}"},
      {IID_IKvDocument2, "{7BB843AF-A4A4-4E5F-9721-B209664F9F39}"},
      {IID_IKvDimStyle, "{5376E492-CA0F-45C8-8493-D1E6DB76EACE}"},
      {IID_IKvLayer, "{E3E8D0B7-88A3-4AD0-986C-C416D850EBE0}"},
      {IID_IKvTextStyle, "{30136A80-81DD-43C2-8CF2-48EDE7D363F5}"},
      {IID_IKvPolyline, "{3B5F4969-F4B5-4DDD-A45B-583D7CC6AB6D}"},
      {IID_IKvLine, "{1B450530-75C5-4C54-BB69-C244746DDA70}"},
      {IID_IKvArc, "{7EF301D4-FF0E-445F-B4C4-41FD26ABBA72}"},
      {IID_IKvCircle, "{98C0470A-2CCB-49CE-8D14-89A7B27577B7}"},
      {IID_IKvText, "{AF762C19-98EB-4347-B038-FCEC3DEBFE00}"},
      {IID_IKvAlbums, "{001C0429-26D1-47DA-9529-2C9F0DC9B8D9}"},
      {IID_IKvHatch, "{00000002-FEFE-AAAA-AAAA-050B00000000}"},
      {IID_IKvEllipticArc, "{00000003-FEFE-AAAA-AAAA-050B00000000}"},
      {IID_KvsCurveLikeEntity, "{00000004-FEFE-AAAA-AAAA-050B00000000}"},
      {IID_IKvSpline, "{00000005-FEFE-AAAA-AAAA-050B00000000}"},
      {IID_IKvPoint, "{AA2BC701-3E1A-4DA8-B5FF-A4AC6E04E2C3}"},
      {IID_IKvXLine, "{9AAA9904-4C4D-4381-9D81-D89B9190F271}"},
      {IID_IKvRay, "{6307E289-2CFE-481A-8B91-CFAE97AC2E54}"},
      {IID_IKvCurve, "{B0839725-30AA-4B02-91C5-E41E563C48DC}"},
      {CLSID_CBaseStdGeometry, "{92BF8CF4-D8EB-4F87-846B-CB140480F55B}"},
      {CLSID_KvsWipeout, "{F1333420-904E-4A2F-BD73-22FF2A15859A}"},
      {IID_IKvEntity, "{00000005-0001-AAAA-AAAA-050B00000000}"},
      {IID_IKv3dConstraintCompatible, "{00000028-3D3D-AAAA-AAAA-050B00000000}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.id), c.text);
  EXPECT_EQ(IID_IKvObject, KT_IID_IKvObject);
  EXPECT_TRUE(KvsIsPlatformGuid(IID_IKvAlienEntity));
  EXPECT_FALSE(KvsIsPlatformGuid(IID_IKvLayer));
}

}  // namespace KVS_UNITY_ID
}  // namespace
