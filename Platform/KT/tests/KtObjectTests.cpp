// KT's counted objects: IKvObject's query over its interface table, counting, destruction and the
// re-entry guard; IMObject's count and its storage in KT's heap.
#include <KT/KtObject.h>
#include <KT/Testing/KtTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {
namespace KVS_UNITY_ID {

constexpr IID IID_PartA = {0x7E57000A, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr IID IID_PartB = {0x7E57000B, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr IID IID_Unknown = {0x7E57000C, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

struct IPartA : virtual IKvObject {
  virtual int WhoAmI() = 0;
};
struct IPartB : virtual IKvObject {
  virtual int WhoAmIToo() = 0;
};

// An object with two registered interface parts (B registered twice: the first entry answers) and an
// optional owner it passes unanswered queries to, under KT's guard.
class Thing final : public IPartA, public IPartB {
 public:
  explicit Thing(bool* destroyed = nullptr) : m_destroyed(destroyed) {
    AddInterface(IID_PartA, static_cast<IPartA*>(this));
    AddInterface(IID_PartB, static_cast<IPartB*>(this));
    AddInterface(IID_PartB, static_cast<IPartA*>(this));
  }
  ~Thing() override {
    if (!m_destroyed) return;
    *m_destroyed = true;
    // A reference taken and given back while dying (after the last release) must not destroy the
    // object again.
    AddRef();
    Release();
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    const HRESULT hr = IKvObject::QueryInterface(riid, ppv);
    if (SUCCEEDED(hr) || !ppv) return hr;
    if (m_throws) throw std::runtime_error("owner fails");
    ++m_passedOn;
    return QueryOwner(m_owner, riid, ppv);
  }
  int WhoAmI() override { return 1; }
  int WhoAmIToo() override { return 2; }

  IKvObject* m_owner = nullptr;
  bool m_throws = false;
  int m_passedOn = 0;

 private:
  bool* m_destroyed;
};

// A plain IKvObject-only object on the stack (never released to 0).
struct Plain final : IKvObject {};

struct Progress final : IMObject {
  explicit Progress(bool* destroyed) : m_destroyed(destroyed) {}
  ~Progress() override { *m_destroyed = true; }
  bool* m_destroyed;
};

TEST(IKvObject, QueryAnswersItsOwnIdsThenWalksTheInterfaceTableInOrder) {
  Thing thing;
  IKvObject* object = static_cast<IPartA*>(&thing);
  struct Case {
    const char* name;
    const IID& iid;
    void* expected;
    HRESULT hr;
  } cases[] = {
      {"IUnknown", IID_IUnknown, static_cast<IUnknown*>(object), S_OK},
      {"IKvObject", KT_IID_IKvObject, object, S_OK},
      {"part A", IID_PartA, static_cast<IPartA*>(&thing), S_OK},
      {"part B, first entry", IID_PartB, static_cast<IPartB*>(&thing), S_OK},
      {"unknown", IID_Unknown, nullptr, E_NOINTERFACE},
  };
  LONG refs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* out = &thing;
    EXPECT_EQ(object->QueryInterface(c.iid, &out), c.hr);
    EXPECT_EQ(out, c.expected);
    if (c.hr == S_OK) ++refs;
    EXPECT_EQ(object->GetKtRefCount(), refs);
    EXPECT_EQ(object->isKindOf(c.iid), c.hr == S_OK);
  }
  EXPECT_EQ(static_cast<IPartB*>(cases[3].expected)->WhoAmIToo(), 2);
  EXPECT_EQ(object->QueryInterface(IID_PartA, nullptr), E_POINTER);
  EXPECT_EQ(object->GetInterfaceCount(), 3);
  EXPECT_EQ(object->GetKtStatus(), 0u);
}

TEST(IKvObject, DefaultSlotsAnswerTheirDefaults) {
  Plain plain;
  void* out = &plain;
  EXPECT_EQ(plain.QueryInterface(IID_PartA, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(*plain.getTypeID(), KT_IID_IKvObject);
  EXPECT_EQ(plain._onResetGrpPtrs(), E_NOTIMPL);
  EXPECT_EQ(plain._onAppendGrpObjPtrs(nullptr, true), E_NOTIMPL);
  // The null work id: zero GUID, index -1.
  unsigned char bytes[20];
  std::memcpy(bytes, &plain.getWorkID(), sizeof bytes);
  const unsigned char nullId[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(bytes, nullId, sizeof bytes), 0);
  EXPECT_EQ(plain.GetKtRefCount(), 0);
}

TEST(IKvObject, LastReleaseDestroysOnceAndOverReleaseIsMisuse) {
  bool destroyed = false;
  IKvObject* object = static_cast<IPartA*>(new Thing(&destroyed));
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0u);  // the destructor's own AddRef/Release pair destroys nothing more
  EXPECT_TRUE(destroyed);

  Plain plain;
  EXPECT_EQ(plain.Release(), 0u);
  EXPECT_THAT(kvs::testing::misuseLog(),
              ::testing::ElementsAre("IKvObject::Release: the reference count is already 0"));
  kvs::testing::acknowledgeMisuse();
}

TEST(IKvObject, QueriesPassedToAnOwnerAreGuardedAgainstReEntry) {
  Thing child;
  Thing owner;
  // Two objects that own each other: an id neither answers goes round once and stops.
  child.m_owner = static_cast<IPartA*>(&owner);
  owner.m_owner = static_cast<IPartA*>(&child);
  void* out = &child;
  EXPECT_EQ(child.QueryInterface(IID_Unknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(child.m_passedOn, 1);
  EXPECT_EQ(owner.m_passedOn, 1);  // asked once; the child's guard bit stops it passing back
  EXPECT_EQ(child.GetKtStatus(), 0u);
  EXPECT_EQ(owner.GetKtStatus(), 0u);

  // An owner that answers: its part, with the reference on the owner.
  Plain answering;
  answering.AddInterface(IID_Unknown, static_cast<IKvObject*>(&answering));
  child.m_owner = &answering;
  EXPECT_EQ(child.QueryInterface(IID_Unknown, &out), S_OK);
  EXPECT_EQ(out, &answering);
  EXPECT_EQ(answering.GetKtRefCount(), 1);
  EXPECT_EQ(child.GetKtRefCount(), 0);

  // While the guard bit is set on either side nothing is passed on.
  answering.SetKtStatusBits(KT_STATUS_REENTRY_GUARD);
  EXPECT_EQ(child.QueryInterface(IID_Unknown, &out), E_NOINTERFACE);
  answering.ClearKtStatusBits(KT_STATUS_REENTRY_GUARD);

  // An owner that throws counts as no answer, and the guard bit is cleared again.
  child.m_owner = static_cast<IPartA*>(&owner);
  owner.m_throws = true;
  out = &child;
  EXPECT_EQ(child.QueryInterface(IID_Unknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(child.GetKtStatus(), 0u);
}

TEST(IMObject, StartsAtOneLivesInAKtBlockAndIsDeletedAtZero) {
  const std::size_t before = kvs::testing::kt::liveBlocks().size();
  bool destroyed = false;
  Progress* progress = new Progress(&destroyed);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->GetRefCount(), 1);
  const auto blocks = kvs::testing::kt::liveBlocks();
  ASSERT_EQ(blocks.size(), before + 1);
  EXPECT_EQ(blocks.back().file, "KVSTypes.h");
  EXPECT_EQ(blocks.back().line, 1360);
  EXPECT_EQ(blocks.back().kind, 0);
  EXPECT_EQ(blocks.back().size, sizeof(Progress));

  EXPECT_EQ(progress->AddRef(), 2u);
  EXPECT_EQ(progress->Release(), 1u);
  EXPECT_EQ(progress->Release(), 0u);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), before);
}

TEST(IMObject, AFailedAllocationGivesNullAndRunsNoConstructor) {
  bool destroyed = false;
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(new Progress(&destroyed), nullptr);
  EXPECT_FALSE(destroyed);
}

}  // namespace KVS_UNITY_ID
}  // namespace
