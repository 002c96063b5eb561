// Tests of the drawing file dialog: what it is built as with and without the caller's options record,
// the preview on a file-name change, and the documents manager's run of it.
#include "Documents/CDwgFileDialog.h"
#include "Documents/CKvDocumentManager.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Resources/GateStrings.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <MFC/Testing/FileDialogTesting.h>
#include <MonitorWindow.h>

#include <Windows/Controls.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::FileDialogAnswer;
using testing::ElementsAre;

// Two distinct made-up handles, so a comparison of hwndOwner shows whether the main window or the
// record's own owner was taken.
const HWND kMainWindow = reinterpret_cast<HWND>(0x7000);
const HWND kOwnWindow = reinterpret_cast<HWND>(0x7100);

// A native gate that only knows the platform's main window.
struct MainWindowGate : IKvNativeGate {
  HWND GetMainWnd() override { return kMainWindow; }
};

class DwgFileDialogTest : public ::testing::Test {
 protected:
  // The documents manager the dialog's open goes through.
  DwgFileDialogTest() { AttachModuleObjects(kModuleDataObjects); }
  ~DwgFileDialogTest() override { DetachModuleObjects(); }
  // The gate pointer is global, so the previous one is kept and put back in TearDown. Without
  // that, the pointer would still name m_gate after the fixture is destroyed.
  void SetUp() override {
    m_previous = gpKvNativeGate;
    gpKvNativeGate = &m_gate;
  }
  void TearDown() override { gpKvNativeGate = m_previous; }

  kvs::testing::core::MonitorWindow m_monitor;
  MainWindowGate m_gate;
  IKvNativeGate* m_previous = nullptr;
};

TEST_F(DwgFileDialogTest, WithoutARecordItIsAnOpenDialogOfTheMainWindow) {
  CDwgFileDialog dialog(u"plan.dwg", nullptr);
  const OPENFILENAMEW& block = dialog.GetOFN();
  EXPECT_TRUE(dialog.IsOpenDialog());
  EXPECT_EQ(block.hwndOwner, kMainWindow);
  EXPECT_EQ(block.Flags, 0x881040u);
  // The fallback to the main window goes into the OPENFILENAMEW block alone; the dialog's own copy
  // of the options keeps a null owner.
  EXPECT_EQ(dialog.m_options.hwndOwner, nullptr);
  EXPECT_EQ(dialog.m_options.nSave, 0);
  EXPECT_EQ(dialog.m_options.nRelativePath, 1);
  EXPECT_EQ(dialog.m_options.nRelativeMode, 0);
  EXPECT_EQ(std::u16string(block.lpstrDefExt), u"dwg");
  EXPECT_EQ(std::u16string(block.lpstrFile), u"plan.dwg");
  EXPECT_EQ(std::u16string(block.lpstrFilter), u"Drawings (*.dwg)");
  EXPECT_EQ(block.lpTemplateName, MAKEINTRESOURCEW(30027));
  EXPECT_EQ(block.hInstance, static_cast<HINSTANCE>(GetModuleHandleW(nullptr)));  // the gate is linked in
}

TEST_F(DwgFileDialogTest, ARecordGivesTheOwnerAndTheKindAndIsCopiedWhole) {
  struct Case {
    KvsDwgFileOptions options;
    bool open;
    HWND owner;
    DWORD flags;
  };
  // The option fields run owner, nSave, nRelativePath, nRelativeMode, nReserved. The first row is
  // a save dialog under its own window. The second is an open dialog whose null owner must become
  // the main window.
  const Case cases[] = {
      {{kOwnWindow, 1, 0, 2, 77}, false, kOwnWindow, 0x880044},
      {{nullptr, 0, 0, 1, 5}, true, kMainWindow, 0x881040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    CDwgFileDialog dialog(nullptr, &c.options);
    EXPECT_EQ(dialog.IsOpenDialog() != FALSE, c.open);
    EXPECT_EQ(dialog.GetOFN().hwndOwner, c.owner);
    EXPECT_EQ(dialog.GetOFN().Flags, c.flags);
    // The copy is compared byte by byte, so the reserved value (77 or 5) must arrive too, and the
    // second row's null owner must stay null although the block shows the main window.
    EXPECT_EQ(std::memcmp(&dialog.m_options, &c.options, sizeof c.options), 0);
    // The base reads its owner object again when the dialog runs: it lives as long as the dialog.
    kvs::testing::script().add(FileDialogAnswer(IDCANCEL, u""));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetOFN().hwndOwner, c.owner);
  }
}

