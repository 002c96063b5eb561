// The custom entity's multi-mode grip extension and the grip callbacks of operation status, tooltip,
// click, right-click menu and menu command.
#include "KVSHostGate/ModuleState.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"
#include "kvsBaseObject/CKvMultiModesGripPE.h"
#include "kvsBaseObject/GripCallbacks.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/kvsDbObject.h"

#include "CarrierTesting.h"
#include "GateHostFixture.h"
#include "GripTesting.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/KvGripData.h>
#include <KvxCtl/KvxImages.h>
#include <KvxCtl/Testing/GripSamples.h>
#include <Windows/GdiPlus.h>
#include <Windows/Menus.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/ExchangeTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/GdiPlusTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/MenuTesting.h>

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbGrip.h>
#include <Host/AcDbGripData.h>
#include <Host/AcDbMultiModesGripPE.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestGripRecipe;
using kvs::testing::gate::GripNotedEntity;
using kvs::testing::gate::NewGripPlatform;
using kvs::testing::host::GripSession;

// Tests look for this text inside a longer report, so its spelling must match the reported
// expression exactly, odd words included.
constexpr const char* kModeArgumentsText = "RETERRIF3 marco, expr: !pThis->isKindOf(kvsDbObject::desc()) || !pGripData ";
// A made-up handle that is only compared and used as a key. SetUp registers the gate's resources
// under it and TearDown takes them away under the same value.
const HINSTANCE kModesModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A971});

// The journal grows until it is cleared. SetUp empties it, so a test reads the grip calls made
// since then or since its own last clear.
std::vector<std::string> ModeGripJournal() { return kvs::testing::journal("kvxctl.grips").lines(); }

// With the default flags of 0 the grip is neither a trigger nor a menu grip; the click and menu
// tests pass KVS_GRIP_TRIGGER or KVS_GRIP_MENU.
TestGripRecipe ModesRecipe(const std::string& name, DWORD flags = 0) {
  TestGripRecipe recipe;
  recipe.name = name;
  recipe.flags = flags;
  recipe.point = KvGePoint3d(1, 2, 3);
  return recipe;
}

// Every field set here has its own value, so a conversion that swaps two fields, such as cursor
// type 2 and action type 1, fails a check.
KvGripMode PlatformMode(std::uint32_t number, const char16_t* keywords) {
  KvGripMode mode;
  mode.m_mode = number;
  mode.m_displayString = u"Display";
  mode.m_cliDisplayString = u"Cli";
  mode.m_cliPromptString = u"Prompt";
  mode.m_cliKeywordList = keywords;
  mode.m_cursorType = 2;
  mode.m_actionType = 1;
  mode.m_commandString = u"CMD";
  return mode;
}

// A platform grip whose menu answer a test sets, with no items.
class MenuAnswerGrip : public KvGripData {
 public:
  explicit MenuAnswerGrip(HRESULT answer) : m_answer(answer) {}
  // The array is left untouched, so an answer of S_OK comes with zero items and only the size half
  // of the handler's check can refuse it.
  HRESULT GetMenu(KvsArray<KvGripMenuItem>&) override { return m_answer; }

 private:
  HRESULT m_answer;
};

class GripModesTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    // The class has to be registered before a test builds a carrier or the callbacks ask for its
    // kind.
    kvsDbObject::rxInit();
    kvs::testing::kvtyp::defParams().setParam(1048, 1);
    // Kept before the next line overwrites it, because TearDown puts it back for the tests that
    // follow.
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kModesModule;
    kvs::gate::RegisterGateResources(kModesModule);
    kvs::testing::journal("kvxctl.grips").clear();
  }
  void TearDown() override {
    // A right click leaves a grip of the test in this global. Clearing it keeps the next test from
    // starting with that pointer.
    gpHotGrip = nullptr;
    kvs::gate::UnregisterGateResources(kModesModule);
    TheModuleState().instance = m_previousInstance;
    // Repeated here so that a test that stops between its two language switches does not leave
    // Russian texts to the next one.
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    // The ids are dropped by database, so this comes before the base class tears down.
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A carrier in model space with a noting platform entity whose shape hands out grips of the recipes.
  AcDbObjectId AppendGripCarrier(const std::vector<TestGripRecipe>& recipes) {
    // Each call replaces m_platform, so the fixture holds the platform entity of the last carrier
    // only. The recipes go onto its shape before the carrier is appended, and so before a session
    // can ask for grips.
    m_platform = NewGripPlatform();
    kvs::testing::gate::GripShape(m_platform.p)->gripRecipes = recipes;
    return kvs::testing::gate::AppendCarrier(m_db, m_platform.p);
  }

  MObjPtr<GripNotedEntity> m_platform;
  HINSTANCE m_previousInstance = nullptr;
};

