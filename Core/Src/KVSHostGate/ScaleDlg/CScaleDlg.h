// The scale dialog inside the scale bar: a drop-down combo box of scale names, in which the user picks
// or types the drawing scale, beside a tool bar whose two buttons run "SetScale" and "GetScale". The
// drawing-scale display shows the scale in it and refreshes its list.
#pragma once

#include <Host/AcUiDockControlBar.h>
#include <KvxCtl/CxToolBar.h>
#include <Windows/Controls.h>
#include <Windows/ToolTips.h>

class CScaleDlg : public CAcUiDialog {
 public:
  explicit CScaleDlg(CWnd* parent = nullptr);
  ~CScaleDlg() override;

  // The combo box's edit text becomes the prefixed scale text (-1: the selected objects' scales
  // differ); fromSelection when it is the selection's common scale rather than the drawing's.
  virtual void ShowScale(double scale, bool fromSelection);
  // Empties the combo box and refills it with the scale names of the current scale rules.
  virtual void FillScaleList();
  // The chosen or typed scale (read from its first decimal digit) is handed to "SetScale"; a text the
  // style manager cannot read puts the shown scale back.
  void OnScaleChosen();
  // Enter chooses the typed scale; other messages go to the base.
  BOOL PreTranslateMessage(MSG* message) override;

  CxToolBar& ToolBar() { return m_toolBar; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Escape does not close the dialog.
  void OnCancel() override;
  // The dialog does not keep the keyboard focus from the host: 0.
  LRESULT OnAcadKeepFocus(WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateToolbar();
  // The tool tips of the two buttons: 1 with a text, 0 for any other tool.
  LRESULT OnToolTipText(NMTTDISPINFOW* info);
  HWND Combo() const;

  CxToolBar m_toolBar;
};
