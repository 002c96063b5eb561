// The status-bar scale pane and its spacer.
#include "ScaleDlg/KvPane.h"

#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"
#include "ScaleDlg/ScaleMenu.h"
#include "ScaleDlg/ScaleState.h"

#include <KvTyp/KvTyp.h>
#include <Windows/Menus.h>

namespace {

// The host's pane styles and default pane, passed as they are.
constexpr int kScalePaneStyle = 32;
constexpr int kSpacerPaneStyle = 64;
constexpr int kDefaultPaneNumber = 1;
// The same string id as IDS_SCALE_PANE in the gate's string table; the two must stay equal.
constexpr UINT kIdsScalePaneName = 32777;  // "Scale %s"

}  // namespace

KvPane::~KvPane() = default;

void KvPane::OnLButtonDown(UINT, CPoint point) {
  POINT cursor{};
  GetCursorPos(&cursor);
  int x = cursor.x;
  int y = cursor.y;
  HWND owner = WindowFromPoint(cursor);
  if (owner) {
    RECT rect{};
    GetWindowRect(owner, &rect);
    // Turns the click into the pane's left edge, less one pixel: a cursor at 500 with a point of
    // 20 gives 479. The top of the window under the cursor serves as y. With no such window the
    // menu opens at the cursor itself.
    x = cursor.x - (point.x + 1);
    y = rect.top;
  }
  ShowScaleMenu(x, y, owner, nullptr, gScaleState.LastScaleText);
}

int CreateScalePanes() {
  AcApStatusBar* bar = acedGetApplicationStatusBar();
  if (!bar) return 1;
  auto* pane = new KvPane;
  KvsStringW name;
  const std::u16string format = kvs::gate::LoadGateString(GetModuleInstance(), kIdsScalePaneName);
  const KvsStringW product = gpKvContext ? gpKvContext->GetName(0) : KvsStringW();
  name.Format(format.c_str(), product.GetString());
  pane->SetName(CString(name.GetString()));
  pane->SetText(u"---");
  pane->SetStyle(kScalePaneStyle);
  gScaleState.gScalePane = pane;
  int index = bar->GetIndex(kDefaultPaneNumber);
  // Without the default pane the scale pane goes to the front. With it at index 3, the scale pane
  // takes 3 and the spacer 4.
  if (index < 0) index = 0;
  bar->Insert(index, pane, TRUE);

  auto* spacer = new AcPane;
  spacer->SetStyle(kSpacerPaneStyle);
  gScaleState.gScaleSpacerPane = spacer;
  bar->Insert(index + 1, spacer, TRUE);
  return 1;
}

void RemoveScalePanes() {
  if (!gScaleState.gScalePane) return;
  if (AcApStatusBar* bar = acedGetApplicationStatusBar()) {
    // The panes leave the bar before they are deleted, so it keeps no pointer to freed memory.
    // Without a bar they are still deleted, and the cleared pointers make a second call return at
    // once.
    bar->Remove(gScaleState.gScalePane, TRUE);
    if (gScaleState.gScaleSpacerPane) bar->Remove(gScaleState.gScaleSpacerPane, TRUE);
  }
  delete gScaleState.gScalePane;
  delete gScaleState.gScaleSpacerPane;
  gScaleState.gScalePane = nullptr;
  gScaleState.gScaleSpacerPane = nullptr;
}
