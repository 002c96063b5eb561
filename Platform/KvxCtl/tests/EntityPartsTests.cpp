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
namespace KVS_UNITY_ID {

// An owner that records writeEnabled and answers one extra interface id.
class Owner : public CDbObjectPrototype {
 public:
  // Only Owner adds this id, so a part that answers it must have passed the query on to its owner.
  static constexpr IID kExtra = KvsPlatformGuid(0x0000ABCD, 0x0099);
  Owner() { AddInterface(kExtra, static_cast<IKvDbObject*>(this)); }
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT RemoveDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT syncEntity(const kvsWorkID*) override { return E_NOTIMPL; }
};

// A covering item whose code (its colour word) is code, at x.
KvsEntityGeometry Coded(std::int32_t code, double x) {
  KvsEntityGeometry item{KvGePoint3d(x, 0, 0)};
  // The cast keeps the bit pattern, so a negative code can be stored in the unsigned colour word
  // and still read as negative when taken as signed.
  item.setColor(static_cast<DWORD>(code));
  return item;
}

// The x of each item, as text.
std::string Xs(const kvsGeomEntArray& list) {
  std::string text;
  // The cast to int drops any fraction, so the text is exact only for whole x values, which the
  // tests here use. The list order is kept, so comparing the text also checks the order.
  for (int i = 0; i < list.GetSize(); ++i) text += (text.empty() ? "" : " ") + std::to_string(int(list[i].point().x));
  return text;
}

// Takes the link through its three states: no owner, attached, and owner destroyed. Without an
// owner the part has a null work id and refuses writes with S_FALSE; once attached, both answers
// come from the owner.
TEST(IKvEntity, LinkedToItsOwner) {
  MObjPtr<Owner> owner(new Owner);
  MObjPtr<IKvCdEntity> part(new IKvCdEntity);
  EXPECT_TRUE(part->getWorkID().isNull());
  EXPECT_EQ(part->writeEnabled(0), S_FALSE) << "no owner";
  EXPECT_EQ(part->entityFlags(), KVS_ENTITY_CD);
  part->attachTo(owner.p);
  // attachTo links both ways: the owner's sink points to the part's IKvEntity base, and the part
  // answers the owner as IKvDbObject. The casts pick those base pointers for the comparison.
  EXPECT_EQ(owner->m_pSink.p, static_cast<IKvEntity*>(part.p));
  EXPECT_EQ(part->owner(), static_cast<IKvDbObject*>(owner.p));
  EXPECT_EQ(part->getWorkID(), owner->m_ID);
  EXPECT_EQ(part->writeEnabled(8), S_OK);
  EXPECT_EQ(owner->m_lStatus & KVS_DB_CHANGED, KVS_DB_CHANGED);
  // The exact list also shows that the earlier writeEnabled(0), made without an owner, left no
  // line; the attached call reaches the owner with its argument 8 unchanged.
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines(), std::vector<std::string>{"writeEnabled 0x8"});