// ---- The multi-mode extension ----

TEST_F(GripModesTest, MultiModeExtensionConvertsAndSwitchesThePlatformModes) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  kvsDbObject carrier;
  carrier.setDbObject(platform.p);
  TestGripRecipe recipe = ModesRecipe("m");
  // The host's number is the platform's plus 100, so 0 and 3 must come back as 100 and 103. The
  // first mode brings its own keywords and keeps them; the second brings none and comes back with
  // a text of the gate.
  recipe.modes = {PlatformMode(0, u"A B"), PlatformMode(3, u"")};
  recipe.currentMode = 3;
  // Grips come out in recipe order: index 0 has the two modes, index 1 has none.
  kvs::testing::gate::GripShape(platform.p)->gripRecipes = {recipe, ModesRecipe("none")};
  GripSession session;
  ASSERT_EQ(session.select(&carrier), 2);
  AcDbGripData* withModes = session.gripData(&carrier, 0);
  AcDbGripData* without = session.gripData(&carrier, 1);
  CKvMultiModesGripPE& pe = MultiModesGripObject();

  AcArray<AcDbMultiModesGripPE::GripMode> modes;
  // 77 belongs to no mode, so finding it again after the call proves that the output was left
  // alone. A caller learns the current mode from mode() or modeEx().
  unsigned current = 77;
  ASSERT_TRUE(pe.getGripModes(&carrier, withModes, modes, current));
  EXPECT_EQ(current, 77u) << "never written";
  ASSERT_EQ(modes.length(), 2);
  EXPECT_EQ(modes[0].Mode, 100u);
  EXPECT_EQ(modes[0].DisplayString, u"Display");
  EXPECT_EQ(modes[0].CLIDisplayString, u"Cli");
  EXPECT_EQ(modes[0].CLIPromptString, u"Prompt");
  EXPECT_EQ(modes[0].CLIKeywordList, u"A B");
  // PlatformMode sets no tooltip, and the conversion does not fill the gap from the display
  // strings.
  EXPECT_EQ(modes[0].ToolTip, u"");
  EXPECT_EQ(modes[0].CursorType, 2);
  EXPECT_EQ(modes[0].ActionType, 1);
  EXPECT_EQ(modes[0].CommandString, u"CMD");
  EXPECT_EQ(modes[1].Mode, 103u);
  const std::u16string english = modes[1].CLIKeywordList;
  // The 22 characters end inside the fourth word, so the check pins the start of the keyword list
  // and leaves its tail free to change.
  EXPECT_EQ(english.substr(0, 22), u"STretch MOve ROtate SC");
  // The language changes between two calls on the same grip, which shows that the keyword text is
  // looked up at each call and not kept from the first.
  kvs::standin::SetResourceLanguage(LANG_RUSSIAN_RU);
  EXPECT_EQ(pe.modeEx(&carrier, withModes).CLIKeywordList.substr(0, 9), u"Растянуть") << "the gate's language";
  kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
  EXPECT_EQ(pe.modeEx(&carrier, withModes).Mode, 103u);
  EXPECT_EQ(pe.mode(&carrier, withModes), 103u);

  // An empty mode list answers false; platform mode 0 is 100; a change to 103 asks for 3 and answers
  // the platform's answer.
  AcArray<AcDbMultiModesGripPE::GripMode> none;
  EXPECT_FALSE(pe.getGripModes(&carrier, without, none, current));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(pe.mode(&carrier, without), 100u);
  auto* platformGrip = kvs::testing::testGripOf(static_cast<KvGripData*>(withModes->appData()));
  // The way back subtracts 100: the host asks for 100 and the journal below shows the platform
  // being asked for 0.
  EXPECT_TRUE(pe.setMode(&carrier, withModes, 100));
  EXPECT_EQ(pe.mode(&carrier, withModes), 100u);
  // recipe() gives a const reference, so the cast is what lets the test change the answer of a
  // grip that has already been handed out.
  const_cast<TestGripRecipe&>(platformGrip->recipe()).setModeAnswer = false;
  EXPECT_FALSE(pe.setMode(&carrier, withModes, 103));
  // The refused change is in the journal too: the extension passes each request on and returns the
  // platform's answer. Reading modes leaves no line here.
  EXPECT_EQ(ModeGripJournal(), (std::vector<std::string>{"TestGrip.setMode m 0", "TestGrip.setMode m 3"}));
  EXPECT_EQ(pe.gripType(&carrier, withModes), AcDbMultiModesGripPE::kPrimary);
  pe.reset(&carrier);
  // The recipe started in mode 3, so a reset to the starting mode would give 103. The 100 also
  // shows that the refused change to 103 did not stick.
  EXPECT_EQ(pe.mode(&carrier, withModes), 100u) << "reset does nothing";
  EXPECT_FALSE(Logged(kModeArgumentsText));
}

