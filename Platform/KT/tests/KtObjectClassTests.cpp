// The class ids KT keeps beside objects: given, replaced, and forgotten with the object.
#include <KT/KtObject.h>
#include <KT/KtObjectClass.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

constexpr CLSID kFirstClass = {0x7E570101, 0x0006, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr CLSID kSecondClass = {0x7E570109, 0x0006, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

class ClassedThing final : public virtual IKvObject {};

TEST(KtObjectClass, GivenReplacedAndForgottenWithTheObject) {
  CLSID answer = kFirstClass;
  EXPECT_FALSE(KtGetObjectClassId(nullptr, answer));
  EXPECT_EQ(answer, GUID_NULL);
  KtSetObjectClassId(nullptr, kFirstClass);

  auto* thing = new ClassedThing;
  thing->AddRef();
  IKvObject* object = thing;
  EXPECT_FALSE(KtGetObjectClassId(object, answer)) << "none given";
  KtSetObjectClassId(object, kFirstClass);
  KtSetObjectClassId(object, kSecondClass);
  EXPECT_TRUE(KtGetObjectClassId(object, answer));
  EXPECT_EQ(answer, kSecondClass);
  thing->Release();

  // Another object made where the first one lived starts without a class id.
  auto* next = new ClassedThing;
  next->AddRef();
  EXPECT_FALSE(KtGetObjectClassId(next, answer));
  next->Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
