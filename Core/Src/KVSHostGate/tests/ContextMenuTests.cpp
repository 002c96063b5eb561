// The context menus: registration with the host, the object menu over selections of platform entities
// (the intersection of their commands, one-object-only entries, sub-menus, separators), item images
// from the platform's resource module, the chosen item's command, and the default menu's popup.
#include "Commands/CKvCommandRegistry.h"
#include "ContextMenu/CKvContextMenu.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include "BridgeHostFixture.h"

#include <IKvNativeGate.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/GdiPlus.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/GdiPlusTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/MenuTesting.h>
#include <Windows/Menus.h>

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/UIContextTesting.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;

// A command entry: text (empty: separator), command name, one-object-only, sub-commands.
ContextCommandEntry Entry(const char16_t* text, const char16_t* command = u"", bool oneOnly = false,
                          std::vector<ContextCommandEntry> subs = {}) {
  ContextCommandEntry entry;
  entry.m_text = text;
  entry.m_commandName = command;
  entry.m_oneObjectOnly = oneOnly ? 1 : 0;
  for (const ContextCommandEntry& sub : subs) entry.m_subCommands.Add(sub);
  return entry;
}

std::string Pointer(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

// A native gate that notes the command lines it is asked to run.
class RecordingGate : public IKvNativeGate {
 public:
  HRESULT ExecuteCommand(const WCHAR* line, bool addPrefix, void* argument, bool noUnderscore) override {
    calls.push_back(kvs::standin::ToUtf8(line) + " " + std::to_string(addPrefix) + " " +
                    (argument ? "arg" : "0") + " " + std::to_string(noUnderscore));
    return S_OK;
  }
  Lines calls;
};

class ContextMenuTest : public kvs::testing::gate::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    kvs::testing::menus::checkMenusAtEnd();
    kvs::testing::gdiplus::checkImagesAtEnd();
    m_previousGate = gpKvNativeGate;
    gpKvNativeGate = &m_gate;
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    kvs::testing::kvxctl::entityPrototypeAnswers().contextMenu = [this](CDbEntityPrototype& entity,
                                                                        KvsArray<ContextCommandEntry>& commands) {
      for (const auto& [id, list] : m_commands)
        if (id == entity.m_ID)
          for (const ContextCommandEntry& entry : list) commands.Add(entry);
      return S_OK;
    };
  }
  void TearDown() override {
    gpKvNativeGate = m_previousGate;
    gpKvCommandRegistry = m_previousRegistry;
    m_bound.clear();
    BridgeTest::TearDown();
  }

  // A host line bound to a platform entity that offers the commands.
  AcDbObjectId Entity(std::vector<ContextCommandEntry> commands) {
    const AcDbObjectId id = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    MObjPtr<kvs::testing::SampleDbEntity> bound(new kvs::testing::SampleDbEntity);
    IKvObject* sink = nullptr;
    EXPECT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(bound.p), &sink), S_OK);
    EXPECT_TRUE(gIdsManager.Link(bound->m_ID, id));
    EXPECT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvObject*>(static_cast<IKvDbObject*>(bound.p))), S_OK);
    m_commands.emplace_back(bound->m_ID, std::move(commands));
    m_bound.push_back(bound);
    return id;
  }
  // The object menu for the selection, as the host asks for it.
  static HMENU ObjectMenu(const AcDbObjectIdArray& selection) {
    return *static_cast<HMENU*>(gObjectContextMenu.getMenuContext(kvsDbObject::desc(), selection, {}));
  }
  static AcDbObjectIdArray Ids(std::initializer_list<AcDbObjectId> ids) {
    AcDbObjectIdArray array;
    for (const AcDbObjectId& id : ids) array.append(id);
    return array;
  }
  // A command registered with the module's registry under its bare name, with a bitmap resource name.
  // It has a handler: KT answers that records are copied, and a record without one is refused.
  void Command(const char16_t* name, const char16_t* bitmap) {
    kvsCmd command([](void*) {}, name, KVS_CMD_NO_PREFIX);
    command.m_strBitmap = bitmap;
    ASSERT_EQ(m_registry.RegisterCommand(&command), S_OK);
  }

  RecordingGate m_gate;
  IKvNativeGate* m_previousGate = nullptr;
  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  std::vector<std::pair<kvsWorkID, std::vector<ContextCommandEntry>>> m_commands;
  std::vector<MObjPtr<kvs::testing::SampleDbEntity>> m_bound;
};

