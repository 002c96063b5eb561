// The plot settings validator: every setter by role checks its value against the catalogue and the
// ranges the host plots, and changes nothing when it refuses.
#include <Host/AcDbLayout.h>
#include <Host/AcPl.h>

#include <Windows/Testing/Faults.h>

#include "plot/PlotCatalogue.h"
#include "plot/PlotState.h"

#include <algorithm>
#include <cmath>

using namespace kvs::standin::host;

namespace {

// The checks every setter makes before its own: settings given, writable, and the fault point.
Acad::ErrorStatus Writable(AcDbPlotSettings* settings, const char* setter) {
  // Comes first, as the next check reads through the pointer.
  if (!settings) return Acad::eInvalidInput;
  // Settings with a null id, such as a free-standing copy, need not be open for write; those with
  // an id must be.
  if (!settings->objectId().isNull() && !settings->isWriteEnabled()) return Acad::eNotOpenForWrite;
  // A fault set for this setter is returned as the status, before the value is checked or anything
  // changes.
  if (const auto status = kvs::testing::faults().check("host.validator", setter))
    return static_cast<Acad::ErrorStatus>(*status);
  return Acad::eOk;
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

// Each setter: checks, then the value, then the change under write access.
#define KVS_VALIDATE(SETTER, VALID)                                                         \
  if (Acad::ErrorStatus status = Writable(settings, SETTER); status != Acad::eOk) return status; \
  if (!(VALID)) return Acad::eInvalidInput;                                                 \
  settings->assertWriteEnabled()

// A medium that is named must exist on the device. With a null medium the current one is kept if
// the new device has it, else the device's first is taken: going from the PDF device to "Office
// Laser 2400" keeps ISO A4 but turns ISO A3 into ISO A4. A device without media is accepted with
// an empty medium.
Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotCfgName(AcDbPlotSettings* settings, const ACHAR* device,
                                                            const ACHAR* medium) {
  const plot::Device* found = device ? plot::FindDevice(device) : nullptr;
  const plot::Medium* chosen = nullptr;
  // These lookups run before the null check inside KVS_VALIDATE, so the branch that reads the
  // current medium tests `settings` itself.
  if (found && medium) chosen = plot::FindMedium(*found, medium);
  else if (found && settings) chosen = plot::FindMedium(*found, settings->m_plot.medium);
  if (found && !medium && !chosen && !found->media.empty()) chosen = &found->media.front();
  // The macro returns from the setter on refusal, so the assignments must stay below it. Past this
  // point `found` is not null.
  KVS_VALIDATE("setPlotCfgName", found && (!medium || chosen));
  settings->m_plot.device = found->name;
  settings->m_plot.medium = chosen ? chosen->canonical : u"";
  return Acad::eOk;
}

// The medium is checked against the device already set, so the device has to be chosen first. With
// an unknown or empty device every medium is refused.
Acad::ErrorStatus AcDbPlotSettingsValidator::setCanonicalMediaName(AcDbPlotSettings* settings, const ACHAR* medium) {
  const plot::Device* device = settings ? plot::FindDevice(settings->m_plot.device) : nullptr;
  KVS_VALIDATE("setCanonicalMediaName", device && medium && plot::FindMedium(*device, medium));
  settings->m_plot.medium = medium;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotOrigin(AcDbPlotSettings* settings, double x, double y) {
  // Negative offsets are accepted; only infinities and NaN are refused.
  KVS_VALIDATE("setPlotOrigin", Finite(x, y));
  settings->m_plot.originX = x;
  settings->m_plot.originY = y;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotPaperUnits(AcDbPlotSettings* settings,
                                                               AcDbPlotSettings::PlotPaperUnits units) {
  // DrawPage computes in millimetres throughout, so no other unit is taken.
  KVS_VALIDATE("setPlotPaperUnits", units == AcDbPlotSettings::kMillimeters);
  settings->m_plot.units = units;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotRotation(AcDbPlotSettings* settings,
                                                             AcDbPlotSettings::PlotRotation rotation) {
  // DrawPage turns the page only for 90 degrees and would draw other rotations upright.
  KVS_VALIDATE("setPlotRotation", rotation == AcDbPlotSettings::k0degrees || rotation == AcDbPlotSettings::k90degrees);
  settings->m_plot.rotation = rotation;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotCentered(AcDbPlotSettings* settings, bool centered) {
  // There is no value to refuse, but the macro still checks the settings and their write access.
  KVS_VALIDATE("setPlotCentered", true);
  settings->m_plot.centered = centered;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotType(AcDbPlotSettings* settings, AcDbPlotSettings::PlotType type) {
  // These are the three types DrawPage tells apart, extents being its final branch.
  KVS_VALIDATE("setPlotType", type == AcDbPlotSettings::kExtents || type == AcDbPlotSettings::kWindow ||
                                  type == AcDbPlotSettings::kLayout);
  settings->m_plot.type = type;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotWindowArea(AcDbPlotSettings* settings, double xMin, double yMin,
                                                               double xMax, double yMax) {
  // The corners need not be in order, since DrawPage sorts them when it builds the area.
  KVS_VALIDATE("setPlotWindowArea", Finite(xMin, yMin) && Finite(xMax, yMax));
  settings->m_plot.window[0] = xMin;
  settings->m_plot.window[1] = yMin;
  settings->m_plot.window[2] = xMax;
  settings->m_plot.window[3] = yMax;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setUseStandardScale(AcDbPlotSettings* settings, bool on) {
  KVS_VALIDATE("setUseStandardScale", true);
  // Only selects which scale applies. The stored ratio and the standard type both survive a
  // switch.
  settings->m_plot.standardScale = on;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setCustomPrintScale(AcDbPlotSettings* settings, double numerator,
                                                                 double denominator) {
  // The finite check is needed beside the comparisons, as infinity is also greater than zero. A
  // positive denominator keeps DrawPage's division defined. The ratio takes effect only once
  // setUseStandardScale has turned the standard scale off.
  KVS_VALIDATE("setCustomPrintScale", Finite(numerator, denominator) && numerator > 0 && denominator > 0);
  settings->m_plot.numerator = numerator;
  settings->m_plot.denominator = denominator;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setCurrentStyleSheet(AcDbPlotSettings* settings, const ACHAR* name) {
  // Null and an empty name both mean no style sheet and clear the current one. Other names must
  // match a listed sheet exactly, case included.
  const std::u16string sheet = name ? name : u"";
  const auto& sheets = plot::StyleSheets();
  KVS_VALIDATE("setCurrentStyleSheet", sheet.empty() || std::find(sheets.begin(), sheets.end(), sheet) != sheets.end());
  settings->m_plot.styleSheet = sheet;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setStdScaleType(AcDbPlotSettings* settings,
                                                             AcDbPlotSettings::StdScaleType type) {
  // DrawPage computes a scale for the fit type and uses 1 mm per unit for the other.
  KVS_VALIDATE("setStdScaleType", type == AcDbPlotSettings::kScaleToFit || type == AcDbPlotSettings::k1_1);
  settings->m_plot.scaleType = type;
  return Acad::eOk;
}

#undef KVS_VALIDATE

// The pointers refer to names in the static catalogue, so callers must not free them. Devices that
// cannot be configured are listed too.
Acad::ErrorStatus AcDbPlotSettingsValidator::plotDeviceList(AcArray<const ACHAR*>& devices) const {
  devices.removeAll();
  for (const plot::Device& device : plot::Devices()) devices.append(device.name.c_str());
  return Acad::eOk;
}

AcDbPlotSettingsValidator* AcDbHostApplicationServices::plotSettingsValidator() const {
  // All callers share this one object and do not own it. The result is null while the state marks
  // the validator as missing, so callers have to test it.
  static AcDbPlotSettingsValidator validator;
  return plot::State().validatorMissing ? nullptr : &validator;
}
