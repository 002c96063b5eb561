// KvPlotProgress: the progress sink the document plotter hands to the host's plot engine. It reports
// one cancel flag for both the plot and the sheet and keeps no progress.
#pragma once

#include <Host/AcPl.h>

class KvPlotProgress : public AcPlPlotProgress {
 public:
  // Not cancelled.
  KvPlotProgress() = default;

  bool isPlotCancelled() const override { return CancelFlag; }
  void setPlotCancelStatus(int status) override { CancelFlag = status != 0; }
  int plotCancelStatus() const override { return CancelFlag ? 1 : 0; }
  void setPlotProgressRange(int, int) override {}
  void getPlotProgressRange(int&, int&) const override {}
  void setPlotProgressPos(int) override {}
  int plotProgressPos() const override { return 0; }
  bool isSheetCancelled() const override { return CancelFlag; }
  void setSheetCancelStatus(int status) override { CancelFlag = status != 0; }
  // 3: the sheet was cancelled.
  int sheetCancelStatus() const override { return CancelFlag ? 3 : 0; }
  void setSheetProgressRange(int, int) override {}
  void getSheetProgressRange(int&, int&) const override {}
  void setSheetProgressPos(int) override {}
  int sheetProgressPos() const override { return 0; }
  bool isVisible() const override { return false; }
  bool isSheetProgressShown() const override { return true; }
  bool isCancelOffered() const override { return false; }
  bool getStatusMessage(int& code) const override {
    code = 0;
    return false;
  }
  void heartbeat() override {}

  bool CancelFlag = false;
};
