// The colour-index table, computed once from the rules written in Host/AcCm.h.
#include "colour/ColourIndexTable.h"

#include <cmath>

namespace kvs::standin::host {

namespace {

// Builds the 256-entry colour table once, on first use, and hands out a reference to it. Build
// fills fixed hues, greys and a grid of 24 hues with ten shades each, taking the coloured entries
// through FromHsv.
Adesk::UInt32 Rgb(int red, int green, int blue) {
  return static_cast<Adesk::UInt32>(red << 16 | green << 8 | blue);
}

Adesk::UInt32 Grey(int level) {
  return Rgb(level, level, level);
}

// HSV to RGB, hue in degrees, saturation 0-1, value 0-255; each channel rounded to the nearest.
Adesk::UInt32 FromHsv(double hue, double saturation, double value) {
  const double chroma = value * saturation;
  const double sector = std::fmod(hue / 60.0, 6.0);
  // The second-strongest channel rises and falls within each pair of sectors: at hue 30 the sector
  // is 0.5, so it is half the chroma.
  const double second = chroma * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
  const double low = value - chroma;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(sector)) {
    case 0:
      r = chroma, g = second;
      break;
    case 1:
      r = second, g = chroma;
      break;
    case 2:
      g = chroma, b = second;
      break;
    case 3:
      g = second, b = chroma;
      break;
    case 4:
      r = second, b = chroma;
      break;
    default:
      r = chroma, b = second;
      break;
  }
  auto channel = [low](double c) { return static_cast<int>(std::lround(c + low)); };
  return Rgb(channel(r), channel(g), channel(b));
}

std::array<Adesk::UInt32, 256> Build() {
  std::array<Adesk::UInt32, 256> table{};
  for (int i = 1; i <= 6; ++i) table[i] = FromHsv((i - 1) * 60.0, 1.0, 255.0);
  table[7] = Grey(255);
  table[8] = Grey(88);
  table[9] = Grey(168);
  for (int n = 0; n < 240; ++n) {
    const int shade = n % 10;
    const double hue = 7.5 + 15.0 * (n / 10);
    // The integer division gives two neighbouring shades the same value, and the odd one gets half
    // the saturation. Index 23 has n = 13: hue 22.5, shade 3, value 215, saturation 0.5.
    const double value = 255.0 - 40.0 * (shade / 2);
    table[10 + n] = FromHsv(hue, shade % 2 == 0 ? 1.0 : 0.5, value);
  }
  // Six greys in steps of 40, from 20 at index 250 to 220 at 255.
  for (int i = 250; i <= 255; ++i) table[i] = Grey(20 + 40 * (i - 250));
  return table;
}

}  // namespace

const std::array<Adesk::UInt32, 256>& ColourIndexTable() {
  static const std::array<Adesk::UInt32, 256> table = Build();
  return table;
}

}  // namespace kvs::standin::host
