// The control library's tool bar, headless: a child window holding a row of image buttons and
// separators.
//
// Implementation notes: buttons are 24 × 22 pixels and separators 8 pixels wide, laid out from the
// window's left edge in the order added; UpdatePosition sizes the window to that row (its top-left
// corner stays). A button's image is one of the library's image tokens (KVX_IMAGE_...); the library's
// string table (LoadStringW through its module handle) holds a text of the same number. A click (ClickButton) on an enabled button sends
// its id to the parent as WM_COMMAND (BN_CLICKED, from the tool bar's window). Journal
// "kvxctl.toolbar": "Create <id> <l>,<t>,<r>,<b>", "AddButton <id> <image>", "AddSeparator",
// "UpdatePosition <flags>", "EnableButton <id> <0|1>".
// Images: KVX_IMAGE_... tokens 148 to 153 and 156, 157.
#pragma once

#include <KvxCtl/KvxCtl.h>
#include <MFC/Afx.h>

#include <vector>

// Image tokens of the library's tool-bar images (and the numbers of their tool-tip strings).
inline constexpr UINT KVX_IMAGE_SET_SCALE = 156;  // apply the scale to objects
inline constexpr UINT KVX_IMAGE_GET_SCALE = 157;  // take the scale from an object
// The viewport tool bar's images (no tool-tip strings of the library's own).
inline constexpr UINT KVX_IMAGE_VIEWPORT_DIMENSIONS = 148;  // refresh the dimensions a viewport shows
inline constexpr UINT KVX_IMAGE_VIEWPORT_ACTIVATE = 149;
inline constexpr UINT KVX_IMAGE_VIEWPORT_LOCKED = 150;
inline constexpr UINT KVX_IMAGE_VIEWPORT_UNLOCKED = 151;
inline constexpr UINT KVX_IMAGE_VIEWPORT_ZOOM_ALL = 152;
inline constexpr UINT KVX_IMAGE_VIEWPORT_CUT = 153;

inline constexpr int kCxToolButtonWidth = 24;
inline constexpr int kCxToolButtonHeight = 22;
inline constexpr int kCxToolSeparatorWidth = 8;

class KVS_KVXCTL_API CxToolBar : public CWnd {
 public:
  CxToolBar() = default;
  ~CxToolBar() override;

  // The tool bar's window, a visible child of the parent at the rectangle (parent's client
  // coordinates) with the id; flat is kept. FALSE when it has a window already or the parent has none.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, bool flat = false);
  // A button with the id showing the image token; FALSE for an unknown token or an id in use.
  BOOL AddButton(UINT id, UINT image);
  void AddSeparator();
  // Sizes the window to its row of buttons (see the notes); flags are kept for the host's layout.
  void UpdatePosition(UINT flags);
  // FALSE for an id without a button.
  BOOL EnableButton(UINT id, BOOL enable = TRUE);
  BOOL IsButtonEnabled(UINT id) const;
  // The buttons' ids in order, 0 for a separator.
  std::vector<UINT> Buttons() const;
  // The image token of the button (0 when there is none).
  UINT ButtonImage(UINT id) const;
  // Shows another image on the button; FALSE for an id without a button or an unknown token. Journaled
  // "SetButtonImage <id> <image>".
  BOOL SetButtonImage(UINT id, UINT image);
  // A person's click on the button (see the notes); FALSE for a missing or disabled button.
  BOOL ClickButton(UINT id);

 private:
  struct Button {
    UINT id = 0;  // 0: separator
    UINT image = 0;
    bool enabled = true;
  };
  const Button* Find(UINT id) const;
  std::vector<Button> m_buttons;
};
