// The shapes of a recording: its primitives as paths in world plan coordinates with their colours and
// pens, and the view that places them on a picture or a page. Free of cairo; the painter paints them.
#pragma once

#include <Host/AcGe.h>
#include <Host/Testing/GiRecorder.h>

#include <cstdint>
#include <vector>

namespace kvs::standin::host::gi {

struct Rgba {
  double red = 0, green = 0, blue = 0, alpha = 1;
};

// 0xRRGGBB as a colour of that alpha.
Rgba FromRgb(std::uint32_t rgb, double alpha);

using Loop = std::vector<AcGePoint2d>;

// One thing to paint, in world plan coordinates.
struct Shape {
  enum class Mode {
    Stroke,    // each loop a path, closed when `closed`
    Fill,      // the loops together, even-odd (an outline with its holes)
    Dot,       // a round dot at loops[0][0]
    Infinite,  // through loops[0][0] and loops[0][1]: both ways, or from the first point (ray)
  };
  Mode mode = Mode::Stroke;
  std::vector<Loop> loops;
  bool closed = false;
  bool ray = false;
  Rgba colour;
  double pen = 1.0;  // output units (pixels or points)
};

// How lineweights become pens: a lineweight of w millimetres is w × unitsPerMillimetre output units, at
// least `thinnest`. Without lineweights every pen is that of the default lineweight (0.25 mm).
struct PenScale {
  double unitsPerMillimetre = 4.0;
  double thinnest = 1.0;
  bool lineWeights = true;
};

// The shapes of the records' primitives in their order. Index 7 and unresolved colours paint black on a
// light background and white on a dark one. Nothing of the recording is trusted: points that are not
// finite drop their shape, face lists are read only as far as they hold together, and per-edge or
// per-face arrays shorter than needed are not used.
std::vector<Shape> CollectShapes(const std::vector<kvs::testing::host::GiRecord>& records, std::uint32_t background,
                                 const PenScale& pens);

// World plan coordinates to output coordinates (Y down): x' = xx·x + xy·y + dx, y' = yx·x + yy·y + dy.
class View {
 public:
  View() = default;
  View(double xx, double xy, double dx, double yx, double yy, double dy)
      : m_xx(xx), m_xy(xy), m_dx(dx), m_yx(yx), m_yy(yy), m_dy(dy) {}
  // The shapes' extents fitted into a picture of that size with a margin of 5 % of its smaller side,
  // Y up, centred.
  static View Fitted(const std::vector<Shape>& shapes, int width, int height);

  double X(const AcGePoint2d& p) const { return m_xx * p.x + m_xy * p.y + m_dx; }
  double Y(const AcGePoint2d& p) const { return m_yx * p.x + m_yy * p.y + m_dy; }

 private:
  double m_xx = 1, m_xy = 0, m_dx = 0, m_yx = 0, m_yy = -1, m_dy = 0;
};

}  // namespace kvs::standin::host::gi
