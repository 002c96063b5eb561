// The scale dialog: its combo box of scale names and its tool bar.
#include "ScaleDlg/CScaleDlg.h"

#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"
#include "ScaleDlg/ScaleCommands.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "ScaleDlg/ScaleVariables.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypContextInput.h>
#include <Windows/WindowFrame.h>

#include <cstddef>
#include <string>

namespace {

// Runs the combo box and the two-button tool bar through which the user sets or reads the drawing
// scale. OnInitDialog builds the tool bar first, fills the list and then lays out both controls
// from their measured sizes. A picked list item arrives through OnCommand and a typed text through
// Enter in PreTranslateMessage; both end in OnScaleChosen, which either requests the new scale or
// has the display refreshed. The tool bar buttons run commands instead, and the same ids select
// their tool tips.
constexpr UINT kToolBarId = 0xE800;
constexpr UINT kSetScaleButton = 5001;
constexpr UINT kGetScaleButton = 5002;
constexpr std::size_t kToolTipUnits = 80;

// Prefers the selected list item over the edit text: when CBN_SELCHANGE arrives, the edit field
// does not show the new choice yet. With nothing selected (a negative index) the typed text is
// read. Both buffers have one extra unit for the terminator, which the resize cuts off again.
std::u16string ComboText(HWND combo) {
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selected >= 0) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length < 0) return std::u16string();
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }
  const int length = GetWindowTextLengthW(combo);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int copied = GetWindowTextW(combo, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void AddNames(HWND combo) {
  KvsArray<KvsStringW> names;
  KvsArray<double> values;
  if (!gpKvStyleManager) return;
  // The names come from the standard or the ordinary scale list by the current mode. OnScaleChosen
  // passes the same mode when it looks a name up, and the two must agree or a listed name might
  // not be found.
  gpKvStyleManager->GetScales(names, values, IsStandardScaleMode());
  for (std::int32_t i = 0; i < names.GetSize(); ++i)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].GetString()));
}

}  // namespace

CScaleDlg::CScaleDlg(CWnd* parent) : CAcUiDialog(kvs::gate::IDD_SCALE_DIALOG, parent) {}

CScaleDlg::~CScaleDlg() {
  // Covers a dialog deleted while its window still exists; when the bar was destroyed first, its
  // OnDestroy has already taken the window down.
  if (GetSafeHwnd()) DestroyWindow();
}

HWND CScaleDlg::Combo() const { return GetSafeHwnd() ? ::GetDlgItem(m_hWnd, kvs::gate::IDC_SCALE_COMBO) : nullptr; }

BOOL CScaleDlg::OnInitDialog() {
  const BOOL result = CAcUiDialog::OnInitDialog();
  if (gpKvContext) SetIcon(gpKvContext->GetIcon(KVS_CONTEXT_ICON_PROGRAM), FALSE);
  CreateToolbar();
  HWND combo = Combo();
  if (!combo) return result;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  AddNames(combo);
  // This entry is added only here; FillScaleList refills the list without it.
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"---"));
  if (gpKvStyleManager) ShowScale(gpKvStyleManager->GetCurrentScale(LikeScaleRules()), false);

  // The combo box stands right of the tool bar; the dialog is as wide as both and a little higher.
  RECT bar{};
  RECT box{};
  m_toolBar.GetWindowRect(&bar);
  // The combo box is placed in client coordinates, so the bar's screen rectangle is converted
  // first.
  ScreenToClient(&bar);
  ::GetWindowRect(combo, &box);
  const int boxWidth = box.right - box.left;
  const int boxHeight = box.bottom - box.top;
  ::MoveWindow(combo, bar.right + 2, bar.top, boxWidth, boxHeight, TRUE);
  RECT own{};
  GetWindowRect(&own);
  // With the bar from 4 to 54 and a combo box 100 wide, the box starts at 56 and ends at 156, and
  // the dialog becomes 100 + 54 + 2 - 4 + 5 = 157 wide.
  SetWindowPos(nullptr, 0, 0, boxWidth + bar.right + 2 - bar.left + 5, own.bottom - own.top + 4,
               SWP_NOMOVE | SWP_NOZORDER);
  return result;
}