TEST_F(GripModesTest, MultiModeExtensionRefusesAnotherClassOrANullGripData) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  kvsDbObject carrier;
  carrier.setDbObject(platform.p);
  TestGripRecipe recipe = ModesRecipe("m");
  recipe.modes = {PlatformMode(2, u"K")};
  recipe.currentMode = 2;
  kvs::testing::gate::GripShape(platform.p)->gripRecipes = {recipe};
  GripSession session;
  ASSERT_EQ(session.select(&carrier), 1);
  // A plain host line is not a kvsDbObject, which makes it fail the kind check.
  AcDbLine line;
  struct Row {
    const char* name;
    AcDbEntity* entity;
    AcDbGripData* grip;
  };
  // Each row breaks one half of the check: the line comes with valid grip data, and the null grip
  // data comes with a valid carrier.
  const Row rows[] = {{"another class", &line, session.gripData(&carrier, 0)}, {"null grip data", &carrier, nullptr}};
  CKvMultiModesGripPE& pe = MultiModesGripObject();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t reports = m_monitor.texts().size();
    AcArray<AcDbMultiModesGripPE::GripMode> modes;
    unsigned current = 0;
    EXPECT_FALSE(pe.getGripModes(row.entity, row.grip, modes, current));
    EXPECT_TRUE(modes.isEmpty());
    // Real modes start at 100, so neither this 0 nor the 1 that modeEx gives below can be mistaken
    // for a platform mode.
    EXPECT_EQ(pe.mode(row.entity, row.grip), 0u);
    const AcDbMultiModesGripPE::GripMode neutral = pe.modeEx(row.entity, row.grip);
    EXPECT_EQ(neutral.Mode, 1u);
    EXPECT_TRUE(neutral.CLIKeywordList.empty());
    EXPECT_EQ(neutral.CursorType, 0);
    // 102 is the mode this grip really has (platform mode 2), so the refusal can only come from
    // the bad arguments.
    EXPECT_FALSE(pe.setMode(row.entity, row.grip, 102));
    const std::vector<std::u16string> texts = m_monitor.texts();
    // Four calls were made in this row, getGripModes, mode, modeEx and setMode, and each must add
    // exactly one report.
    ASSERT_EQ(texts.size(), reports + 4) << "each operation reports";
    EXPECT_NE(kvs::standin::ToUtf8(texts.back()).find(kModeArgumentsText), std::string::npos);
    // 80070057 is the HRESULT E_INVALIDARG.
    EXPECT_TRUE(Logged("ERROR(80070057)"));
  }
  EXPECT_TRUE(ModeGripJournal().empty()) << "the platform grip is never asked";
}