// Add and remove: the object menu for each class the dictionary has, the default menu under the
// product's title; a class missing from the dictionary is skipped.
TEST_F(ContextMenuTest, SetContextMenusAddsAndRemoves) {
  void* const app = reinterpret_cast<void*>(0x5eed);
  const std::string object = Pointer(&gObjectContextMenu), fallback = Pointer(&gDefaultContextMenu);
  kvs::testing::journal("host.ui").clear();
  KvSetContextMenus(app, 1);
  EXPECT_EQ(kvs::testing::journal("host.ui").lines(),
            (Lines{"addObjectContextMenu AcDbDimension " + object + " 0x5EED",
                   "addDefaultContextMenu " + fallback + " 0x5EED \"KvPlatform\""}))
      << "kvsDbObject is not registered yet";
  kvsDbObject::rxInit();
  kvs::testing::journal("host.ui").clear();
  KvSetContextMenus(app, 0);
  EXPECT_EQ(kvs::testing::journal("host.ui").lines(),
            (Lines{"removeObjectContextMenu kvsDbObject " + object, "removeObjectContextMenu AcDbDimension " + object,
                   "removeDefaultContextMenu " + fallback}));

  // The title: "Kavrix" for product 1 with context flag bit 28, else the product name.
  const struct {
    std::int32_t product;
    DWORD flags;
    const char16_t* title;
  } titles[] = {{1, 0x10000000, u"Kavrix"}, {1, 0, u"KvPlatform"}, {2, 0x10000000, u"KvPlatform"}};
  for (const auto& row : titles) {
    kvs::testing::kvtyp::context().setProductCode(row.product);
    kvs::testing::kvtyp::context().setFlags(row.flags);
    KvSetContextMenus(app, 1);
    const auto menus = kvs::testing::host::defaultContextMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].title, row.title) << row.product;
    EXPECT_EQ(kvs::testing::host::objectContextMenus().size(), 2u);
  }
  KvSetContextMenus(app, 0);
  EXPECT_TRUE(kvs::testing::host::objectContextMenus().empty());
  EXPECT_TRUE(kvs::testing::host::defaultContextMenus().empty());
}

