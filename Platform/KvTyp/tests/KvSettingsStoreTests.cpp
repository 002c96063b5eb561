// The settings store object: made by the object manager, sections of (value, key) entries kept in
// KT's settings, and its test controls.
#include <KT/KT.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypSettingsStore.h>
#include <KvTyp/Testing/KvTypSettingsTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Programs.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;
using testing::IsEmpty;

// Exercises the settings store through the interface its callers use, both in process and across
// separate runs of a helper program. A store works on the section last opened, so OpenSection
// comes before adding, listing or removing entries. The fixture turns the listed keys and values
// into plain strings for comparison, while other tests read and write the same section through
// KT's profile functions to show that both reach the same data.
std::vector<std::u16string> Texts(const KvsArray<KvsStringW>& array) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < array.GetSize(); ++i) texts.emplace_back(static_cast<const WCHAR*>(array[i]));
  return texts;
}

// The store as the caller gets it: made for its class, queried for the interface of the same id.
IKvSettingsStore* MakeStore() {
  IKvObject* object = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvSettingsStore, &object)) || !object) return nullptr;
  void* store = nullptr;
  // The creation reference is dropped whatever the query answered: on success the caller owns the
  // one reference left and must release it, and on failure nothing is leaked.
  const HRESULT hr = object->QueryInterface(IID_IKvSettingsStore, &store);
  object->Release();
  return SUCCEEDED(hr) ? static_cast<IKvSettingsStore*>(store) : nullptr;
}

// Each test gets its own store with no section open yet, and must open one before calling Keys or
// Pairs.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_store = MakeStore();
    ASSERT_NE(m_store, nullptr);
  }
  void TearDown() override {
    // Google Test still runs TearDown after a fatal failure in SetUp, so the pointer can be null
    // here.
    if (m_store) m_store->Release();
  }
  std::vector<std::u16string> Keys() {
    KvsArray<KvsStringW> keys;
    m_store->GetKeys(keys);
    return Texts(keys);
  }
  std::vector<std::u16string> Pairs() {
    KvsArray<KvsStringW> values, keys;
    // GetValues fills two arrays matched by index, so entry i is joined as value@key; Browser
    // stored under key 0 becomes Browser@0.
    m_store->GetValues(values, keys);
    std::vector<std::u16string> pairs;
    for (int i = 0; i < values.GetSize(); ++i)
      pairs.push_back(std::u16string(static_cast<const WCHAR*>(values[i])) + u"@" + static_cast<const WCHAR*>(keys[i]));
    return pairs;
  }
  IKvSettingsStore* m_store = nullptr;
};

TEST_F(SettingsStoreTest, EntriesAreListedInStoredOrderAndRemovedByKeyOrValue) {
  ASSERT_EQ(m_store->OpenSection(u"KvProbe.dll", u"groups"), S_OK);
  EXPECT_THAT(Keys(), IsEmpty());
  for (auto [value, key] : {std::pair{u"Browser", u"0"}, {u"Layers", u"1"}, {u"Styles", u"0"}, {u"Odd|=% name", u"2"}})
    ASSERT_EQ(m_store->AddValue(key, value), S_OK);
  // A key is listed once, where it first appears: the entries carry keys 0, 1, 0, 2 and the answer
  // is 0, 1, 2.
  EXPECT_THAT(Keys(), ElementsAre(u"0", u"1", u"2"));
  EXPECT_THAT(Pairs(), ElementsAre(u"Browser@0", u"Layers@1", u"Styles@0", u"Odd|=% name@2"));

  EXPECT_EQ(m_store->RemoveValue(u"Browser"), S_OK);
  EXPECT_EQ(m_store->RemoveValue(u"Browser"), S_FALSE);
  // A new entry goes to the end, so Browser, first in the list before its removal, now follows
  // Styles.
  EXPECT_EQ(m_store->AddValue(u"1", u"Browser"), S_OK);
  EXPECT_EQ(m_store->RemoveKey(u"2"), S_OK);
  EXPECT_EQ(m_store->RemoveKey(u"2"), S_FALSE);
  EXPECT_THAT(Pairs(), ElementsAre(u"Layers@1", u"Styles@0", u"Browser@1"));

  // A key without a value, and another section of the same module kept apart.
  ASSERT_EQ(m_store->OpenSection(u"KvProbe.dll", u"hidden"), S_OK);
  // A null value is kept as an empty one, so the pair reads @Layers; an empty key, by contrast, is
  // refused below.
  EXPECT_EQ(m_store->AddValue(u"Layers", nullptr), S_OK);
  EXPECT_THAT(Pairs(), ElementsAre(u"@Layers"));
  EXPECT_EQ(m_store->AddValue(u"", u"x"), E_INVALIDARG);
}

