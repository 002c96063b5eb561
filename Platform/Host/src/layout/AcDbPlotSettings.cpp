// Plot settings: what a page plots to and how, its paper from the device catalogue, its copy and its
// filing.
#include <Host/AcDbLayout.h>

#include "db/ObjectFiling.h"
#include "plot/PlotCatalogue.h"

#include <cmath>

using namespace kvs::standin::host;

namespace {

// The catalogue's medium of the settings, null without a known device or a medium of it.
const plot::Medium* MediumOf(const std::u16string& device, const std::u16string& medium) {
  // Media are searched within one device, so the same medium name under an unknown device finds
  // nothing.
  const plot::Device* found = plot::FindDevice(device);
  return found ? plot::FindMedium(*found, medium) : nullptr;
}

// One NaN or infinity is enough for false; a count of 0 gives true.
bool Finite(const double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace

// Model settings start with plot type extents and scale to fit; for paper the defaults of PlotData
// stay.
AcDbPlotSettings::AcDbPlotSettings(bool modelType) {
  m_plot.modelType = modelType;
  if (modelType) {
    m_plot.type = kExtents;
    m_plot.scaleType = kScaleToFit;
  }
}

Acad::ErrorStatus AcDbPlotSettings::getPlotCfgName(const ACHAR*& name) const {
  // The pointer leads into the settings' own string, so it is good only until the device changes
  // or the object goes away.
  name = m_plot.device.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::getCanonicalMediaName(const ACHAR*& name) const {
  name = m_plot.medium.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::getPlotOrigin(double& x, double& y) const {
  x = m_plot.originX;
  y = m_plot.originY;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::getPlotWindowArea(double& xMin, double& yMin, double& xMax, double& yMax) const {
  // The window is stored as xMin, yMin, xMax, yMax, and is filed in that order too.
  xMin = m_plot.window[0];
  yMin = m_plot.window[1];
  xMax = m_plot.window[2];
  yMax = m_plot.window[3];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const {
  numerator = m_plot.numerator;
  denominator = m_plot.denominator;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::getCurrentStyleSheet(const ACHAR*& name) const {
  name = m_plot.styleSheet.c_str();
  return Acad::eOk;
}

void AcDbPlotSettings::setPrintLineweights(bool on) {
  assertWriteEnabled();
  m_plot.lineweights = on;
}

void AcDbPlotSettings::setPlotHidden(bool on) {
  assertWriteEnabled();
  m_plot.hidden = on;
}

Acad::ErrorStatus AcDbPlotSettings::getPlotPaperSize(double& width, double& height) const {
  // The size is not taken from the settings but looked up on each call by device and medium name;
  // when either is unknown, width and height are left as the caller had them.
  const plot::Medium* medium = MediumOf(m_plot.device, m_plot.medium);
  if (!medium) return Acad::eInvalidInput;
  width = medium->width;
  height = medium->height;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::getPlotPaperMargins(double& xMin, double& yMin, double& xMax, double& yMax) const {
  const plot::Medium* medium = MediumOf(m_plot.device, m_plot.medium);
  if (!medium) return Acad::eInvalidInput;
  const plot::Margins margins = plot::MarginsOf(*medium);
  // The order is left, bottom, right, top, matching the minimum and maximum pairs of the
  // parameters.
  xMin = margins.left;
  yMin = margins.bottom;
  xMax = margins.right;
  yMax = margins.top;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::copyFrom(const AcRxObject* other) {
  if (!other) return Acad::eInvalidInput;
  // The cast also accepts a layout as the source; only its plot settings are copied, not its name,
  // block or tab order.
  const auto* source = AcDbPlotSettings::cast(other);
  if (!source) return Acad::eWrongObjectType;
  // Copying onto itself succeeds before the write check, so it needs no write access.
  if (source == this) return Acad::eOk;
  assertWriteEnabled();
  // The target keeps its own model flag. Copying the model's settings to a paper layout brings
  // device, medium and scale along, but the layout still counts as paper.
  const bool modelType = m_plot.modelType;
  m_plot = source->m_plot;
  m_plot.modelType = modelType;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  const PlotData& p = m_plot;
  // This sequence is the filed format. dwgInFields reads the same types in the same order, so a
  // field added, dropped or moved here has to change there as well.
  filer->writeBool(p.modelType);
  filer->writeString(p.device.c_str());
  filer->writeString(p.medium.c_str());
  filer->writeDouble(p.originX);
  filer->writeDouble(p.originY);
  filer->writeInt16(static_cast<Adesk::Int16>(p.units));
  filer->writeInt16(static_cast<Adesk::Int16>(p.rotation));
  filer->writeBool(p.centered);
  filer->writeInt16(static_cast<Adesk::Int16>(p.type));
  for (double value : p.window) filer->writeDouble(value);
  filer->writeBool(p.standardScale);
  filer->writeDouble(p.numerator);
  filer->writeDouble(p.denominator);
  filer->writeString(p.styleSheet.c_str());
  filer->writeInt16(static_cast<Adesk::Int16>(p.scaleType));
  filer->writeBool(p.lineweights);
  filer->writeBool(p.hidden);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPlotSettings::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbObject::dwgInFields(filer); }, [&] {
    // Everything is read into a local first, so m_plot keeps its old values when the read fails or
    // a value is out of range.
    PlotData p;
    // The enumerations arrive as plain integers and are converted only after the range check, so
    // no value outside their range gets into the settings.
    Adesk::Int16 units = 0, rotation = 0, type = 0, scaleType = 0;
    filer->readBool(&p.modelType);
    filer->readString(p.device);
    filer->readString(p.medium);
    filer->readDouble(&p.originX);
    filer->readDouble(&p.originY);
    filer->readInt16(&units);
    filer->readInt16(&rotation);
    filer->readBool(&p.centered);
    filer->readInt16(&type);
    for (double& value : p.window) filer->readDouble(&value);
    filer->readBool(&p.standardScale);
    filer->readDouble(&p.numerator);
    filer->readDouble(&p.denominator);
    filer->readString(p.styleSheet);
    filer->readInt16(&scaleType);
    filer->readBool(&p.lineweights);
    filer->readBool(&p.hidden);
    // One check after all the reads is enough, and it comes before the values are judged so that a
    // filer error is returned as it is.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    const double origin[2] = {p.originX, p.originY};
    // Both halves of the custom scale must be above zero: 1 to 50 passes, 1 to 0 does not. The
    // finite checks are needed as well, since infinity would pass the comparison with zero.
    const bool valid = units >= kInches && units <= kPixels && rotation >= k0degrees && rotation <= k270degrees &&
                       type >= kDisplay && type <= kLayout && scaleType >= 0 && scaleType <= k1_1 &&
                       Finite(origin, 2) && Finite(p.window, 4) && std::isfinite(p.numerator) &&
                       std::isfinite(p.denominator) && p.numerator > 0 && p.denominator > 0;
    if (!valid) return Unreadable(*filer);
    p.units = static_cast<PlotPaperUnits>(units);
    p.rotation = static_cast<PlotRotation>(rotation);
    p.type = static_cast<PlotType>(type);
    p.scaleType = static_cast<StdScaleType>(scaleType);
    m_plot = std::move(p);
    return Acad::eOk;
  });
}

std::function<void()> AcDbPlotSettings::kvsSnapshot() {
  // The copy is taken when the function is made; running it puts the settings back without a write
  // check. AcDbLayout wraps this function in its own snapshot.
  return [this, plot = m_plot] { m_plot = plot; };
}