// One table over selections: the menu offered is the commands all selected entities share, one-object
// entries only for one entity, sub-menus only with a command, separators kept; objects without the
// platform entity interface are skipped; more than 1000 objects get no menu.
TEST_F(ContextMenuTest, ObjectMenuOverSelections) {
  const ContextCommandEntry move = Entry(u"Move", u"KVMOVE"), copy = Entry(u"Copy", u"KVCOPY");
  const ContextCommandEntry edit = Entry(u"Edit", u"KVEDIT", true);
  const ContextCommandEntry more = Entry(u"More", u"", false, {Entry(u"Inner", u"KVINNER", true)});
  const ContextCommandEntry tools = Entry(u"Tools", u"", false, {Entry(u"Fit", u"KVFIT"), Entry(u"Trim", u"KVTRIM", true)});
  const AcDbObjectId a = Entity({move, Entry(u""), edit, more, tools});
  const AcDbObjectId b = Entity({move, Entry(u""), edit, more, tools, copy});
  const AcDbObjectId c = Entity({copy});
  const AcDbObjectId d = Entity({copy, move});
  const AcDbObjectId plain = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)));

  struct Row {
    const char* name;
    AcDbObjectIdArray selection;
    Lines menu;
    std::vector<std::string> commands;  // the item list in id order
  };
  const std::vector<Row> rows{
      {"one entity: every entry",
       Ids({a}),
       {"string 1000 \"Move\"", "separator", "string 1001 \"Edit\"", "popup \"More\"", "  string 1002 \"Inner\"",
        "popup \"Tools\"", "  string 1003 \"Fit\"", "  string 1004 \"Trim\""},
       {"KVMOVE", "KVEDIT", "KVINNER", "KVFIT", "KVTRIM"}},
      {"two entities: no one-object entries, no empty sub-menu",
       Ids({a, b}),
       {"string 1000 \"Move\"", "separator", "popup \"Tools\"", "  string 1001 \"Fit\""},
       {"KVMOVE", "KVFIT"}},
      {"an object without the entity interface is skipped",
       Ids({plain, a}),
       {"string 1000 \"Move\"", "separator", "string 1001 \"Edit\"", "popup \"More\"", "  string 1002 \"Inner\"",
        "popup \"Tools\"", "  string 1003 \"Fit\"", "  string 1004 \"Trim\""},
       {"KVMOVE", "KVEDIT", "KVINNER", "KVFIT", "KVTRIM"}},
      {"three entities: the shared commands in the last one's order", Ids({b, d, c}), {"string 1000 \"Copy\""}, {"KVCOPY"}},
      {"the first two share nothing: the menu stays empty", Ids({a, c, d}), {}, {}},
      {"no platform entity", Ids({plain}), {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HMENU menu = ObjectMenu(row.selection);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(kvs::testing::menus::dumpMenu(menu), row.menu);
    std::vector<std::string> commands;
    for (int i = 0; i < gObjectContextMenu.m_items.GetSize(); ++i)
      commands.push_back(kvs::standin::ToUtf8(gObjectContextMenu.m_items[i].m_commandName.GetString()));
    EXPECT_EQ(commands, row.commands);
  }

  AcDbObjectIdArray many;
  for (int i = 0; i < 999; ++i) many.append(plain);
  many.append(d);
  EXPECT_EQ(kvs::testing::menus::dumpMenu(ObjectMenu(many)), (Lines{"string 1000 \"Copy\"", "string 1001 \"Move\""}))
      << "1000 objects";
  many.append(c);
  EXPECT_EQ(ObjectMenu(many), nullptr) << "1001 objects";
  EXPECT_EQ(kvs::testing::menus::liveMenus(), 0) << "the previous popup went";
}

// The chosen item runs its entry's command through the native gate; an id outside the list does
// nothing. The default menu passes its id to the main window.
TEST_F(ContextMenuTest, ChosenItemRunsItsCommand) {
  const AcDbObjectId a = Entity({Entry(u"One", u"KVONE"), Entry(u""), Entry(u"Two", u"KVTWO"), Entry(u"Three", u"KVTHREE")});
  kvsDbObject::rxInit();
  KvSetContextMenus(nullptr, 1);
  EXPECT_NE(kvs::testing::host::rightClick(kvsDbObject::desc(), {a}, 1002u), nullptr);
  EXPECT_EQ(m_gate.calls, Lines{"KVTHREE 1 0 0"});
  for (UINT outside : {999u, 1003u, 0u}) gObjectContextMenu.onCommand(outside);
  EXPECT_EQ(m_gate.calls.size(), 1u);

  ASSERT_NE(kvs::testing::host::openDocument(), nullptr) << "the host's main window comes with a document";
  gDefaultContextMenu.onCommand(4711);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, adsw_acadMainWnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(message.wParam, 4711u);
  KvSetContextMenus(nullptr, 0);
}

// The default menu is the sub-menu of the main window's menu bar named by either product name; none
// without a bar or a match.
TEST_F(ContextMenuTest, DefaultMenuFindsTheProductPopup) {
  ASSERT_NE(kvs::testing::host::openDocument(), nullptr) << "the host's main window comes with a document";
  const HWND main = adsw_acadMainWnd();
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu(), tkvl = CreatePopupMenu(), cyrillic = CreatePopupMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(cyrillic), u"ТКВЛ");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tkvl), u"TKVL");
  const auto defaultMenu = [] {
    return *static_cast<HMENU*>(gDefaultContextMenu.getMenuContext(nullptr, AcDbObjectIdArray(), {}));
  };
  EXPECT_EQ(defaultMenu(), nullptr) << "no menu bar";
  ASSERT_TRUE(SetMenu(main, bar));
  auto& context = kvs::testing::kvtyp::context();
  context.setProductCode(2);
  EXPECT_EQ(defaultMenu(), cyrillic) << "the first match by either name";
  context.setProductCode(1);
  EXPECT_EQ(defaultMenu(), nullptr) << "\"KvPlatform\" is on no item";
  context.setName(0, u"File");
  EXPECT_EQ(defaultMenu(), file);
  context.setFlags(0x10000000);
  EXPECT_EQ(defaultMenu(), nullptr) << "\"Kavrix\" is on no item";
  SetMenu(main, nullptr);
  DestroyMenu(bar);
}

