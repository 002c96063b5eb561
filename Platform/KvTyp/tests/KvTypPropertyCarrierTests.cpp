// The platform's own property carrier, as the object manager makes it for the carrier interface's id:
// binding, the rows it is given, clearing, and the property-source answers over its rows.
#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <KvsStrings.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using CarrierPtr = MComQIPtr<IKvPropertyCarrier, &IID_IKvPropertyCarrier>;

// The smart pointer takes a reference of its own, so the one that came from CreateObject is
// released here. If creation fails, made stays null and the result is empty, which the caller has
// to check before using it.
CarrierPtr NewPlatformCarrier() {
  IKvObject* made = nullptr;
  EXPECT_EQ(gpKvObjManager->CreateObject(IID_IKvPropertyCarrier, &made, 0), S_OK);
  CarrierPtr carrier(made);
  if (made) made->Release();
  return carrier;
}

// Copies the names into standard strings so that a whole list can be compared at once, order
// included. The group is a bit mask, so one call can ask for several groups.
std::vector<std::u16string> Names(IKvPropertyCarrier* carrier, DWORD group) {
  KvsArray<KvsStringW> names;
  EXPECT_EQ(carrier->getProperties(names, group), S_OK);
  std::vector<std::u16string> out;
  for (int i = 0; i < names.GetSize(); ++i) out.emplace_back(names[i].GetString());
  return out;
}

KvPropertyInfo Info(std::int32_t kind, const char16_t* displayName) {
  KvPropertyInfo info;
  info.kind = kind;
  info.displayName = displayName;
  return info;
}

TEST(KvTypPlatformCarrier, KeepsItsRowsInOrderAndAnswersThem) {
  CarrierPtr carrier = NewPlatformCarrier();
  ASSERT_TRUE(carrier.p);
  EXPECT_TRUE(carrier->isEmpty());
  // Before it is bound, the carrier reports its own interface id as its type. After bind it
  // reports the class it was bound to.
  EXPECT_EQ(*carrier->getTypeID(), IID_IKvPropertyCarrier);

  kvsWorkID id;
  id.Generate();
  EXPECT_EQ(carrier->bind(id, IID_IKvCircle), S_OK);
  EXPECT_EQ(*carrier->getTypeID(), IID_IKvCircle);
  EXPECT_TRUE(carrier->isKindOf(IID_IKvCircle));
  EXPECT_TRUE(carrier->getWorkID() == id);

  EXPECT_EQ(carrier->AddProperty(u"Layer", 0x1000, Info(7, u"Layer shown"), KVSVariant(u"Walls")), S_OK);
  EXPECT_EQ(carrier->AddProperty(u"Radius", 0x2000, Info(2, u"Radius shown"), KVSVariant(2.5)), S_OK);
  // Color shares group 0x1000 with Layer but is added after Radius, so the name lists below show
  // both the filtering and the order of adding.
  EXPECT_EQ(carrier->AddProperty(u"Color", 0x1000, Info(5, u"Color shown"), KVSVariant(std::int32_t{3})), S_OK);
  EXPECT_FALSE(carrier->isEmpty());

  EXPECT_EQ(Names(carrier.p, 0x1000), (std::vector<std::u16string>{u"Layer", u"Color"}));
  EXPECT_EQ(Names(carrier.p, 0x2000), (std::vector<std::u16string>{u"Radius"}));
  // 0x3000 is 0x1000 | 0x2000. Rows of both groups come back in the order they were added, not
  // sorted by group.
  EXPECT_EQ(Names(carrier.p, 0x3000), (std::vector<std::u16string>{u"Layer", u"Radius", u"Color"}));

  KVSVariant value;
  ASSERT_EQ(carrier->getProperty(u"Radius", 0x2000, value), S_OK);
  EXPECT_EQ(static_cast<double>(value), 2.5);
  // Replaces the value of an existing row, and the next read gives 4.0 instead of 2.5.
  EXPECT_EQ(carrier->setProperty(u"Radius", 0x2000, KVSVariant(4.0)), S_OK);
  ASSERT_EQ(carrier->getProperty(u"Radius", 0x2000, value), S_OK);
  EXPECT_EQ(static_cast<double>(value), 4.0);
  KvPropertyInfo info;
  ASSERT_EQ(carrier->getPropertyInfo(u"Color", 0x1000, info), S_OK);
  EXPECT_EQ(info.kind, 5);
  EXPECT_EQ(std::u16string(info.displayName.GetString()), u"Color shown");

  // A name without a row fails with E_FAIL in all three calls. setProperty changes existing rows
  // only, and new ones come from AddProperty.
  EXPECT_EQ(carrier->getProperty(u"Missing", 0x1000, value), E_FAIL);
  EXPECT_EQ(carrier->setProperty(u"Missing", 0x1000, value), E_FAIL);
  EXPECT_EQ(carrier->getPropertyInfo(u"Missing", 0x1000, info), E_FAIL);

  carrier->clear();
  EXPECT_TRUE(carrier->isEmpty());
  EXPECT_TRUE(Names(carrier.p, 0x3000).empty());
  EXPECT_EQ(*carrier->getTypeID(), IID_IKvCircle);  // clearing keeps the binding
}

TEST(KvTypPlatformCarrier, ItsCreationHonoursTheCreateFault) {
  // No factory is registered for the carrier, yet its creation obeys the same fault name as the
  // registered classes.
  kvs::testing::faults().failAlways("kvtyp.create");
  // Begins as a non-null value, so the null check below shows that the failed call cleared it.
  IKvObject* made = reinterpret_cast<IKvObject*>(1);
  EXPECT_EQ(gpKvObjManager->CreateObject(IID_IKvPropertyCarrier, &made, 0), E_FAIL);
  EXPECT_EQ(made, nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