TEST_F(DwgFileDialogTest, AFileNameChangeRedrawsThePreviewAndAsksTheHostForIt) {
  CDwgFileDialog dialog(nullptr, nullptr);
  // The scripted answer has to be queued before DoModal, which takes it while it runs.
  kvs::testing::script().add(FileDialogAnswer(IDOK, u"/drawings/site plan.dwg"));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The preview is asked for by file name without its directory: "/drawings/site plan.dwg" arrives
  // as "site plan.dwg". The number after the bar is the same control id as in the redraw line
  // below.
  EXPECT_THAT(kvs::testing::journal("host.preview").lines(), ElementsAre("preview site plan.dwg|30045"));
  const auto dialogLines = kvs::testing::journal("mfc.dialog").lines();
  ASSERT_EQ(dialogLines.size(), 3u);
  EXPECT_EQ(dialogLines[1], "redraw 30045 0x105");
}

// The path goes in and out: "start.dwg" is replaced by the chosen file on OK. After a cancel the
// manager answers E_FAIL and the path keeps the file chosen by the first run.
TEST_F(DwgFileDialogTest, TheManagerCopiesTheOptionValuesAndThePathBackOnOk) {
  KvsDwgFileOptions options{nullptr, 0, 0, 2, 9};
  KvsStringW path(u"start.dwg");
  kvs::testing::script().add(FileDialogAnswer(IDOK, u"/d/chosen.dwg"));
  ASSERT_EQ(gKvDocManager.DrawingFileDialog(path, &options), S_OK);
  EXPECT_EQ(std::u16string(path.GetString()), u"/d/chosen.dwg");
  EXPECT_EQ(options.nRelativePath, 0);
  EXPECT_EQ(options.nRelativeMode, 2);
  EXPECT_EQ(options.nReserved, 9);

  kvs::testing::script().add(FileDialogAnswer(IDCANCEL, u""));
  EXPECT_EQ(gKvDocManager.DrawingFileDialog(path, &options), E_FAIL);
  EXPECT_EQ(std::u16string(path.GetString()), u"/d/chosen.dwg");
}

// Records the option box as initialisation leaves it, and stands for the user setting its check before
// the dialog goes.
class ObservedDwgFileDialog : public CDwgFileDialog {
 public:
  using CDwgFileDialog::CDwgFileDialog;
  bool found = false;
  bool visible = false;
  bool enabled = false;
  // BM_GETCHECK never answers -1, so this value means that no box was there to read.
  LRESULT check = -1;
  WPARAM userCheck = BST_UNCHECKED;

 protected:
  BOOL OnInitDialog() override {
    // The base runs first because it sets the box up; reading before it would record the
    // template's state instead.
    const BOOL result = CDwgFileDialog::OnInitDialog();
    if (CWnd* box = GetDlgItem(IDC_KVS_DWG_RELATIVE_PATH)) {
      found = true;
      // The style bit is read directly because IsWindowVisible would also depend on the parent
      // windows being visible.
      visible = (::GetWindowLongW(box->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
      enabled = ::IsWindowEnabled(box->GetSafeHwnd()) != FALSE;
      check = ::SendMessageW(box->GetSafeHwnd(), BM_GETCHECK, 0, 0);
    }
    return result;
  }
  void OnDestroy() override {
    // The user's check must be in place before the base handler, which reads the box back in mode
    // 3. In the opposite order the change would come too late to be seen.
    if (CWnd* box = GetDlgItem(IDC_KVS_DWG_RELATIVE_PATH)) ::SendMessageW(box->GetSafeHwnd(), BM_SETCHECK, userCheck, 0);
    CDwgFileDialog::OnDestroy();
  }
};

class DwgFileDialogTemplateTest : public DwgFileDialogTest {
 protected:
  void SetUp() override {
    DwgFileDialogTest::SetUp();
    kvs::gate::RegisterGateResources(kFileModule);
  }
  // Teardown undoes SetUp in reverse, so the gate pointer is restored last. The bare module is
  // unregistered here even for a test that never registered it.
  void TearDown() override {
    kvs::gate::UnregisterGateResources(kFileModule);
    kvs::standin::UnregisterDialogTemplates(kBareModule);
    DwgFileDialogTest::TearDown();
  }
  // Two made-up module handles keep the two template sets apart: both hold a template 30027, and
  // the dialog's hInstance decides which one is loaded.
  const HINSTANCE kFileModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0xF11E});
  const HINSTANCE kBareModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0xBA2E});
};