  // Its own ids, then the owner's.
  void* answer = nullptr;
  // Each successful query adds a reference that the raw answer pointer does not release, so every
  // one is followed by a Release by hand.
  ASSERT_EQ(part->QueryInterface(IID_IKvEntity, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvEntity*>(part.p));
  part->Release();
  ASSERT_EQ(part->QueryInterface(IID_IKvCdEntity, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvCdEntity*>(part.p));
  part->Release();
  ASSERT_EQ(part->QueryInterface(Owner::kExtra, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvDbObject*>(owner.p));
  // The owner answered this query, so the reference to give back is the owner's and not the
  // part's. If it stayed, the owner would outlive the reset below and the part would still have an
  // owner.
  owner->Release();
  EXPECT_EQ(part->QueryInterface(KvsPlatformGuid(0x0000DCBA, 0x0099), &answer), E_NOINTERFACE);
  EXPECT_TRUE(part->isKindOf(IID_IKvCdEntity) && part->isKindOf(IID_IKvEntity));

  // The owner going first leaves the part without an owner.
  owner = nullptr;
  // The null owner also shows that the link does not keep the owner alive: dropping the test's own
  // pointer was enough to destroy it.
  EXPECT_EQ(part->owner(), nullptr);
  EXPECT_EQ(part->writeEnabled(0), S_FALSE);
}

TEST(IKvEntity, ScalesGoToTheOwnerEntity) {
  MObjPtr<IKvCdEntity> part(new IKvCdEntity);
  // With no owner entity the value is not kept anywhere: getScale answers 1.0 here, and still does
  // after the attach below, because this Owner is a database object but no entity.
  part->setScale(3.0);
  EXPECT_EQ(part->getScale(), 1.0) << "no owner entity";
  EXPECT_EQ(part->styleNumber(), 1);
  EXPECT_EQ(part->PR(), nullptr);
  MObjPtr<Owner> owner(new Owner);
  part->attachTo(owner.p);
  EXPECT_EQ(part->getScale(), 1.0) << "an owner that is no entity";
  // PR and the style number need only an owner object, unlike the scale. The attach therefore
  // changes PR from null to the owner, and the style number from 1 to KVS_STYLE_NUMBER_DEFAULT.
  EXPECT_EQ(part->PR(), static_cast<IKvParameterRedefinition*>(owner.p));
  EXPECT_EQ(part->styleNumber(), KVS_STYLE_NUMBER_DEFAULT);
}

TEST(IKvCdEntity, CoveringItemsByCode) {
  MObjPtr<IKvCdEntity> part(new IKvCdEntity);
  kvsGeomEntArray out;
  EXPECT_EQ(part->getCoveringItems(out, 1, nullptr), S_FALSE) << "empty list";
  // A requested code is not always matched exactly. Code 1 takes items 0 and 1, and 555, which no
  // item carries, takes 21 and 537, while 5 and 20 take just the equal item. Code 7 matches
  // nothing and must give S_FALSE.
  const struct {
    std::int32_t code;
    const char* taken;
  } gets[] = {{1, "0 1"}, {5, "5"}, {555, "21 537"}, {20, "20"}, {7, ""}};
  for (const auto& row : gets) {
    part->m_coveringItems.RemoveAll();
    // Each item's x equals its code, so the text from Xs reads directly as the list of codes
    // taken. The list is rebuilt for every row to keep the rows independent.
    for (int code : {0, 1, 5, 19, 20, 21, 537}) part->m_coveringItems.Add(Coded(code, code));
    kvsGeomEntArray items;
    // *row.taken reads the first character of the expected text, so a row that expects no items
    // also expects S_FALSE.
    EXPECT_EQ(part->getCoveringItems(items, row.code, nullptr), *row.taken ? S_OK : S_FALSE) << row.code;
    EXPECT_EQ(Xs(items), row.taken) << row.code;
  }
  kvsGeomEntArray moved;
  // The matrix is applied to the copies handed out: item 5 arrives at 5 + 100 = 105, while the
  // stored item keeps x 5.
  const KvGeMatrix3d shift = KvGeMatrix3d::translation(KvGeVector3d(100, 0, 0));
  EXPECT_EQ(part->getCoveringItems(moved, 5, &shift), S_OK);
  EXPECT_EQ(Xs(moved), "105");
  EXPECT_EQ(Xs(part->m_coveringItems), "0 1 5 19 20 21 537") << "the list itself stays";

  // Removal groups the codes differently from the query above. Code -1 drops everything below 20,
  // that is 0, 1, 5 and 19; code 1 drops 0 and 1; codes 5 and 21 each drop 537 along with their
  // own item; 537 drops only itself. So 5 removes an item that asking for 5 does not return.
  const struct {
    std::int32_t code;
    const char* left;
  } removes[] = {{-1, "20 21 537"}, {1, "5 19 20 21 537"}, {5, "0 1 19 20 21"}, {21, "0 1 5 19 20"},
                 {537, "0 1 5 19 20 21"}};
  for (const auto& row : removes) {
    part->m_coveringItems.RemoveAll();
    for (int code : {0, 1, 5, 19, 20, 21, 537}) part->m_coveringItems.Add(Coded(code, code));
    EXPECT_EQ(part->removeCoveringItems(row.code), S_OK);
    EXPECT_EQ(Xs(part->m_coveringItems), row.left) << row.code;
  }
  // An item whose colour is unset has a negative code: below 20.
  part->m_coveringItems.RemoveAll();
  part->m_coveringItems.Add(Coded(static_cast<std::int32_t>(KVS_COLOR_UNSET), 1));
  EXPECT_EQ(part->removeCoveringItems(-1), S_OK);
  EXPECT_EQ(part->m_coveringItems.GetSize(), 0);
  part->m_coveringItems.Add(Coded(1, 1));
  part->m_2dOriginalCache.Add(Coded(1, 1));
  // Both lists have just been given an item, so the zero sizes below can only come from
  // invalidate, which empties the original cache as well as the covering items.
  part->invalidate();
  EXPECT_EQ(part->m_coveringItems.GetSize(), 0);
  EXPECT_EQ(part->m_2dOriginalCache.GetSize(), 0);
}

TEST(CBaseStdGeometry, NewObject) {
  const IID key = KvsPlatformGuid(0x00001234, 0x0099);
  // The key passed to the constructor becomes one more kind the object answers to; the plain
  // object must not answer to it.
  MObjPtr<CBaseStdGeometry> plain(new CBaseStdGeometry), keyed(new CBaseStdGeometry(key));
  EXPECT_EQ(plain->entityFlags(), KVS_ENTITY_STD_GEOMETRY);
  EXPECT_EQ(plain->m_cdReal, -100000.0);
  // A new geometry starts with one entry in the cache and not with an empty list, although its
  // item is still null.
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
  // Writing through item() goes around setProperty: it neither tells the owner nor sets the
  // modified flag. The checks further down that both are still untouched depend on this.
  geometry->item().setCurve(KvGeCircArc3d(KvGePoint3d(1, 2, 0), KvGeVector3d(0, 0, 1), 3.0));
  KvsArray<KvsStringW> names;
  EXPECT_EQ(geometry->getProperties(names, 0x2000), S_OK);
  ASSERT_EQ(names.GetSize(), 5) << "Center, Radius and the three style properties";
  EXPECT_EQ(names[0], KvsStringW(u"Center"));
  KVSVariant value;
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"Radius"), 0, value), S_OK);
  EXPECT_EQ(static_cast<double>(value), 3.0);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Radius"), 0, KVSVariant(0.0)), E_INVALIDARG);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"StartPoint"), 0, KVSVariant(1.0)), E_INVALIDARG);
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"StartPoint"), 0, value), E_INVALIDARG);
  // The variant held 3.0 from the successful read above, so a refused read empties it and leaves
  // no stale value behind.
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

  // The same object now holds a line in place of the arc, and the property names follow the item:
  // StartPoint, refused while it was a circle, can now be read.
  geometry->item().setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
  value = KvGePoint3d(0, 9, 0);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"EndPoint"), 0, value), S_OK);
  EXPECT_TRUE(geometry->item().line().endPoint().isEqualTo(KvGePoint3d(0, 9, 0)));
  // Reads the other end to show that writing EndPoint left the start at the origin.
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"StartPoint"), 0, value), S_OK);
  EXPECT_TRUE(static_cast<KvGePoint3d>(value).isEqualTo(KvGePoint3d(0, 0, 0)));
}

