// The host's own catalogue of plot devices, their media and the plot style sheets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin::host::plot {

struct Medium {
  std::u16string canonical;  // "ISO_A4_(210.00_x_297.00_MM)"
  std::u16string local;      // "ISO A4 (210.00 x 297.00 mm)"
  double width = 0, height = 0;  // millimetres, upright
  double marginLeft = 0, marginBottom = 0, marginRight = 0, marginTop = 0;  // millimetres
};

struct Margins {
  double left = 0, bottom = 0, right = 0, top = 0;  // millimetres
};

struct Device {
  std::u16string name;
  bool configurable = true;  // false: listed, but its configuration cannot be made
  int plotToFile = 0;        // 0 never, 1 may, 2 must
  std::u16string extension;  // without the dot
  std::vector<Medium> media; // the first is the default
};

// Every device, in the order the host lists them.
const std::vector<Device>& Devices();
// The device of that name (exact case), null when unknown.
const Device* FindDevice(std::u16string_view name);
// The medium of that canonical name (exact case) of the device, null when it has none such.
const Medium* FindMedium(const Device& device, std::u16string_view canonical);
// The medium's margins, or those a test set for every medium (setPlotPaperMargins).
Margins MarginsOf(const Medium& medium);
// The plot style sheets, in the order listed.
const std::vector<std::u16string>& StyleSheets();

}  // namespace kvs::standin::host::plot
