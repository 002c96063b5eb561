// The catalogue: a PDF device that must plot to file (ISO A0 to A4), an office printer that may, and a
// device that is listed but cannot be configured. Margins differ on each side so that a turned page
// shows in what is measured.
#include "plot/PlotCatalogue.h"

#include "plot/PlotState.h"

#include <Windows/Strings.h>

#include <cstdio>

namespace kvs::standin::host::plot {
namespace {

// Every medium of the catalogue shares these margins (left, bottom, right, top), in millimetres.
constexpr double kLeft = 5.0, kBottom = 7.0, kRight = 6.0, kTop = 9.0;

Medium IsoA(int number, double width, double height) {
  char canonical[64], local[64];
  std::snprintf(canonical, sizeof canonical, "ISO_A%d_(%.2f_x_%.2f_MM)", number, width, height);
  std::snprintf(local, sizeof local, "ISO A%d (%.2f x %.2f mm)", number, width, height);
  return {FromUtf8(canonical), FromUtf8(local), width, height, kLeft, kBottom, kRight, kTop};
}

std::vector<Device> MakeDevices() {
  Device pdf{u"DWG To PDF.pc3", true, 2, u"pdf", {}};
  pdf.media = {IsoA(4, 210, 297), IsoA(3, 297, 420), IsoA(2, 420, 594), IsoA(1, 594, 841), IsoA(0, 841, 1189)};
  Device printer{u"Office Laser 2400", true, 1, u"prn", {}};
  printer.media = {IsoA(4, 210, 297),
                   {u"LETTER_(215.90_x_279.40_MM)", u"Letter (215.90 x 279.40 mm)", 215.9, 279.4, kLeft, kBottom,
                    kRight, kTop}};
  Device broken{u"Drafting Plotter.pc3", false, 0, u"", {}};
  return {pdf, printer, broken};
}

}  // namespace

const std::vector<Device>& Devices() {
  static const std::vector<Device> devices = MakeDevices();
  return devices;
}

const Device* FindDevice(std::u16string_view name) {
  for (const Device& device : Devices())
    if (device.name == name) return &device;
  return nullptr;
}

const Medium* FindMedium(const Device& device, std::u16string_view canonical) {
  for (const Medium& medium : device.media)
    if (medium.canonical == canonical) return &medium;
  return nullptr;
}

Margins MarginsOf(const Medium& medium) {
  if (State().marginsSet) return State().margins;
  return {medium.marginLeft, medium.marginBottom, medium.marginRight, medium.marginTop};
}

const std::vector<std::u16string>& StyleSheets() {
  static const std::vector<std::u16string> sheets{u"Black Ink.ctb", u"Grey Shades.ctb", u"Plain Lines.stb"};
  return sheets;
}

}  // namespace kvs::standin::host::plot
