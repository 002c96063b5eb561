// IKvObject's shared interface tables: objects of one class, classes sharing the first entries, the
// test hook that changes one object's table, and tables made on several threads at once.
#include <KT/KtObject.h>
#include <KT/Testing/KtTesting.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr IID IID_First = {0x7E570101, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr IID IID_Second = {0x7E570102, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr IID IID_Third = {0x7E570103, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

struct IFirst : virtual IKvObject {
  int first = 1;
};
struct ISecond : virtual IKvObject {
  int second = 2;
};
struct IThird : virtual IKvObject {
  int third = 3;
};

// The objects live on the stack: each constructor takes the maker's reference, so that giving back a
// query's reference never destroys one.

// Two classes whose tables start alike (the first part's entry) and then part: the second entry of one
// is another id, and the same id sits at another offset in the other.
struct FirstSecond final : IFirst, ISecond {
  FirstSecond() {
    AddRef();
    AddInterface(IID_First, static_cast<IFirst*>(this));
    AddInterface(IID_Second, static_cast<ISecond*>(this));
  }
};
struct FirstThirdSecond final : IFirst, IThird, ISecond {
  FirstThirdSecond() {
    AddRef();
    AddInterface(IID_First, static_cast<IFirst*>(this));
    AddInterface(IID_Third, static_cast<IThird*>(this));
    AddInterface(IID_Second, static_cast<ISecond*>(this));
  }
};

// A class only the threads' test makes, so that its tables are first made while the threads race.
struct ThirdFirst final : IThird, IFirst {
  ThirdFirst() {
    AddRef();
    AddInterface(IID_Third, static_cast<IThird*>(this));
    AddInterface(IID_First, static_cast<IFirst*>(this));
  }
};

template <class Part>
Part* Answer(IKvObject& object, REFIID iid) {
  void* out = nullptr;
  if (FAILED(object.QueryInterface(iid, &out))) return nullptr;
  object.Release();
  return static_cast<Part*>(out);
}

// The object answers each of its parts with the part itself.
void ExpectParts(FirstSecond& object) {
  EXPECT_EQ(Answer<IFirst>(object, IID_First), static_cast<IFirst*>(&object));
  EXPECT_EQ(Answer<ISecond>(object, IID_Second), static_cast<ISecond*>(&object));
  EXPECT_EQ(Answer<IThird>(object, IID_Third), nullptr);
}
void ExpectParts(FirstThirdSecond& object) {
  EXPECT_EQ(Answer<IFirst>(object, IID_First), static_cast<IFirst*>(&object));
  EXPECT_EQ(Answer<IThird>(object, IID_Third), static_cast<IThird*>(&object));
  EXPECT_EQ(Answer<ISecond>(object, IID_Second), static_cast<ISecond*>(&object));
}

TEST(KtInterfaceTable, ClassesSharingTheFirstEntriesKeepTheirOwnRest) {
  FirstSecond a;
  FirstThirdSecond b;
  FirstSecond c;
  ExpectParts(a);
  ExpectParts(b);
  ExpectParts(c);
  EXPECT_EQ(a.GetInterfaceCount(), 2);
  EXPECT_EQ(b.GetInterfaceCount(), 3);
  EXPECT_EQ(Answer<ISecond>(b, IID_Second)->second, 2);
}

TEST(KtInterfaceTable, ForgettingAnIdChangesOnlyThatObject) {
  FirstThirdSecond changed;
  FirstThirdSecond other;
  kvs::testing::kt::forgetInterface(changed, IID_Third);
  EXPECT_EQ(changed.GetInterfaceCount(), 2);
  EXPECT_EQ(Answer<IThird>(changed, IID_Third), nullptr);
  EXPECT_FALSE(changed.isKindOf(IID_Third));
  EXPECT_EQ(Answer<ISecond>(changed, IID_Second), static_cast<ISecond*>(&changed));
  ExpectParts(other);
  FirstThirdSecond later;
  ExpectParts(later);
  EXPECT_TRUE(later.isKindOf(IID_Third));
}

TEST(KtInterfaceTable, ObjectsMadeOnSeveralThreadsAtOnceAnswerTheirParts) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 500; ++i) {
        ThirdFirst one;
        FirstSecond two;
        if (Answer<IThird>(one, IID_Third) != static_cast<IThird*>(&one) ||
            Answer<IFirst>(one, IID_First) != static_cast<IFirst*>(&one) ||
            Answer<ISecond>(two, IID_Second) != static_cast<ISecond*>(&two))
          ++failures[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace KVS_UNITY_ID
}  // namespace