void CScaleDlg::CreateToolbar() {
  m_toolBar.Create(this, RECT{4, 6, 0, 0}, kToolBarId, false);
  m_toolBar.AddButton(kSetScaleButton, KVX_IMAGE_SET_SCALE);
  m_toolBar.AddButton(kGetScaleButton, KVX_IMAGE_GET_SCALE);
  m_toolBar.AddSeparator();
  m_toolBar.UpdatePosition(0);
}

void CScaleDlg::ShowScale(double scale, bool fromSelection) {
  const KvsStringW text = FormatScaleText(scale, true, fromSelection);
  if (HWND combo = Combo()) SetWindowTextW(combo, text.GetString());
}

void CScaleDlg::FillScaleList() {
  HWND pBox = Combo();
  RETERRIF3VOID(!pBox, E_FAIL);
  // Resetting a combo box clears its edit field as well as its list, so a caller that wants the
  // scale to stay visible calls ShowScale afterwards.
  SendMessageW(pBox, CB_RESETCONTENT, 0, 0);
  AddNames(pBox);
}

void CScaleDlg::OnScaleChosen() {
  HWND combo = Combo();
  const std::u16string text = combo ? ComboText(combo) : std::u16string(u"1");
  // Skips any prefix before the number: "Scale 1:50" is looked up as "1:50". A text without a
  // digit, such as "---", is looked up as an empty name.
  const std::size_t digit = text.find_first_of(u"0123456789");
  const std::u16string number = digit == std::u16string::npos ? std::u16string() : text.substr(digit);
  double scale = 1.0;
  const HRESULT hr = gpKvStyleManager ? gpKvStyleManager->GetScaleByName(number.c_str(), scale, IsStandardScaleMode())
                                      : E_FAIL;
  if (hr == S_OK)
    RequestSetScaleForSelection(scale);
  else
    UpdateScaleDisplay(gEventsCaller.Selection());
}

BOOL CScaleDlg::PreTranslateMessage(MSG* message) {
  // Enter is dispatched here and reported as handled, so the base's dialog handling does not see
  // it and cannot treat it as a press of the default button.
  if (message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
    OnScaleChosen();
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
  }
  return CAcUiDialog::PreTranslateMessage(message);
}

BOOL CScaleDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == static_cast<UINT>(kvs::gate::IDC_SCALE_COMBO) && HIWORD(wParam) == CBN_SELCHANGE) {
    OnScaleChosen();
    return TRUE;
  }
  if ((id == kSetScaleButton || id == kGetScaleButton) && gpKvContext) {
    // Pending input is committed before the command is started, so this call has to stay ahead of
    // RunCommand.
    if (IKvContextInput* input = KvContextInput(gpKvContext)) input->CommitPendingInput();
    gpKvContext->RunCommand(id == kSetScaleButton ? u"SetScale" : u"GetScale", true, 0, false, false);
  }
  return CAcUiDialog::OnCommand(wParam, lParam);
}

BOOL CScaleDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TTN_NEEDTEXTW) {
    const LRESULT answer = OnToolTipText(reinterpret_cast<NMTTDISPINFOW*>(lParam));
    if (result) *result = answer;
    // Reported as handled even when the answer is 0, so the base does not look for a text of its
    // own.
    return TRUE;
  }
  return CAcUiDialog::OnNotify(wParam, lParam, result);
}

LRESULT CScaleDlg::OnToolTipText(NMTTDISPINFOW* info) {
  // With this flag idFrom holds a window handle instead of a button id, so the comparisons below
  // would mean nothing.
  if (info->uFlags & TTF_IDISHWND) return 0;
  UINT stringId = 0;
  if (info->hdr.idFrom == kSetScaleButton) stringId = kvs::gate::IDS_SET_SCALE_TIP;
  if (info->hdr.idFrom == kGetScaleButton) stringId = kvs::gate::IDS_GET_SCALE_TIP;
  if (!stringId) return 0;
  const std::u16string text = kvs::gate::LoadGateString(GetModuleInstance(), stringId);
  // The text field holds 80 units including the terminator, so a text of 100 units is cut to 79.
  const std::size_t count = std::min(text.size(), kToolTipUnits - 1);
  text.copy(info->szText, count);
  info->szText[count] = u'\0';
  return 1;
}

// The base's version would end the dialog, which hides a modeless one and would leave the bar
// empty.
void CScaleDlg::OnCancel() {}

LRESULT CScaleDlg::OnAcadKeepFocus(WPARAM, LPARAM) { return 0; }
