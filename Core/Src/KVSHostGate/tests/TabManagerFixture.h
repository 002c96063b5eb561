// Tab manager test fixture: the gate's data objects (the tab manager among them), the end checks of
// image lists and global blocks, a product name, and readers and writers of the saved layout sections.
// Every tab left is removed after the test.
#pragma once

#include "GateHostFixture.h"
#include "Palette/AcApTabManagerReactor.h"
#include "Palette/CAcadTabManager.h"
#include "Palette/KvPalette.h"
#include "Palette/KvPaletteSet.h"
#include "ToolWindowSample.h"

#include <Host/AdUiPalette.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypSettingsStore.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>
#include <MFC/Testing/DragTesting.h>
#include <Windows/Testing/ExchangeTesting.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::gate {

using Groups = std::vector<std::vector<std::string>>;
using Pairs = std::vector<std::pair<std::string, std::string>>;  // (key, value) in stored order

// The settings store the tab manager writes to.
inline MComQIPtr<IKvSettingsStore, &IID_IKvSettingsStore> TabStore(const WCHAR* section) {
  MComQIPtr<IKvSettingsStore, &IID_IKvSettingsStore> store;
  IKvObject* made = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvSettingsStore, &made)) || !made) return store;
  MObjPtr<IKvObject> held;
  held.Attach(made);
  store = held.p;
  if (store && store->OpenSection(u"KVSHostGate.dll", section) != S_OK) store.Release();
  return store;
}

// A section's entries as (key, value).
inline Pairs SectionPairs(const WCHAR* section) {
  Pairs pairs;
  auto store = TabStore(section);
  if (!store) return pairs;
  KvsArray<KvsStringW> values, keys;
  store->GetValues(values, keys);
  for (int i = 0; i < values.GetSize(); ++i)
    pairs.emplace_back(kvs::standin::ToUtf8(keys[i].GetString()), kvs::standin::ToUtf8(values[i].GetString()));
  return pairs;
}

// The saved "tab-manager" section as groups (by key number, names in stored order).
inline Groups SavedGroups() {
  Groups groups;
  for (const auto& [key, name] : SectionPairs(u"tab-manager")) {
    const long number = std::strtol(key.c_str(), nullptr, 10);
    if (number < 0 || number > 100) continue;  // damaged entries a test seeded
    const auto group = static_cast<std::size_t>(number);
    if (groups.size() <= group) groups.resize(group + 1);
    groups[group].push_back(name);
  }
  return groups;
}

// The keys of "tab-hidden".
inline std::vector<std::string> HiddenNames() {
  std::vector<std::string> names;
  for (const auto& [key, value] : SectionPairs(u"tab-hidden")) names.push_back(key);
  return names;
}

inline void Seed(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  auto store = TabStore(section);
  ASSERT_TRUE(!!store);
  ASSERT_EQ(store->AddValue(key, value), S_OK);
}

// The tab manager's layout groups in memory.
inline Groups LayoutGroups() {
  Groups groups;
  const CAcadTabManager::Layout& layout = gAcadTabManager.GetLayout();
  for (int g = 0; g < layout.GetSize(); ++g) {
    groups.emplace_back();
    for (int i = 0; i < layout[g].GetSize(); ++i) groups.back().push_back(kvs::standin::ToUtf8(layout[g][i].GetString()));
  }
  return groups;
}

inline std::string Text(const CString& text) { return kvs::standin::ToUtf8(text.GetString()); }

class TabManagerTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::checkImageListsAtEnd();
    kvs::testing::checkGlobalBlocksAtEnd();
    kvs::testing::kvtyp::context().setName(0, u"Kavrix");
  }
  void TearDown() override {
    gAcadTabManager.ShutdownTabManager();
    for (SampleToolWindow* window : {&m_a, &m_b, &m_c, &m_d})
      EXPECT_EQ(window->refs(), 1) << "a tool window's references are not back where they started";
    GateHostTest::TearDown();
  }

  // LoadTabLayout, then the tool windows added in order under the names.
  void LoadAndAdd(const std::vector<std::pair<SampleToolWindow*, const char16_t*>>& tabs) {
    gAcadTabManager.LoadTabLayout();
    for (const auto& [window, name] : tabs) ASSERT_EQ(gAcadTabManager.AddTab(window, name, 0, nullptr), S_OK);
  }
  static KvPalette* PaletteOf(SampleToolWindow& window) { return gAcadTabManager.GetPaletteOfWindow(&window); }
  static KvPaletteSet* SetOf(SampleToolWindow& window) { return gAcadTabManager.GetPaletteSetOfWindow(&window); }
  static HICON ProgramIcon() { return gpKvContext->GetIcon(KVS_CONTEXT_ICON_PROGRAM); }

  // Tool windows outlive the tab manager's shutdown in TearDown.
  SampleToolWindow m_a{u"a"}, m_b{u"b"}, m_c{u"c"}, m_d{u"d"};
};

}  // namespace kvs::testing::gate
