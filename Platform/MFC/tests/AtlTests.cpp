// Tests of the object template: creation with a count of 0, the COM map, deletion with the module
// lock, the creation fault point and the opt-in lock check.
#include <MFC/Atl.h>
#include <MFC/Testing/AtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

// {12345678-0000-4000-8000-0000000000B1} and B2: the test's interface and an id answered as an alias.
inline constexpr IID IID_IAtlSample = {0x12345678, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xB1}};
inline constexpr IID IID_IAtlSampleAlias = {0x12345678, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xB2}};
inline constexpr IID IID_IAtlSecond = {0x12345678, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xB3}};

struct IAtlSample : IUnknown {
  virtual int Value() = 0;
};
// A second interface with its own IUnknown base, so that the object has two distinct interface
// pointers to tell apart.
struct IAtlSecond : IUnknown {
  virtual int Twice() = 0;
};

int g_destroyed = 0;
// Starts at -1, which cannot equal the expected base + 1, so a destructor that never ran is
// noticed.
LONG g_locksInDestructor = -1;

class SampleObject : public CComObjectRootEx<CComSingleThreadModel>, public IAtlSample, public IAtlSecond {
 public:
  BEGIN_COM_MAP(SampleObject)
  COM_INTERFACE_ENTRY(IAtlSample)
  COM_INTERFACE_ENTRY_IID(IID_IAtlSampleAlias, IAtlSample)
  COM_INTERFACE_ENTRY(IAtlSecond)
  END_COM_MAP()

  ~SampleObject() {
    ++g_destroyed;
    // The count is sampled during destruction because reading it after Release cannot show whether
    // the lock outlived the class.
    g_locksInDestructor = kvs::testing::atl::lockCount();
  }
  int Value() override { return 7; }
  int Twice() override { return 14; }
};

using Sample = CComObject<SampleObject>;

// Its FinalConstruct always refuses, to show that CreateInstance passes on that exact status and
// leaves nothing behind.
class FailingConstruct : public CComObjectRootEx<CComSingleThreadModel>, public IAtlSample {
 public:
  BEGIN_COM_MAP(FailingConstruct)
  COM_INTERFACE_ENTRY(IAtlSample)
  END_COM_MAP()
  HRESULT FinalConstruct() { return E_ACCESSDENIED; }
  int Value() override { return 0; }
};


TEST(Atl, ObjectLifetimeHoldsOneModuleLock) {
  g_destroyed = 0;
  // Counts are compared with this starting value rather than with 0, so locks held elsewhere do
  // not matter.
  const LONG base = kvs::testing::atl::lockCount();
  Sample* object = nullptr;
  ASSERT_EQ(Sample::CreateInstance(&object), S_OK);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->m_dwRef, 0) << "a new object has count 0";
  EXPECT_EQ(kvs::testing::atl::lockCount(), base + 1);

  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(g_destroyed, 1) << "the last Release deletes it";
  EXPECT_EQ(g_locksInDestructor, base + 1) << "the lock is held while the class is destroyed";
  EXPECT_EQ(kvs::testing::atl::lockCount(), base) << "and given back after";
}

TEST(Atl, QueryInterfaceFollowsTheMap) {
  Sample* object = nullptr;
  ASSERT_EQ(Sample::CreateInstance(&object), S_OK);
  // The new object has count 0. Without this reference, the first Release in the loop would bring
  // the count from 1 to 0 and delete the object under test.
  object->AddRef();
  // The conversions adjust the address to each interface's part of the object; the table compares
  // these exact pointers.
  IAtlSample* first = object;
  IAtlSecond* second = object;
  struct Case {
    const char* what;
    IID iid;
    HRESULT status;
    void* expected;
  };
  // IUnknown is reached through the first interface because a direct conversion from the object
  // would be ambiguous between its two bases.
  const Case cases[] = {
      {"interface", IID_IAtlSample, S_OK, first},
      {"alias on the same interface", IID_IAtlSampleAlias, S_OK, first},
      {"second interface", IID_IAtlSecond, S_OK, second},
      {"IUnknown from the first entry", IID_IUnknown, S_OK, static_cast<IUnknown*>(first)},
      {"not listed", IID_IDispatch, E_NOINTERFACE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A non-null start value proves that a failed query writes null itself.
    void* answer = reinterpret_cast<void*>(0x1);
    ASSERT_EQ(object->QueryInterface(c.iid, &answer), c.status);
    EXPECT_EQ(answer, c.expected);
    // One reference is the test's own and a successful query adds one, giving 2; a refused query
    // must leave 1.
    EXPECT_EQ(object->m_dwRef, c.status == S_OK ? 2 : 1);
    // Gives back the query's reference through the pointer it answered, so each case starts at
    // count 1 again.
    if (answer) static_cast<IUnknown*>(answer)->Release();
  }
  EXPECT_EQ(second->Twice(), 14);
  EXPECT_EQ(object->QueryInterface(IID_IAtlSample, nullptr), E_POINTER);
  EXPECT_EQ(object->Release(), 0u);
}

TEST(Atl, CreationFailures) {
  const LONG base = kvs::testing::atl::lockCount();
  // Starts non-null, so the null check below shows that failure clears the output.
  Sample* object = reinterpret_cast<Sample*>(0x1);
  // Makes the first pass through the creation fault point fail, which must appear as
  // E_OUTOFMEMORY.
  kvs::testing::faults().failNth("mfc.atl.create", 1);
  EXPECT_EQ(Sample::CreateInstance(&object), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);

  CComObject<FailingConstruct>* failing = reinterpret_cast<CComObject<FailingConstruct>*>(0x1);
  EXPECT_EQ(CComObject<FailingConstruct>::CreateInstance(&failing), E_ACCESSDENIED);
  EXPECT_EQ(failing, nullptr);
  EXPECT_EQ(kvs::testing::atl::lockCount(), base) << "no lock kept by a failed creation";
  EXPECT_EQ(Sample::CreateInstance(nullptr), E_POINTER);
}

TEST(Atl, OptInCheckReportsALockLeftOver) {
  Sample* object = nullptr;
  ASSERT_EQ(Sample::CreateInstance(&object), S_OK);
  // Holds the object, and with it one module lock, so the end check has something to report.
  object->AddRef();
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty()) << "the check is opt-in";
  kvs::testing::atl::checkLocksAtEnd();
  // The message is built from the baseline in force: with a baseline of 0 it must name a count of
  // 1.
  const LONG base = kvs::testing::atl::lockBaseline();
  EXPECT_THAT(kvs::testing::runEndChecks(),
              testing::ElementsAre("mfc.atl: module lock count " + std::to_string(base + 1) + ", baseline " +
                                   std::to_string(base)));
  // This was the only reference, so the object goes, its lock is returned and the still enabled
  // check has nothing to report.
  object->Release();
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