// Every item has the style properties: the colour word, the layer (769) and the linetype scale (514),
// each with its value type in the property information.
TEST(CBaseStdGeometry, StyleProperties) {
  MObjPtr<Owner> owner(new Owner);
  MObjPtr<CBaseStdGeometry> geometry(new CBaseStdGeometry);
  geometry->attachTo(owner.p);
  geometry->item().setPoint(KvGePoint3d(1, 1, 1));
  KvsArray<KvsStringW> names;
  EXPECT_EQ(geometry->getProperties(names, 0), S_OK);
  // Position comes first and the three style properties follow it, 1 + 3 = 4, which is why Color
  // is at index 1 and the linetype scale at index 3.
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_EQ(names[1], KvsStringW(u"Color"));
  EXPECT_EQ(names[3], KvsStringW(u"Linetype scale"));
  KVSVariant value;
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"Linetype scale"), 0, value), S_OK);
  EXPECT_EQ(static_cast<double>(value), 1.0) << "no property 514 yet";
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Linetype scale"), 0, KVSVariant(-2.0)), E_INVALIDARG);
  EXPECT_FALSE(geometry->m_modified);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Linetype scale"), 0, KVSVariant(2.5)), S_OK);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Layer"), 0, KVSVariant(u"Walls")), S_OK);
  EXPECT_EQ(geometry->setProperty(KvsStringW(u"Color"), 0, KVSVariant(std::int32_t(3))), S_OK);
  EXPECT_TRUE(geometry->m_modified);
  double scale = 0;
  KvsStringW layer;
  EXPECT_TRUE(geometry->item().getRProperty(514, scale));
  EXPECT_EQ(scale, 2.5);
  EXPECT_TRUE(geometry->item().getSProperty(769, layer));
  EXPECT_EQ(layer, KvsStringW(u"Walls"));
  EXPECT_EQ(geometry->item().color(), 3u);
  EXPECT_EQ(geometry->getProperty(KvsStringW(u"Layer"), 0, value), S_OK);
  EXPECT_EQ(KvsStringW(static_cast<const WCHAR*>(value)), KvsStringW(u"Walls"));
  // Four writes were tried but only three lines appear: the refused scale of -2.0 never reached
  // the owner, so the value is checked before writeEnabled is called.
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines(),
            (std::vector<std::string>{"writeEnabled 0x0", "writeEnabled 0x0", "writeEnabled 0x0"}));

  const struct {
    const char16_t* name;
    std::int32_t type;
  } infos[] = {{u"Position", KVSVariant::kKvsPoint}, {u"Color", KVSVariant::kKvsInt},
               {u"Layer", KVSVariant::kKvsString}, {u"Linetype scale", KVSVariant::kKvsReal}};
  for (const auto& row : infos) {
    KvPropertyInfo info;
    EXPECT_EQ(geometry->getPropertyInfo(KvsStringW(row.name), 0, info), S_OK);
    EXPECT_EQ(info.kind, row.type);
    EXPECT_EQ(info.displayName, KvsStringW(row.name));
  }
  KvPropertyInfo info;
  EXPECT_EQ(geometry->getPropertyInfo(KvsStringW(u"Radius"), 0, info), E_INVALIDARG) << "not a point's";
}