TEST_F(GripModesTest, TheClassIsRegisteredWithItsConstructorAndAClashAborts) {
  CKvMultiModesGripPE::rxInit();
  AcRxClass* const made = CKvMultiModesGripPE::desc();
  ASSERT_NE(made, nullptr);
  int version = -1, maintenance = -1;
  made->getClassVersion(version, maintenance);
  EXPECT_EQ(maintenance, 174);
  // Without a constructor in the class record, create() could not make an instance by class.
  ASSERT_NE(made->constructor(), nullptr);
  std::unique_ptr<AcRxObject> instance(made->create());
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(CKvMultiModesGripPE::cast(instance.get()), nullptr);
  CKvMultiModesGripPE::rxInit();  // still the host's class: nothing
  EXPECT_EQ(acrxFindAcRxClass(u"CKvMultiModesGripPE"), made);
  // The instance goes before its class record is deleted, since it must not outlive the class that
  // describes it.
  instance.reset();
  deleteAcRxClass(made);
  // A foreign class now holds the name. rxInit must not adopt it: it finds a class that is not its
  // own and aborts.
  AcRxClass* const other = newAcRxClass(u"CKvMultiModesGripPE", u"AcRxObject");
  // Cleared so that the exact comparison below sees the abort line and not the registrations
  // before it.
  kvs::testing::journal("host.classes").clear();
  EXPECT_THROW(CKvMultiModesGripPE::rxInit(), AcRxAbort);
  EXPECT_EQ(kvs::testing::journal("host.classes").lines(), std::vector<std::string>{"abort Class mismatch"});
  CKvMultiModesGripPE::rxUninit();
  EXPECT_EQ(acrxFindAcRxClass(u"CKvMultiModesGripPE"), other) << "not the module's to delete";
  // The test made this class, so it has to free the name itself, or the next rxInit in the process
  // would abort as well.
  deleteAcRxClass(other);
}

// ---- Operation status and tooltip ----

TEST_F(GripModesTest, OperationStatusesZeroToNineReachThePlatformGrip) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  kvsDbObject carrier;
  carrier.setDbObject(platform.p);
  TestGripRecipe tipped = ModesRecipe("s");
  tipped.toolTip = u"Length";
  kvs::testing::gate::GripShape(platform.p)->gripRecipes = {tipped};
  GripSession session;
  ASSERT_EQ(session.select(&carrier), 1);
  AcDbGripData* grip = session.gripData(&carrier, 0);
  // The loop runs one past the last status that is passed on: eleven calls go in, 0 to 10, and ten
  // lines must come out.
  for (int status = 0; status <= 10; ++status)
    KvGripOpStatusCallback(grip, AcDbObjectId::kNull, static_cast<AcDbGripOperations::GripStatus>(status));
  std::vector<std::string> expected;
  for (int status = 0; status <= 9; ++status) expected.push_back("TestGrip.onGripStatus s " + std::to_string(status));
  EXPECT_EQ(ModeGripJournal(), expected) << "10 dropped";
  EXPECT_EQ(session.toolTip(&carrier, 0), u"Length");

  // Without application data: the status is ignored quietly, the tooltip empty and reported; a null grip
  // data is reported by both.
  AcDbGripData bare;
  // The ten lines from above would otherwise hide whether the bare grip data reached a grip.
  kvs::testing::journal("kvxctl.grips").clear();
  const std::size_t reports = m_monitor.texts().size();
  KvGripOpStatusCallback(&bare, AcDbObjectId::kNull, AcDbGripOperations::kMove);
  EXPECT_TRUE(ModeGripJournal().empty());
  EXPECT_EQ(m_monitor.texts().size(), reports);
  EXPECT_EQ(std::u16string(KvGripToolTipCallback(&bare)), u"");
  // The two tooltip reports differ in the expression: pGD is named when the grip data has no
  // platform grip, pThis when the grip data itself is null.
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: IsInvalidPtr(pGD) "));
  EXPECT_EQ(std::u16string(KvGripToolTipCallback(nullptr)), u"");
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: IsInvalidPtr(pThis) "));
  KvGripOpStatusCallback(nullptr, AcDbObjectId::kNull, AcDbGripOperations::kMove);
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: IsInvalidPtr(pThis) "));
}

// ---- Clicks ----

TEST_F(GripModesTest, ATriggerGripRunsItsActionAndAsksForNewGrips) {
  const AcDbObjectId id = AppendGripCarrier({ModesRecipe("t", KVS_GRIP_TRIGGER)});
  // The second pass makes the callback's own opening of the entity fail. The command and the
  // answer must stay the same; only the highlight drops out.
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    {
      GripSession session;
      ASSERT_EQ(session.select(entity), 1);
      AcDbGripData* grip = session.gripData(entity, 0);
      ASSERT_TRUE(grip->isTriggerGrip());
      // Set after the entity is open and its grips are selected, so the failure hits the callback
      // and not the preparation.
      if (!opens) kvs::testing::host::failOpen(id, Acad::eWasErased);
      // Opening and selecting may have written to these channels, so they are emptied right before
      // the call under test.
      for (const char* channel : {"kvtyp.objmgr", "kvxctl.grips", "host.gfx"}) kvs::testing::journal(channel).clear();
      EXPECT_EQ(KvGripHotGripCallback(grip, id, 0), AcDbGripOperations::eGetNewGripPoints);
      std::vector<std::string> order;
      // Merging puts the entries of the three channels into one sequence, which lets the test
      // check order across them: notice to the object manager, command, flush, highlight.
      for (const auto& entry : kvs::testing::merged({"kvtyp.objmgr", "kvxctl.grips", "host.gfx"}))
        order.push_back(entry.kind + (entry.text.empty() ? "" : " " + entry.text));
      std::vector<std::string> expected{"OnGripTrigger", "TestGrip.runCommand t 0", "Flush"};
      if (opens) expected.push_back("highlight " + kvs::testing::host::idName(id) + " -");
      EXPECT_EQ(order, expected);
      // The failing open must not reach later opens, here or in another test.
      kvs::testing::faults().clear();
      // A trigger grip acts at once and does not join the selected grips, unlike the plain grips
      // in the next test.
      EXPECT_EQ(gSelectedGrips.GetCount(), 0);
    }
    entity->close();
  }
}

