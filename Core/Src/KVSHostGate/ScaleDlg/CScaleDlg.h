// The scale dialog as the drawing-scale display calls it: it shows a scale and refills its list of
// scale names. The dialog itself (its window, tool bar and combo box) is the scale bar's; until that
// exists the module holds no dialog and these calls are not made.
#pragma once

class CScaleDlg {
 public:
  virtual ~CScaleDlg() = default;
  // Shows the scale (-1: the selected objects' scales differ); fromSelection when it is the
  // selection's common scale rather than the drawing's.
  virtual void ShowScale(double scale, bool fromSelection) = 0;
  // Refills the list of scale names for the current scale rules.
  virtual void FillScaleList() = 0;
};