// The covering list becomes a copy of the item; a kind that is not curve-like clears the flags word.
TEST(CBaseStdGeometry, CoveringUpdate) {
  MObjPtr<CBaseStdGeometry> geometry(new CBaseStdGeometry);
  // The line comes first because it must leave the flags as they were; only the later point update
  // may bring them to 0. In the other order the line's check would start from flags already
  // cleared.
  geometry->item().setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
  EXPECT_EQ(geometry->updateCovering(), S_OK);
  EXPECT_EQ(geometry->covering(), geometry->m_2dOriginalCache);
  EXPECT_EQ(geometry->entityFlags(), KVS_ENTITY_STD_GEOMETRY);
  geometry->item().setPoint(KvGePoint3d(1, 1, 1));
  EXPECT_EQ(geometry->updateCovering(), S_OK);
  EXPECT_EQ(geometry->covering(), geometry->m_2dOriginalCache);
  EXPECT_EQ(geometry->entityFlags(), 0u);
  // No owner is attached in this test, yet both updates are journalled, so updateCovering does not
  // depend on one.
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines(),
            (std::vector<std::string>{"updateCovering", "updateCovering"}));
}

// The control library's entity operations: no group pointers, no dependencies.
TEST(IKvEntity, GroupPointersAndDependencies) {
  MObjPtr<IKvCdEntity> part(new IKvCdEntity);
  EXPECT_EQ(part->_onResetGrpPtrs(), S_OK);
  EXPECT_EQ(part->_onAppendGrpObjPtrs(nullptr, true), S_OK);
  KvsArray<kvsWorkID> ids;
  using Query = HRESULT (IKvEntity::*)(KvsArray<kvsWorkID>&);
  // The six queries share one signature, so a table of member pointers puts each through the same
  // check.
  for (Query query : {&IKvEntity::getDependsOn, &IKvEntity::getAllDependsOn, &IKvEntity::getDependent,
                      &IKvEntity::getAllDependent, &IKvEntity::getCriticalDependsOn,
                      &IKvEntity::getCriticalAllDependsOn}) {
    kvsWorkID id;
    id.Generate();
    // An id is added before every call, so a size of 0 afterwards proves that the query empties
    // the array and does not merely leave it alone.
    ids.Add(id);
    EXPECT_EQ((part.p->*query)(ids), S_OK);
    EXPECT_EQ(ids.GetSize(), 0);
  }
  kvsWorkID other;
  other.Generate();
  EXPECT_FALSE(part->doesDependOn(other));
  // Covers the overload that takes an entity: a part does not count as depending even on itself.
  EXPECT_FALSE(part->doesDependOn(part.p));
}

}  // namespace KVS_UNITY_ID
}  // namespace
