// The headless file dialog: its options block, the scripted run with its notifications, and the
// controls a running dialog hands out.
#include <MFC/AfxDlgs.h>
#include <MFC/Testing/FileDialogTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::FileDialogAnswer;
using testing::ElementsAre;

// Records the order of the dialog's notifications and what it sees at each.
class ProbeDialog : public CFileDialog {
 public:
  using CFileDialog::CFileDialog;
  std::vector<std::string> calls;
  // Kept after the run so that a test can ask what became of the control's window.
  HWND controlWindow = nullptr;

 protected:
  // Notes whether the window already exists at this point, not just that the call came.
  BOOL OnInitDialog() override {
    calls.push_back(IsWindow(m_hWnd) ? "init window" : "init no window");
    return TRUE;
  }
  // The control is fetched here because GetDlgItem answers null when the dialog is not running.
  // Its redraw leaves a line in the "mfc.dialog" journal, which the tests use as proof that the
  // control was reached.
  void OnFileNameChange() override {
    calls.push_back("change " + kvs::testing::text(GetFileName().GetString()));
    CWnd* control = GetDlgItem(30045);
    controlWindow = control ? control->GetSafeHwnd() : nullptr;
    if (control) control->RedrawWindow();
  }
  // The window must still exist here; it is gone once DoModal has returned.
  void OnDestroy() override { calls.push_back(IsWindow(m_hWnd) ? "destroy window" : "destroy no window"); }
};

std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }

TEST(CFileDialog, TheOptionsBlockKeepsWhatTheCallerGave) {
  CWnd owner;
  // A made-up value that is only compared, never used as a real window.
  owner.m_hWnd = reinterpret_cast<HWND>(0x1234);
  CFileDialog dialog(FALSE, u"dwg", u"C:\\work\\plan.dwg", 0x40, u"Drawings (*.dwg)|*.dwg|All (*.*)|*.*||",
                     &owner);
  // Cleared before owner is destroyed, so that its destructor finds no made-up handle. The block
  // still has to show 0x1234 below, which proves the handle was taken at construction.
  owner.m_hWnd = nullptr;
  const OPENFILENAMEW& block = dialog.GetOFN();
  EXPECT_FALSE(dialog.IsOpenDialog());
  EXPECT_EQ(block.hwndOwner, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(block.Flags, 0x40u);
  EXPECT_EQ(std::u16string(block.lpstrDefExt), u"dwg");
  // Each bar of the caller's filter becomes a zero unit, and the closing two bars become the
  // double zero that ends the list.
  constexpr char16_t kFilter[] = u"Drawings (*.dwg)\0*.dwg\0All (*.*)\0*.*\0\0";
  // Leaves out only the zero the compiler adds to the literal: 39 units in the array, 38 compared,
  // including both closing zeros.
  constexpr std::size_t kFilterUnits = sizeof kFilter / sizeof(char16_t) - 1;
  // The length is given explicitly, since a string built from the pointer alone would stop at the
  // first zero, after "Drawings (*.dwg)".
  EXPECT_EQ(std::u16string(block.lpstrFilter, kFilterUnits), std::u16string(kFilter, kFilterUnits));
  EXPECT_EQ(std::u16string(block.lpstrFile), u"C:\\work\\plan.dwg");
  EXPECT_EQ(std::u16string(dialog.GetFileName()), u"plan.dwg");
  EXPECT_EQ(std::u16string(dialog.GetFileExt()), u"dwg");
  EXPECT_EQ(std::u16string(dialog.GetFileTitle()), u"plan");
  EXPECT_EQ(dialog.GetDlgItem(30045), nullptr);  // not running
}

// The parent object is read again when the dialog runs, as the framework reads it: the owner is the
// parent's window as it stands then (so the parent must live as long as the dialog).
TEST(CFileDialog, ARunTakesTheOwnerFromTheParentAsItStands) {
  CWnd owner;
  owner.m_hWnd = reinterpret_cast<HWND>(0x1234);
  CFileDialog dialog(TRUE, nullptr, nullptr, 0, nullptr, &owner);
  // Changed between construction and run, so the expected 0x5678 can only come from reading the
  // parent again.
  owner.m_hWnd = reinterpret_cast<HWND>(0x5678);
  // The answer has to be in the script before DoModal, which takes it from there instead of
  // waiting for a user.
  kvs::testing::script().add(FileDialogAnswer(IDCANCEL, u""));
  dialog.DoModal();
  EXPECT_EQ(dialog.GetOFN().hwndOwner, reinterpret_cast<HWND>(0x5678));
  owner.m_hWnd = nullptr;
}

TEST(CFileDialog, ARunTakesTheScriptedAnswerAndNotifiesInOrder) {
  struct Case {
    int answer;
    std::u16string path;
    std::vector<std::string> calls;
  };
  // The path decides whether a change is notified, not the answer: a cancel with a path still
  // reports "change other.dwg", while a cancel without one goes straight from init to destroy.
  const std::vector<Case> cases = {
      {IDOK, u"/data/b/site.dwg", {"init window", "change site.dwg", "destroy window"}},
      {IDCANCEL, u"/data/b/other.dwg", {"init window", "change other.dwg", "destroy window"}},
      {IDCANCEL, u"", {"init window", "destroy window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.path));
    // The journal is shared by the cases, so it is emptied to leave only the lines of this run.
    kvs::testing::journal("mfc.dialog").clear();
    ProbeDialog dialog(TRUE, u"dwg", u"start.dwg", 0x881040);
    kvs::testing::script().add(FileDialogAnswer(c.answer, c.path));
    EXPECT_EQ(dialog.DoModal(), c.answer);
    EXPECT_EQ(dialog.calls, c.calls);
    // An answer without a path leaves the name given at construction in place.
    EXPECT_EQ(std::u16string(dialog.GetPathName()), c.path.empty() ? u"start.dwg" : c.path);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    std::vector<std::string> expected = {"fileDialog open 0x881040 start.dwg"};
    // This line comes from the redraw in ProbeDialog::OnFileNameChange, so it is expected only
    // when a change is notified.
    if (!c.path.empty()) expected.push_back("redraw 30045 0x105");
    expected.push_back("fileDialog answer " + std::to_string(c.answer) + " " + kvs::testing::text(c.path));
    EXPECT_EQ(Lines("mfc.dialog"), expected);
  }
}

TEST(CFileDialog, AControlIsAChildOfTheRunningDialogAndGoesWithIt) {
  ProbeDialog dialog(FALSE);
  kvs::testing::script().add(FileDialogAnswer(IDOK, u"a.dwg"));
  dialog.DoModal();
  ASSERT_NE(dialog.controlWindow, nullptr);
  EXPECT_FALSE(IsWindow(dialog.controlWindow));
  EXPECT_EQ(kvs::standin::mfc::DialogControlId(dialog.controlWindow), -1);
  // No flags were passed, so the journal shows the constructor's default 0x6; the trailing blank
  // is followed by an empty file name.
  EXPECT_EQ(Lines("mfc.dialog").front(), "fileDialog save 0x6 ");
}

TEST(CFileDialog, ARunWithoutAScriptedAnswerIsMisuse) {
  CFileDialog dialog(TRUE);
  EXPECT_THROW(dialog.DoModal(), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
  kvs::testing::script().reset();
}

}  // namespace KVS_UNITY_ID
}  // namespace