// The option box by mode: shown for modes above 0, enabled except for 1 and 2, checked by the option
// state; read back when the dialog goes only in mode 3.
TEST_F(DwgFileDialogTemplateTest, TheOptionBoxFollowsTheMode) {
  // Each run starts with option state 1 and a user who clears the box. Mode 3 therefore ends at 0,
  // while mode 4, just as visible and enabled, stays at 1 because its box is not read back.
  struct Case {
    std::int32_t mode;
    bool visible;
    bool enabled;
    std::int32_t stateAfter;
  } cases[] = {
      {0, false, true, 1}, {1, true, false, 1}, {2, true, false, 1}, {3, true, true, 0}, {4, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    KvsDwgFileOptions options{nullptr, 0, 1, c.mode, 0};
    ObservedDwgFileDialog dialog(u"plan.dwg", &options);
    // The constructor has already filled in the running module, so the instance is replaced
    // between construction and DoModal to load the registered template.
    dialog.m_ofn.hInstance = kFileModule;
    dialog.userCheck = BST_UNCHECKED;
    kvs::testing::script().add(FileDialogAnswer(IDOK, u""));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.found);
    EXPECT_EQ(dialog.visible, c.visible);
    EXPECT_EQ(dialog.enabled, c.enabled);
    // The check follows the option state alone, so even the hidden box of mode 0 is checked.
    EXPECT_EQ(dialog.check, BST_CHECKED);
    EXPECT_EQ(dialog.m_options.nRelativePath, c.stateAfter);
  }
}

// The preview is drawn at the first paint and again, after a redraw, when the selected file changes; a
// template without box or preview skips both.
TEST_F(DwgFileDialogTemplateTest, ThePreviewIsPaintedAndFollowsTheSelection) {
  {
    CDwgFileDialog dialog(u"/d/plan.dwg", nullptr);
    dialog.m_ofn.hInstance = kFileModule;
    kvs::testing::script().add(FileDialogAnswer(IDOK, u"/d/site.dwg"));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The initial path gives the first preview, at the first paint, and the scripted choice gives
    // the second. Just one redraw is expected, since the first paint needs none.
    EXPECT_THAT(kvs::testing::journal("host.preview").lines(),
                ElementsAre("preview plan.dwg|30045", "preview site.dwg|30045"));
    const auto lines = kvs::testing::journal("mfc.dialog").lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "redraw 30045 0x105"), 1);
  }
  // The first dialog's previews are dropped, otherwise the check for an empty journal at the end
  // would fail on them.
  kvs::testing::journal("host.preview").clear();
  // A template with the dialog's id but no controls. It is static because it is unregistered in
  // TearDown, after this function has returned.
  static const DialogResource kBare[] = {{30027, LANG_ENGLISH_US, u"", WS_CHILD, 0, 0, 10, 10, nullptr, 0}};
  kvs::standin::RegisterDialogTemplates(kBareModule, kBare, 1);
  // Mode 3 is used because it is the one that reads the box back. The state stays 1 here only if
  // the missing box is skipped; a read of the cleared check would give 0.
  KvsDwgFileOptions options{nullptr, 0, 1, 3, 0};
  ObservedDwgFileDialog dialog(u"/d/plan.dwg", &options);
  dialog.m_ofn.hInstance = kBareModule;
  kvs::testing::script().add(FileDialogAnswer(IDOK, u"/d/site.dwg"));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(dialog.found);
  EXPECT_EQ(dialog.m_options.nRelativePath, 1) << "nothing read back";
  EXPECT_TRUE(kvs::testing::journal("host.preview").lines().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