TEST_F(GripModesTest, ClickingAGripTwiceLeavesTheSelectionAsItWas) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  kvsDbObject carrier;
  carrier.setDbObject(platform.p);
  kvs::testing::gate::GripShape(platform.p)->gripRecipes = {ModesRecipe("a"), ModesRecipe("b")};
  GripSession session;
  ASSERT_EQ(session.select(&carrier), 2);
  AcDbGripData* a = session.gripData(&carrier, 0);
  // The second grip is put in by hand, so the counts go 1, 2, 1 and show that a click adds or
  // removes its own grip and leaves the others.
  gSelectedGrips.Add(session.gripData(&carrier, 1));
  EXPECT_EQ(session.click(&carrier, 0), AcDbGripOperations::eOk);
  EXPECT_TRUE(gSelectedGrips.Contains(a));
  EXPECT_EQ(gSelectedGrips.GetCount(), 2);
  EXPECT_EQ(session.click(&carrier, 0), AcDbGripOperations::eOk);
  EXPECT_FALSE(gSelectedGrips.Contains(a));
  EXPECT_EQ(gSelectedGrips.GetCount(), 1);
  EXPECT_TRUE(ModeGripJournal().empty()) << "no action";

  AcDbGripData bare;
  EXPECT_EQ(KvGripHotGripCallback(&bare, AcDbObjectId::kNull, 0), AcDbGripOperations::eFailure);
  EXPECT_EQ(KvGripHotGripCallback(nullptr, AcDbObjectId::kNull, 0), AcDbGripOperations::eFailure);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: IsInvalidPtr(pThis) || IsInvalidPtr(pThis->appData()) "));
  // The two refused clicks changed nothing: the second grip is still the one selected.
  EXPECT_EQ(gSelectedGrips.GetCount(), 1);
}

// ---- The right-click menu ----

KvGripMenuItem MenuItem(const char16_t* text, std::int32_t id, std::int32_t icon = -1, bool checked = false) {
  KvGripMenuItem item;
  item.m_text = text;
  item.m_commandId = id;
  // The default of -1 means the item names no icon; the right-click test expects such an item to
  // get image 62 of the common list.
  item.m_icon = icon;
  item.m_checked = checked ? 1 : 0;
  return item;
}

// One menu item read back: "<position> <kind> <id> <text> <checked> <bitmap size and icon index>".
struct ReadItem {
  UINT type = 0, id = 0, state = 0;
  std::u16string text;
  HMENU sub = nullptr;
  Gdiplus::Bitmap* bitmap = nullptr;
};

// Items are read by position, because a separator and an item with a submenu both have id 0 and
// could not be told apart by id.
ReadItem ReadMenuItem(HMENU menu, int position) {
  ReadItem read;
  WCHAR text[64] = {};
  MENUITEMINFOW info{};
  // GetMenuItemInfoW fails if the structure size is not set.
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING | MIIM_BITMAP;
  info.dwTypeData = text;
  // The length includes the closing zero, so at most 63 characters of a text are read back.
  info.cch = 64;
  EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info));
  read.type = info.fType;
  read.id = info.wID;
  read.state = info.fState;
  read.text = text;
  read.sub = info.hSubMenu;
  // The menu's bitmap field carries a pointer to a GDI+ bitmap object here, not a GDI handle, so
  // it may only be cast back and never passed to a GDI call.
  read.bitmap = static_cast<Gdiplus::Bitmap*>(info.hbmpItem);
  return read;
}

