// The painter: paints the shapes of a recording with cairo, onto an image that becomes a PNG file or onto
// the pages of a PDF document. The only file using cairo.
#include "gi/GiPainter.h"

#include <GeoCore/GeCurveMath.h>
#include <Windows/FileReplace.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace kvs::standin::host::gi {

using kvs::testing::host::GiRecord;

namespace {

// The part of the line base + t · direction inside [low, high] on each axis, for t in [tMin, tMax]
// (Liang-Barsky). False when it misses.
bool Clip(double bx, double by, double dx, double dy, double low, double highX, double highY, double& tMin,
          double& tMax) {
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {bx - low, highX - bx, by - low, highY - by};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) tMin = std::max(tMin, t);
    else tMax = std::min(tMax, t);
  }
  return tMin <= tMax;
}

// Paints shapes through a view onto a cairo surface of the given size (pixels or points).
class Canvas {
 public:
  // Takes over the surface.
  Canvas(cairo_surface_t* surface, double width, double height)
      : m_width(width), m_height(height), m_surface(surface), m_cairo(cairo_create(surface)) {}
  ~Canvas() {
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Ok() const {
    return cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
  }
  std::string Status() const {
    const cairo_status_t status = cairo_status(m_cairo);
    return cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : cairo_surface_status(m_surface));
  }
  cairo_t* Cairo() { return m_cairo; }
  cairo_surface_t* Surface() { return m_surface; }
  void Resize(double width, double height) {
    m_width = width;
    m_height = height;
  }

  void Background(std::uint32_t rgb) {
    const Rgba c = FromRgb(rgb, 1.0);
    cairo_set_source_rgb(m_cairo, c.red, c.green, c.blue);
    cairo_paint(m_cairo);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_ROUND);
  }

  void Paint(const Shape& shape, const View& view) {
    cairo_set_source_rgba(m_cairo, shape.colour.red, shape.colour.green, shape.colour.blue, shape.colour.alpha);
    cairo_set_line_width(m_cairo, shape.pen);
    cairo_new_path(m_cairo);
    switch (shape.mode) {
      case Shape::Mode::Dot: {
        const AcGePoint2d& p = shape.loops[0][0];
        cairo_arc(m_cairo, view.X(p), view.Y(p), shape.pen / 2, 0, kGeTwoPi);
        cairo_fill(m_cairo);
        return;
      }
      case Shape::Mode::Infinite:
        return Infinite(shape, view);
      case Shape::Mode::Fill:
        for (const Loop& loop : shape.loops) Path(loop, true, view);
        cairo_set_fill_rule(m_cairo, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(m_cairo);
        return;
      case Shape::Mode::Stroke:
        for (const Loop& loop : shape.loops) Path(loop, shape.closed, view);
        cairo_stroke(m_cairo);
        return;
    }
  }

  // The picture of an image surface as PNG bytes; false when cairo failed on the way.
  bool Png(std::string& bytes) {
    bytes.clear();
    cairo_surface_flush(m_surface);
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        m_surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return status == CAIRO_STATUS_SUCCESS;
  }

 private:
  void Path(const Loop& loop, bool closed, const View& view) {
    if (loop.empty()) return;
    cairo_move_to(m_cairo, view.X(loop[0]), view.Y(loop[0]));
    for (std::size_t i = 1; i < loop.size(); ++i) cairo_line_to(m_cairo, view.X(loop[i]), view.Y(loop[i]));
    if (closed) cairo_close_path(m_cairo);
  }

  // A construction line or ray, clipped to the surface widened by the pen.
  void Infinite(const Shape& shape, const View& view) {
    const AcGePoint2d& a = shape.loops[0][0];
    const AcGePoint2d& b = shape.loops[0][1];
    const double bx = view.X(a), by = view.Y(a), dx = view.X(b) - bx, dy = view.Y(b) - by;
    if (std::hypot(dx, dy) < 1e-9) {  // seen end on: a dot
      cairo_arc(m_cairo, bx, by, shape.pen / 2, 0, kGeTwoPi);
      cairo_fill(m_cairo);
      return;
    }
    double tMin = shape.ray ? 0.0 : -std::numeric_limits<double>::infinity();
    double tMax = std::numeric_limits<double>::infinity();
    if (!Clip(bx, by, dx, dy, -shape.pen, m_width + shape.pen, m_height + shape.pen, tMin, tMax)) return;
    cairo_move_to(m_cairo, bx + dx * tMin, by + dy * tMin);
    cairo_line_to(m_cairo, bx + dx * tMax, by + dy * tMax);
    cairo_stroke(m_cairo);
  }

  double m_width, m_height;
  cairo_surface_t* m_surface;
  cairo_t* m_cairo;
};

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A rectangle of output coordinates as the clip of what follows.
void ClipTo(cairo_t* cairo, double x0, double y0, double x1, double y1) {
  cairo_new_path(cairo);
  cairo_rectangle(cairo, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
  cairo_clip(cairo);
}

}  // namespace