// Items of commands with a bitmap are owner-drawn with the 16 x 16 image as item data, silver pixels
// transparent and the others unchanged; the second use of a name takes the cached image. A missing
// command record, bitmap or resource module gives a plain string item.
TEST_F(ContextMenuTest, ItemImagesFromTheResourceModule) {
  const HMODULE resources = LoadLibraryW(u"kvres.dll");
  ASSERT_NE(resources, nullptr);
  WCHAR path[1024] = {};
  ASSERT_GT(GetModuleFileNameW(resources, path, 1024), 0u);
  kvs::testing::kvtyp::context().setModulePath(path);
  Command(u"KVDRAW", u"KVS_CMD_LINE");
  Command(u"KVAGAIN", u"KVS_CMD_LINE");
  Command(u"KVTINY", u"KVS_CMD_TINY");
  Command(u"KVGONE", u"KVS_CMD_MISSING");
  Command(u"KVPLAIN", u"");
  const AcDbObjectId a = Entity({Entry(u"Draw", u"KVDRAW"), Entry(u"Again", u"KVAGAIN"), Entry(u"Tiny", u"KVTINY"),
                                 Entry(u"Gone", u"KVGONE"), Entry(u"Plain", u"KVPLAIN"), Entry(u"None", u"KVNONE")});
  const HMENU menu = ObjectMenu(Ids({a}));
  ASSERT_EQ(gObjectContextMenu.m_images.GetCount(), 1);
  Gdiplus::Bitmap* image = nullptr;
  ASSERT_TRUE(gObjectContextMenu.m_images.Lookup(KvsStringW(u"KVS_CMD_LINE"), image));
  const std::string data = Pointer(image);
  EXPECT_EQ(kvs::testing::menus::dumpMenu(menu),
            (Lines{"ownerdraw 1000 \"Draw\" data " + data, "ownerdraw 1001 \"Again\" data " + data,
                   "string 1002 \"Tiny\"", "string 1003 \"Gone\"", "string 1004 \"Plain\"", "string 1005 \"None\""}))
      << "the second use of a name takes the cached image; a bitmap below 16 x 16, a missing bitmap, an empty "
         "name and a missing record give plain items";
  MENUITEMINFOW info{};
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 1000, FALSE, &info));
  EXPECT_EQ(info.fType, MFT_OWNERDRAW);
  EXPECT_EQ(image->GetWidth(), 16u);
  EXPECT_EQ(image->GetHeight(), 16u);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      Gdiplus::Color pixel;
      ASSERT_EQ(image->GetPixel(x, y, &pixel), Gdiplus::Ok);
      const Gdiplus::ARGB expected =
          (x + y) % 2 == 0 ? 0x00C0C0C0u : 0xFF000000u | (Gdiplus::ARGB(x) << 16) | (Gdiplus::ARGB(y) << 8) | 0x40u;
      ASSERT_EQ(pixel.GetValue(), expected) << x << "," << y;
    }
  }

  // Built again: the same image from the cache, nothing loaded.
  const int images = kvs::testing::gdiplus::liveImages();
  EXPECT_EQ(kvs::testing::menus::dumpMenu(ObjectMenu(Ids({a})))[0], "ownerdraw 1000 \"Draw\" data " + data);
  EXPECT_EQ(kvs::testing::gdiplus::liveImages(), images);
  FreeLibrary(resources);
}

// Without the resource module every item is a plain string item.
TEST_F(ContextMenuTest, NoResourceModuleGivesPlainItems) {
  kvs::testing::kvtyp::context().setModulePath(u"/no/such/kvres.so");
  Command(u"KVDRAW", u"KVS_CMD_LINE");
  const AcDbObjectId a = Entity({Entry(u"Draw", u"KVDRAW")});
  EXPECT_EQ(kvs::testing::menus::dumpMenu(ObjectMenu(Ids({a}))), Lines{"string 1000 \"Draw\""});
  EXPECT_EQ(gObjectContextMenu.m_images.GetCount(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