TEST_F(GripModesTest, TheRightClickHandsTheHostThePlatformsMenu) {
  TestGripRecipe menuGrip = ModesRecipe("menu", KVS_GRIP_MENU);
  KvGripMenuItem more = MenuItem(u"More", 0);
  // The inner item is added before the parent goes into the recipe's menu below.
  more.m_subItems.Add(MenuItem(u"Inner", 21, 5));
  // One item for each case: own icon and check mark, empty text for a separator, a submenu, and an
  // item without an icon of its own.
  menuGrip.menu = {MenuItem(u"First", 11, 3, true), MenuItem(u"", 0), more, MenuItem(u"Plain", 12)};
  const AcDbObjectId id = AppendGripCarrier({menuGrip});
  const HIMAGELIST images = GetCommonImageList16x16();
  // The counts of live menus, bitmaps and icons are taken before the click, so the later checks
  // compare against them and do not depend on what already existed.
  const int menus = kvs::testing::menus::liveMenus();
  const int bitmaps = kvs::testing::gdiplus::liveImages();
  const int icons = kvs::testing::liveIcons();
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  {
    GripSession session;
    ASSERT_EQ(session.select(entity), 1);
    ASSERT_EQ(session.rightClick({{entity, 0}}, {entity}), AcDbGripOperations::eOk);
    EXPECT_EQ(gpHotGrip, session.gripData(entity, 0)->appData());
    EXPECT_EQ(session.menuName(), nullptr);
    const HMENU menu = session.menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    const ReadItem first = ReadMenuItem(menu, 0);
    EXPECT_EQ(first.type, MFT_OWNERDRAW);
    EXPECT_EQ(first.id, 11u);
    EXPECT_EQ(first.state, MFS_CHECKED);
    EXPECT_EQ(first.text, u"First");
    ASSERT_NE(first.bitmap, nullptr);
    EXPECT_EQ(first.bitmap->GetWidth(), 16u);
    EXPECT_EQ(first.bitmap->kvsSourceIcon(), ImageList_GetIcon(images, 3, ILD_NORMAL));
    // ImageList_GetIcon hands its caller an icon to destroy. Without this the test's own icon
    // would spoil the count of live icons below.
    EXPECT_TRUE(DestroyIcon(first.bitmap->kvsSourceIcon()));
    EXPECT_EQ(ReadMenuItem(menu, 1).type, MFT_SEPARATOR);
    const ReadItem sub = ReadMenuItem(menu, 2);
    EXPECT_EQ(sub.text, u"More");
    // An item that opens a submenu gets no bitmap, not even the default one.
    EXPECT_EQ(sub.bitmap, nullptr);
    EXPECT_EQ(sub.id, 0u);
    ASSERT_NE(sub.sub, nullptr);
    ASSERT_EQ(GetMenuItemCount(sub.sub), 1);
    const ReadItem inner = ReadMenuItem(sub.sub, 0);
    EXPECT_EQ(inner.id, 21u);
    EXPECT_EQ(inner.state, 0u);
    ASSERT_NE(inner.bitmap, nullptr);
    EXPECT_EQ(inner.bitmap->kvsSourceIcon(), ImageList_GetIcon(images, 5, ILD_NORMAL));
    EXPECT_TRUE(DestroyIcon(inner.bitmap->kvsSourceIcon()));
    const ReadItem plain = ReadMenuItem(menu, 3);
    EXPECT_EQ(plain.state, 0u);
    ASSERT_NE(plain.bitmap, nullptr);
    EXPECT_EQ(plain.bitmap->kvsSourceIcon(), ImageList_GetIcon(images, 62, ILD_NORMAL)) << "the default icon";
    EXPECT_TRUE(DestroyIcon(plain.bitmap->kvsSourceIcon()));
    EXPECT_EQ(kvs::testing::liveIcons(), icons) << "each icon handle destroyed";
    // Three bitmaps for four items and one inner item: First, Inner and Plain have one, the
    // separator and More do not.
    EXPECT_EQ(kvs::testing::gdiplus::liveImages(), bitmaps + 3);

    // The chosen item runs its command on the hot grip; the menu then closes.
    EXPECT_TRUE(session.chooseMenuItem(12));
    // The command reaches the grip with the item's id, 12, and the grip is the one the right click
    // left in gpHotGrip.
    EXPECT_EQ(ModeGripJournal(), std::vector<std::string>{"TestGrip.runCommand menu 12"});
  }
  // The session's block ends first, so the grips are gone before their entity is closed.
  entity->close();
  // Back to the count before the click, so the submenu is gone as well as the main menu. Windows
  // does not free what an item's bitmap field points to, so the bitmaps are counted separately.
  EXPECT_EQ(kvs::testing::menus::liveMenus(), menus);
  EXPECT_EQ(kvs::testing::gdiplus::liveImages(), bitmaps);
}