bool PaintPng(const std::vector<GiRecord>& records, const std::filesystem::path& file,
              const PictureSettings& settings, std::string& error) {
  error.clear();
  if (settings.width < 1 || settings.height < 1 || settings.width > kMaxPictureSide ||
      settings.height > kMaxPictureSide) {
    error = "picture size " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
            " is outside 1 to " + std::to_string(kMaxPictureSide) + " pixels a side";
    return false;
  }
  const std::vector<Shape> shapes = CollectShapes(records, settings.background, PenScale{});
  const View view = View::Fitted(shapes, settings.width, settings.height);
  Canvas canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, settings.width, settings.height), settings.width,
                settings.height);
  canvas.Background(settings.background);
  for (const Shape& shape : shapes) canvas.Paint(shape, view);
  std::string bytes;
  if (!canvas.Ok() || !canvas.Png(bytes)) {
    error = "cairo could not paint the picture: " + canvas.Status();
    return false;
  }
  if (!ReplaceFileBytes(file, bytes)) {
    error = "cannot write " + file.string();
    if (const int reason = TakeReplaceError()) error += std::string(": ") + std::strerror(reason);
    return false;
  }
  return true;
}

bool PaintPdf(const std::vector<PdfPage>& pages, const std::string& title, std::string& bytes, std::string& error) {
  bytes.clear();
  error.clear();
  if (pages.empty()) {
    error = "a document needs a page";
    return false;
  }
  for (const PdfPage& page : pages)
    if (!(page.width >= 1 && page.height >= 1 && page.width <= kMaxPdfPageSide && page.height <= kMaxPdfPageSide)) {
      error = "page size outside 1 to " + std::to_string(kMaxPdfPageSide) + " points a side";
      return false;
    }
  std::string written;
  {
    Canvas canvas(cairo_pdf_surface_create_for_stream(AppendBytes, &written, pages[0].width, pages[0].height),
                  pages[0].width, pages[0].height);
    cairo_pdf_surface_set_metadata(canvas.Surface(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    for (const PdfPage& page : pages) {
      cairo_pdf_surface_set_size(canvas.Surface(), page.width, page.height);
      canvas.Resize(page.width, page.height);
      cairo_t* cairo = canvas.Cairo();
      cairo_save(cairo);
      canvas.Background(0xFFFFFF);
      ClipTo(cairo, page.printableMin.x, page.printableMin.y, page.printableMax.x, page.printableMax.y);
      for (const PageGroup& group : page.groups) {
        cairo_save(cairo);
        if (group.clipped) {
          const AcGePoint2d a = group.clipMin, b = group.clipMax;
          ClipTo(cairo, page.view.X(a), page.view.Y(a), page.view.X(b), page.view.Y(b));
        }
        for (const Shape& shape : group.shapes) canvas.Paint(shape, page.view);
        cairo_restore(cairo);
      }
      cairo_restore(cairo);
      cairo_show_page(cairo);
    }
    if (!canvas.Ok()) {
      error = "cairo could not paint the document: " + canvas.Status();
      return false;
    }
    cairo_surface_finish(canvas.Surface());
    if (cairo_surface_status(canvas.Surface()) != CAIRO_STATUS_SUCCESS) {
      error = "cairo could not finish the document: " + canvas.Status();
      return false;
    }
  }
  bytes = std::move(written);
  return true;
}

}  // namespace kvs::standin::host::gi