TEST_F(SettingsStoreTest, WhatItWritesIsKtsValueOfTheModuleAndSection) {
  ASSERT_EQ(m_store->OpenSection(u"KvProbe.dll", u"groups"), S_OK);
  m_store->AddValue(u"0", u"Browser");
  m_store->AddValue(u"1", u"Two words");
  const KvsStringW stored = KtGetProfileString(u"KvProbe.dll", u"groups", u"");
  // Entries are stored as key=value joined by a bar, with the space written as %20. The escaping
  // lets the name with a bar, an equals sign and a percent sign in the test above come back whole.
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(stored)), u"0=Browser|1=Two%20words");

  // Written through KT, read through the store: one store.
  KtWriteProfileString(u"KvProbe.dll", u"groups", u"3=Layers|3=Styles");
  // The section was opened before KT replaced its text, yet the new entries are listed without
  // reopening it. Both survive although they share key 3.
  EXPECT_THAT(Pairs(), ElementsAre(u"Layers@3", u"Styles@3"));
}

TEST(SettingsStoreControlTest, TheStoreCanBeAbsentAndASectionUnopenable) {
  kvs::testing::kvtyp::setSettingsStoreAbsent(true);
  // Starting from a non-null pointer shows that a failed creation overwrites it with null.
  IKvObject* object = reinterpret_cast<IKvObject*>(0x1);
  EXPECT_EQ(gpKvObjManager->CreateObject(CLSID_KvSettingsStore, &object), E_FAIL);
  EXPECT_EQ(object, nullptr);
  kvs::testing::kvtyp::setSettingsStoreAbsent(false);

  kvs::testing::kvtyp::makeSettingsSectionUnopenable(u"KvProbe.dll", u"hidden");
  IKvSettingsStore* store = MakeStore();
  ASSERT_NE(store, nullptr);
  // The store object itself can still be made; the failure comes on opening, and leaves no section
  // for AddValue to write to.
  EXPECT_EQ(store->OpenSection(u"KvProbe.dll", u"hidden"), E_FAIL);
  EXPECT_EQ(store->AddValue(u"key", u"value"), E_UNEXPECTED);  // no section open
  EXPECT_EQ(store->OpenSection(u"KvProbe.dll", u"groups"), S_OK);
  EXPECT_EQ(store->OpenSection(nullptr, u"groups"), E_FAIL);
  store->Release();
}

// What one run of a program writes, the next run reads back: the store is KT's settings, which a program
// keeps in KvSettings.ini beside itself.
TEST(SettingsStoreProgramTest, ASecondRunReadsWhatTheFirstWrote) {
  const std::filesystem::path program = KVS_SETTINGS_STORE_PROGRAM;
  const std::filesystem::path file = program.parent_path() / "KvSettings.ini";
  // A file left by an earlier run could satisfy the read, so it is removed before the writing run.
  std::filesystem::remove(file);
  const kvs::testing::ProgramRun write = kvs::testing::runProgram(program, {"write"});
  EXPECT_EQ(write.exitCode, 0) << write.errors;
  EXPECT_TRUE(std::filesystem::exists(file));
  const kvs::testing::ProgramRun read = kvs::testing::runProgram(program, {});
  EXPECT_EQ(read.exitCode, 0) << read.errors;
  EXPECT_EQ(read.output, "Tools Left|Docked\nLayers a=b c\n");
  std::filesystem::remove(file);
  // With the file gone the program still exits with 0 and prints nothing: missing settings count
  // as empty, not as an error.
  const kvs::testing::ProgramRun fresh = kvs::testing::runProgram(program, {});
  EXPECT_EQ(fresh.exitCode, 0) << fresh.errors;
  EXPECT_EQ(fresh.output, "");
}

}  // namespace KVS_UNITY_ID
}  // namespace