TEST_F(GripModesTest, ARightClickWithoutAMenuAnswersFailure) {
  TestGripRecipe menuGrip = ModesRecipe("menu", KVS_GRIP_MENU);
  menuGrip.menu = {MenuItem(u"First", 11)};
  const AcDbObjectId id = AppendGripCarrier({menuGrip, ModesRecipe("other", KVS_GRIP_MENU)});
  // A carrier without a platform entity, for the row in which the hot grip is fine but the entity
  // behind the id is not.
  const AcDbObjectId bare = kvs::testing::gate::AppendCarrier(m_db, nullptr);
  const int menus = kvs::testing::menus::liveMenus();
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  // This grip and its data live on the stack outside the session's block, so they outlast the rows
  // that use them.
  MenuAnswerGrip emptyGrip(S_OK);
  AcDbGripData emptyData(AcGePoint3d(), &emptyGrip);
  {
    GripSession session;
    ASSERT_EQ(session.select(entity), 2);
    AcDbGripData* first = session.gripData(entity, 0);
    struct Row {
      const char* name;
      std::vector<AcDbGripData*> grips;
      std::vector<AcDbObjectId> entities;
      const char* text;  // reported, or null
    };
    // The first two rows are turned down quietly, as the menu serves one grip on one entity; the
    // others report. The same id given twice counts as two entities, because the number of ids
    // decides.
    const Row rows[] = {
        {"two hot grips", {first, session.gripData(entity, 1)}, {id}, nullptr},
        {"two entities", {first}, {id, id}, nullptr},
        {"no platform entity", {first}, {bare}, "RETERRIF3 marco, expr: IsInvalidPtr(gpHotGrip) || !pEnt.p "},
        {"a failing menu", {session.gripData(entity, 1)}, {id},
         "RETERRIF3 marco, expr: S_OK != gpHotGrip->GetMenu(items) || !items.GetSize() "},
        {"an empty menu", {&emptyData}, {id}, "RETERRIF3 marco, expr: S_OK != gpHotGrip->GetMenu(items) || !items.GetSize() "},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const std::size_t reports = m_monitor.texts().size();
      AcDbGripDataArray grips;
      for (AcDbGripData* grip : row.grips) grips.append(grip);
      AcDbObjectIdArray ids;
      for (const AcDbObjectId& each : row.entities) ids.append(each);
      // The name and the menu start as non-null junk, so finding null afterwards proves that the
      // handler clears its outputs even when it fails.
      ACHAR* name = reinterpret_cast<ACHAR*>(std::uintptr_t{1});
      HMENU menu = reinterpret_cast<HMENU>(std::uintptr_t{1});
      ContextMenuItemIndexPtr callback = nullptr;
      EXPECT_EQ(KvGripRtClickHandler(grips, ids, name, menu, callback), AcDbGripOperations::eFailure);
      EXPECT_EQ(name, nullptr);
      EXPECT_EQ(menu, nullptr);
      EXPECT_EQ(callback, nullptr);
      const std::vector<std::u16string> texts = m_monitor.texts();
      // Exactly one more report where a text is given and none otherwise, so a quiet refusal that
      // starts to report fails too.
      ASSERT_EQ(texts.size(), reports + (row.text ? 1 : 0));
      if (row.text) {
        EXPECT_NE(kvs::standin::ToUtf8(texts.back()).find(row.text), std::string::npos);
      }
      // Checked per row, so a menu begun and then abandoned shows up under the row that caused it.
      EXPECT_EQ(kvs::testing::menus::liveMenus(), menus);
    }
  }
  entity->close();
  // Without a hot grip the menu command is reported.
  gpHotGrip = nullptr;
  // The number is arbitrary: with no hot grip the command is reported before an id could matter.
  KvGripMenuCommandCallback(5);
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: IsInvalidPtr(gpHotGrip) "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
