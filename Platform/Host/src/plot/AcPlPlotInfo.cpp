// What a plot job plots (plot information and its validator) and the host's defaults of the progress
// sink.
#include <Host/AcPl.h>

#include "plot/PlotCatalogue.h"

using namespace kvs::standin::host::plot;

AcPlPlotInfo::AcPlPlotInfo() = default;
AcPlPlotInfo::~AcPlPlotInfo() = default;

// The info keeps its own copy, so later changes to the caller's settings do not reach the plot.
// Null drops the override, and the layout's settings apply again.
void AcPlPlotInfo::setOverrideSettings(const AcDbPlotSettings* settings) {
  // Cleared before the null check, so removing an override also calls for a new validate.
  m_validated = false;
  if (!settings) {
    m_override.reset();
    return;
  }
  m_override = std::make_unique<AcDbPlotSettings>(settings->modelType());
  m_override->copyFrom(settings);
}

// Only the device name is kept. A null config stores an empty name, which validate and
// EffectiveSettings both read as no device override.
void AcPlPlotInfo::setDeviceOverride(const AcPlPlotConfig* config) {
  m_validated = false;
  m_device = config ? config->deviceName() : u"";
}

Acad::ErrorStatus AcPlPlotInfoValidator::setMediaMatchingPolicy(int policy) {
  if (policy != kMatchEnabledCustom) return Acad::eInvalidInput;
  m_policy = policy;
  return Acad::eOk;
}

// The device name comes from the device override, then the override settings, then the layout. The
// layout must open even when an override names the device.
Acad::ErrorStatus AcPlPlotInfoValidator::validate(AcPlPlotInfo& info) {
  // Cleared first, so a refusal also withdraws an earlier success.
  info.m_validated = false;
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, info.layout(), AcDb::kForRead) != Acad::eOk) return Acad::eInvalidInput;
  const ACHAR* name = nullptr;
  std::u16string device;
  if (!info.deviceOverride().empty()) device = info.deviceOverride();
  else if (info.overrideSettings() && info.overrideSettings()->getPlotCfgName(name) == Acad::eOk) device = name;
  else if (layout->getPlotCfgName(name) == Acad::eOk) device = name;
  // Closed before the lookup, so neither return below leaves the layout open. The name is already
  // copied into `device`.
  layout->close();
  const Device* found = FindDevice(device);
  // A device that is listed but not configurable, such as "Drafting Plotter.pc3", is refused like
  // an unknown one. The medium is not checked here; EffectiveSettings replaces one the device
  // lacks.
  if (!found || !found->configurable) return Acad::eInvalidInput;
  info.m_validated = true;
  return Acad::eOk;
}

AcPlPlotProgress::~AcPlPlotProgress() = default;
// Any status other than zero counts as cancelled.
bool AcPlPlotProgress::isPlotCancelled() const { return m_plotCancel != 0; }
void AcPlPlotProgress::setPlotCancelStatus(int status) { m_plotCancel = status; }
int AcPlPlotProgress::plotCancelStatus() const { return m_plotCancel; }
void AcPlPlotProgress::setPlotProgressRange(int low, int high) {
  m_plotLow = low;
  m_plotHigh = high;
}
void AcPlPlotProgress::getPlotProgressRange(int& low, int& high) const {
  low = m_plotLow;
  high = m_plotHigh;
}
void AcPlPlotProgress::setPlotProgressPos(int position) { m_plotPos = position; }
int AcPlPlotProgress::plotProgressPos() const { return m_plotPos; }
bool AcPlPlotProgress::isSheetCancelled() const { return m_sheetCancel != 0; }
void AcPlPlotProgress::setSheetCancelStatus(int status) { m_sheetCancel = status; }
int AcPlPlotProgress::sheetCancelStatus() const { return m_sheetCancel; }
void AcPlPlotProgress::setSheetProgressRange(int low, int high) {
  m_sheetLow = low;
  m_sheetHigh = high;
}
void AcPlPlotProgress::getSheetProgressRange(int& low, int& high) const {
  low = m_sheetLow;
  high = m_sheetHigh;
}
void AcPlPlotProgress::setSheetProgressPos(int position) { m_sheetPos = position; }
int AcPlPlotProgress::sheetProgressPos() const { return m_sheetPos; }
bool AcPlPlotProgress::isVisible() const { return false; }
bool AcPlPlotProgress::isSheetProgressShown() const { return true; }
bool AcPlPlotProgress::isCancelOffered() const { return false; }
bool AcPlPlotProgress::getStatusMessage(int& code) const {
  code = 0;
  return false;
}
void AcPlPlotProgress::heartbeat() {}
