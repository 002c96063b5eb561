// The entity parts: IKvEntity's link to its owner, IKvCdEntity's covering items, and the standard
// geometry base's properties and covering update.
#include <KvxCtl/CBaseStdGeometry.h>
#include <IKvDocuments.h>
#include <KvxCtl/CDbEntityPrototype.h>

#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// An owner that records writeEnabled and answers one extra interface id.
class Owner : public CDbObjectPrototype {
 public:
  static constexpr IID kExtra = KvsPlatformGuid(0x0000ABCD, 0x0099);
  Owner() { AddInterface(kExtra, static_cast<IKvDbObject*>(this)); }
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT RemoveDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT syncEntity(const kvsWorkID*) override { return E_NOTIMPL; }
};

KvsEntityGeometry Coded(std::int32_t code, double x) {
  KvsEntityGeometry item{KvGePoint3d(x, 0, 0)};
  if (code != 0) item.setIProperty(256, code);
  return item;
}

// The x of each item, as text.
std::string Xs(const kvsGeomEntArray& list) {
  std::string text;
  for (int i = 0; i < list.GetSize(); ++i) text += (text.empty() ? "" : " ") + std::to_string(int(list[i].point().x));
  return text;
}

TEST(IKvEntity, LinkedToItsOwner) {
  MObjPtr<Owner> owner(new Owner);
  MObjPtr<IKvCdEntity> part(new IKvCdEntity);
  EXPECT_TRUE(part->getWorkID().isNull());
  EXPECT_EQ(part->writeEnabled(0), S_FALSE) << "no owner";
  EXPECT_EQ(part->entityFlags(), KVS_ENTITY_CD);
  part->attachTo(owner.p);
  EXPECT_EQ(owner->m_pSink.p, static_cast<IKvEntity*>(part.p));
  EXPECT_EQ(part->owner(), static_cast<IKvDbObject*>(owner.p));
  EXPECT_EQ(part->getWorkID(), owner->m_ID);
  EXPECT_EQ(part->writeEnabled(8), S_OK);
  EXPECT_EQ(owner->m_lStatus & KVS_DB_CHANGED, KVS_DB_CHANGED);
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines(), std::vector<std::string>{"writeEnabled 0x8"});

  // Its own ids, then the owner's.
  void* answer = nullptr;
  ASSERT_EQ(part->QueryInterface(IID_IKvEntity, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvEntity*>(part.p));
  part->Release();
  ASSERT_EQ(part->QueryInterface(IID_IKvCdEntity, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvCdEntity*>(part.p));
  part->Release();
  ASSERT_EQ(part->QueryInterface(Owner::kExtra, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvDbObject*>(owner.p));
  owner->Release();
  EXPECT_EQ(part->QueryInterface(KvsPlatformGuid(0x0000DCBA, 0x0099), &answer), E_NOINTERFACE);
  EXPECT_TRUE(part->isKindOf(IID_IKvCdEntity) && part->isKindOf(IID_IKvEntity));

  // The owner going first leaves the part without an owner.
  owner = nullptr;
  EXPECT_EQ(part->owner(), nullptr);
  EXPECT_EQ(part->writeEnabled(0), S_FALSE);
}

TEST(IKvEntity, ScalesGoToTheOwnerEntity) {
  MObjPtr<IKvCdEntity> part(new IKvCdEntity);
  part->setScale(3.0);
  EXPECT_EQ(part->getScale(), 1.0) << "no owner entity";
  EXPECT_EQ(part->styleNumber(), 1);
  EXPECT_EQ(part->PR(), nullptr);
  MObjPtr<Owner> owner(new Owner);
  part->attachTo(owner.p);
  EXPECT_EQ(part->getScale(), 1.0) << "an owner that is no entity";
  EXPECT_EQ(part->PR(), static_cast<IKvParameterRedefinition*>(owner.p));
  EXPECT_EQ(part->styleNumber(), KVS_STYLE_NUMBER_DEFAULT);
}

TEST(IKvCdEntity, CoveringItemsByCode) {
  MObjPtr<IKvCdEntity> part(new IKvCdEntity);
  kvsGeomEntArray out;
  EXPECT_EQ(part->getCoveringItems(out, 1, nullptr), S_FALSE) << "empty list";
  const struct {
    std::int32_t code;
    const char* taken;
  } gets[] = {{1, "0 1"}, {5, "5"}, {555, "21 537"}, {7, ""}};
  for (const auto& row : gets) {
    part->m_coveringItems.RemoveAll();
    for (int code : {0, 1, 5, 21, 537}) part->m_coveringItems.Add(Coded(code, code));
    kvsGeomEntArray items;
    EXPECT_EQ(part->getCoveringItems(items, row.code, nullptr), *row.taken ? S_OK : S_FALSE) << row.code;
    EXPECT_EQ(Xs(items), row.taken) << row.code;
  }
  kvsGeomEntArray moved;
  const KvGeMatrix3d shift = KvGeMatrix3d::translation(KvGeVector3d(100, 0, 0));
  EXPECT_EQ(part->getCoveringItems(moved, 5, &shift), S_OK);
  EXPECT_EQ(Xs(moved), "105");
  EXPECT_EQ(Xs(part->m_coveringItems), "0 1 5 21 537") << "the list itself stays";

  const struct {
    std::int32_t code;
    const char* left;
  } removes[] = {{-1, "21 537"}, {1, "5 21 537"}, {5, "0 1 21"}, {21, "0 1 5"}};
  for (const auto& row : removes) {
    part->m_coveringItems.RemoveAll();
    for (int code : {0, 1, 5, 21, 537}) part->m_coveringItems.Add(Coded(code, code));
    EXPECT_EQ(part->removeCoveringItems(row.code), S_OK);
    EXPECT_EQ(Xs(part->m_coveringItems), row.left) << row.code;
  }
  part->invalidate();
  EXPECT_EQ(part->m_coveringItems.GetSize(), 0);
}

TEST(CBaseStdGeometry, NewObject) {
  const IID key = KvsPlatformGuid(0x00001234, 0x0099);
  MObjPtr<CBaseStdGeometry> plain(new CBaseStdGeometry), keyed(new CBaseStdGeometry(key));
  EXPECT_EQ(plain->entityFlags(), KVS_ENTITY_STD_GEOMETRY);
  EXPECT_EQ(plain->m_cdReal, -100000.0);
  EXPECT_EQ(plain->m_2dOriginalCache.GetSize(), 1);
  EXPECT_TRUE(plain->item().isNull());
  EXPECT_FALSE(plain->m_modified);
  EXPECT_TRUE(plain->isKindOf(IID_IKvGeometry));
  EXPECT_FALSE(plain->isKindOf(key));
  EXPECT_TRUE(keyed->isKindOf(key));
}

// Each kind's properties read and write its item; writes tell the owner first and set the modified
// flag; unknown names and radii that are not positive are refused with nothing changed.
TEST(CBaseStdGeometry, ItemProperties) {
  MObjPtr<Owner> owner(new Owner);
  MObjPtr<CBaseStdGeometry> geometry(new CBaseStdGeometry);
  geometry->attachTo(owner.p);
  geometry->item().setCurve(KvGeCircArc3d(KvGePoint3d(1, 2, 0), KvGeVector3d(0, 0, 1), 3.0));
  KvsArray<KvsStringW> names;
  EXPECT_EQ(geometry->getProperties(names, 0x2000), S_OK);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[0], KvsStringW(u"Center"));
  KVSVariant value;
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"Radius"), 0, value), S_OK);
  EXPECT_EQ(static_cast<double>(value), 3.0);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Radius"), 0, KVSVariant(0.0)), E_INVALIDARG);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"StartPoint"), 0, KVSVariant(1.0)), E_INVALIDARG);
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"StartPoint"), 0, value), E_INVALIDARG);
  EXPECT_EQ(value.GetType(), KVSVariant::kKvsEmpty);
  EXPECT_FALSE(geometry->m_modified);
  EXPECT_EQ(owner->m_lStatus & KVS_DB_CHANGED, 0);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Radius"), 0, KVSVariant(4.0)), S_OK);
  value = KvGePoint3d(5, 6, 0);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Center"), 0, value), S_OK);
  EXPECT_EQ(geometry->item().circarc().radius(), 4.0);
  EXPECT_TRUE(geometry->item().circarc().center().isEqualTo(KvGePoint3d(5, 6, 0)));
  EXPECT_TRUE(geometry->m_modified);
  EXPECT_EQ(owner->m_lStatus & KVS_DB_CHANGED, KVS_DB_CHANGED);

  geometry->item().setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
  value = KvGePoint3d(0, 9, 0);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"EndPoint"), 0, value), S_OK);
  EXPECT_TRUE(geometry->item().line().endPoint().isEqualTo(KvGePoint3d(0, 9, 0)));
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"StartPoint"), 0, value), S_OK);
  EXPECT_TRUE(static_cast<KvGePoint3d>(value).isEqualTo(KvGePoint3d(0, 0, 0)));
}

// The covering list becomes a copy of the item; a kind that is not curve-like clears the flags word.
TEST(CBaseStdGeometry, CoveringUpdate) {
  MObjPtr<CBaseStdGeometry> geometry(new CBaseStdGeometry);
  geometry->item().setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
  EXPECT_EQ(geometry->updateCovering(), S_OK);
  EXPECT_EQ(geometry->covering(), geometry->m_2dOriginalCache);
  EXPECT_EQ(geometry->entityFlags(), KVS_ENTITY_STD_GEOMETRY);
  geometry->item().setPoint(KvGePoint3d(1, 1, 1));
  EXPECT_EQ(geometry->updateCovering(), S_OK);
  EXPECT_EQ(geometry->covering(), geometry->m_2dOriginalCache);
  EXPECT_EQ(geometry->entityFlags(), 0u);
}

}  // namespace
