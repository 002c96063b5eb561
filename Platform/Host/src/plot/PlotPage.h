// A plotted page: the effective settings of a page (the layout's, or the override settings, with the
// device override), their canonical dump for the job log, and the page drawn for the PDF document.
#pragma once

#include <Host/AcPl.h>

#include "gi/GiPainter.h"

#include <string>

namespace kvs::standin::host::plot {

struct PageSettings {
  std::u16string device, medium, styleSheet;
  int units = 1, rotation = 0, type = 5, scaleType = 16;
  double window[4] = {0, 0, 0, 0};
  bool standardScale = true, centered = false, lineweights = false;
  double numerator = 1, denominator = 1, originX = 0, originY = 0;
  bool modelType = false;
  AcDbObjectId space;  // the layout's block record
};

// The settings a page plots with: the override settings when given, else the layout's; the device
// override replaces the device, and a medium the device lacks becomes the device's first. eOk, or the
// status of opening the layout.
Acad::ErrorStatus EffectiveSettings(const AcPlPlotInfo& info, PageSettings& settings);

// "device=<d> media=<m> units=<u> rotation=<r> type=<t> window=<x0>,<y0>,<x1>,<y1> scale=<standard:<type>|
// custom:<n>/<d>> origin=<x>,<y> centred=<0|1> styleSheet=<s> lineweights=<0|1>"
std::string Dump(const PageSettings& settings);

// The entities the page plots: the space's (on plottable layers, viewports aside) and, through each
// viewport that is on, the model space's that reach into its view.
int CountEntities(const PageSettings& settings);

// The page drawn: its size in points (the medium's, turned for rotation 1), the printable area, and the
// entities placed by plot type, scale, origin and centring. False, with the reason, without a medium.
bool DrawPage(const PageSettings& settings, gi::PdfPage& page, std::string& error);

}  // namespace kvs::standin::host::plot
