// The page a plot engine plots: its effective settings, their dump, what it holds and its drawing.
//
// Implementation notes: a page is placed in millimetres on the paper turned by the rotation (rotation 1
// swaps the page's width and height and turns the margins with it), then drawn in points (72 per inch,
// Y down). The plot area is in the space's units: the window (type 4), the printable area from the
// origin for a paper layout (type 5), else the extents of what is drawn. The area's lower-left corner
// goes to the printable area's lower-left corner moved by the plot origin, or the area is centred in
// the printable area. Viewports draw the model space through their model-to-paper transform, clipped
// to their rectangle; a viewport's own border is not plotted, nor is anything on a layer that is not
// plottable.
#include "plot/PlotPage.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/Testing/GiRecorder.h>

#include <Windows/Testing/Journal.h>

#include "plot/PlotCatalogue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvs::standin::host::plot {
namespace {

// Converts paper millimetres to page points: an A4 width of 210 mm becomes about 595.28 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// Starts inverted, with infinite minimums and minus infinite maximums, so the first point added
// sets all four sides. One point alone gives zero width and height but is not empty.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  bool empty() const { return !(minX <= maxX && minY <= maxY); }
  void add(double x, double y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Edges that only touch count as overlapping. Empty bounds overlap nothing, not even other empty
  // bounds.
  bool overlaps(const Bounds& other) const {
    return !empty() && !other.empty() && minX <= other.maxX && other.minX <= maxX && minY <= other.maxY &&
           other.minY <= maxY;
  }
};

// One viewport of a paper layout with the model space entities that reach into it. An entity seen
// through two viewports is listed in both.
struct ViewportContents {
  AcGeMatrix3d toPaper;
  Bounds rectangle;  // on the paper
  std::vector<AcDbObjectId> entities;
};

struct Contents {
  std::vector<AcDbObjectId> entities;  // of the space, viewports aside
  std::vector<ViewportContents> viewports;
};

// An entity whose layer cannot be opened, or is not a layer record, counts as plottable, so a
// failed lookup does not drop it from the page.
bool OnPlottableLayer(const AcDbEntity& entity) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, entity.layerId(), AcDb::kForRead) != Acad::eOk) return true;
  const auto* layer = AcDbLayerTableRecord::cast(object);
  const bool plottable = !layer || layer->isPlottable();
  object->close();
  return plottable;
}

// Collects the ids without leaving the block record open. A space that cannot be opened gives an
// empty list. `modelSpace` is written only when the record opens and has a database, so the
// caller's null id otherwise stays and Gather stops after its first pass.
std::vector<AcDbObjectId> SpaceIds(AcDbObjectId spaceId, AcDbObjectId* modelSpace = nullptr) {
  std::vector<AcDbObjectId> ids;
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, spaceId, AcDb::kForRead) != Acad::eOk) return ids;
  if (modelSpace && space->database()) *modelSpace = space->database()->modelSpaceId();
  AcDbBlockTableRecordIterator* iterator = nullptr;
  if (space->newIterator(iterator) == Acad::eOk) {
    for (; !iterator->done(); iterator->step()) {
      AcDbObjectId id;
      if (iterator->getEntityId(id) == Acad::eOk) ids.push_back(id);
    }
    // The iterator belongs to this function and goes before the space it walks is closed.
    delete iterator;
  }
  space->close();
  return ids;
}

// The entity's extents on the paper through the transform; empty when it has none.
Bounds PaperBounds(const AcDbEntity& entity, const AcGeMatrix3d& toPaper) {
  Bounds bounds;
  AcDbExtents extents;
  if (entity.getGeomExtents(extents) != Acad::eOk) return bounds;
  const AcGePoint3d a = extents.minPoint(), b = extents.maxPoint();
  // All eight corners are transformed, because under a turn the outermost points need not come
  // from the minimum and maximum corners. Turned by 45 degrees about the origin, a unit square's
  // corners (0,0) and (1,1) both land on x = 0, while the other two reach x = -0.71 and 0.71.
  for (double x : {a.x, b.x})
    for (double y : {a.y, b.y})
      for (double z : {a.z, b.z}) {
        const AcGePoint3d p = toPaper * AcGePoint3d(x, y, z);
        bounds.add(p.x, p.y);
      }
  return bounds;
}

// Works in two passes: first the plotted space, which also yields the viewports, then the model
// space, whose entities are shared out among those viewports. CountEntities and DrawPage both use
// it, so the count and the drawing follow the same selection.
Contents Gather(const PageSettings& settings) {
  Contents contents;
  AcDbObjectId modelSpace;
  for (const AcDbObjectId& id : SpaceIds(settings.space, &modelSpace)) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    if (const auto* viewport = AcDbViewport::cast(entity)) {
      // A viewport that is off, or met on a model space page, is skipped altogether and is not
      // counted as an entity either.
      if (viewport->isOn() && !settings.modelType) {
        ViewportContents view;
        view.toPaper = viewport->kvsModelToPaper();
        const AcGePoint3d c = viewport->centerPoint();
        // Two opposite corners suffice: centre (100, 50), width 80 and height 40 give (60, 30) to
        // (140, 70).
        view.rectangle.add(c.x - viewport->width() / 2, c.y - viewport->height() / 2);
        view.rectangle.add(c.x + viewport->width() / 2, c.y + viewport->height() / 2);
        contents.viewports.push_back(view);
      }
    } else if (OnPlottableLayer(*entity)) {
      contents.entities.push_back(id);
    }
    entity->close();
  }
  // Without viewports the model space is not needed. When it is itself the plotted space, a second
  // pass would gather its entities again.
  if (contents.viewports.empty() || modelSpace.isNull() || modelSpace == settings.space) return contents;
  for (const AcDbObjectId& id : SpaceIds(modelSpace)) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    // The test compares bounding boxes, so an entity may be listed though its strokes miss the
    // rectangle; clipping settles that later. An entity without extents has empty bounds and is
    // left out of the viewport.
    if (!AcDbViewport::cast(entity) && OnPlottableLayer(*entity))
      for (ViewportContents& view : contents.viewports)
        if (PaperBounds(*entity, view.toPaper).overlaps(view.rectangle)) view.entities.push_back(id);
    entity->close();
  }
  return contents;
}

// The records of the entities drawn for plotting, each primitive's transform first taken through
// `toPaper`.
std::vector<kvs::testing::host::GiRecord> Draw(const std::vector<AcDbObjectId>& ids, const AcGeMatrix3d& toPaper) {
  kvs::testing::host::GiRecorder recorder;
  // Set before the regens, since these fill the recorder.
  recorder.setPlotGeneration(true);
  for (const AcDbObjectId& id : ids) kvs::testing::host::regen(id, recorder);
  std::vector<kvs::testing::host::GiRecord> records = recorder.records();
  // `toPaper` stands on the left, so a record's own transform applies first and the paper
  // transform after it.
  for (auto& record : records) record.model = toPaper * record.model;
  return records;
}

Bounds ShapeBounds(const std::vector<gi::Shape>& shapes) {
  Bounds bounds;
  for (const gi::Shape& shape : shapes)
    for (const gi::Loop& loop : shape.loops)
      for (const AcGePoint2d& p : loop) bounds.add(p.x, p.y);
  return bounds;
}

std::string Text(const std::u16string& text) { return kvs::testing::text(text); }
std::string Num(double value) { return kvs::testing::num(value); }

}  // namespace

// Starts from default settings, which are what the caller holds if the layout cannot be opened.
// The texts are copied into strings while the layout is still open.
Acad::ErrorStatus EffectiveSettings(const AcPlPlotInfo& info, PageSettings& settings) {
  settings = PageSettings{};
  AcDbLayout* layout = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(layout, info.layout(), AcDb::kForRead); status != Acad::eOk)
    return status;
  const AcDbPlotSettings& source = info.overrideSettings() ? *info.overrideSettings() : *layout;
  const ACHAR* text = nullptr;
  source.getPlotCfgName(text);
  settings.device = text;
  source.getCanonicalMediaName(text);
  settings.medium = text;
  source.getCurrentStyleSheet(text);
  settings.styleSheet = text;
  settings.units = source.plotPaperUnits();
  settings.rotation = source.plotRotation();
  settings.type = source.plotType();
  settings.scaleType = source.stdScaleType();
  source.getPlotWindowArea(settings.window[0], settings.window[1], settings.window[2], settings.window[3]);
  settings.standardScale = source.useStandardScale();
  settings.centered = source.plotCentered();
  settings.lineweights = source.printLineweights();
  source.getCustomPrintScale(settings.numerator, settings.denominator);
  source.getPlotOrigin(settings.originX, settings.originY);
  // The model type and the space come from the layout even when override settings supply the rest:
  // an override changes how the page plots, not which space it plots.
  settings.modelType = layout->modelType();
  settings.space = layout->getBlockTableRecordId();
  layout->close();
  // The device must be final before the medium is checked. A layout set to ISO A3 and overridden
  // to "Office Laser 2400", which has no A3, gets that printer's first medium, ISO A4. An unknown
  // device, or one without media, keeps the medium's name, and DrawPage then reports it.
  if (!info.deviceOverride().empty()) settings.device = info.deviceOverride();
  const Device* device = FindDevice(settings.device);
  if (device && !FindMedium(*device, settings.medium) && !device->media.empty())
    settings.medium = device->media.front().canonical;
  return Acad::eOk;
}

std::string Dump(const PageSettings& s) {
  // Only the scale in force is written; a custom ratio stored beside a standard scale does not
  // show.
  std::string scale = s.standardScale ? "standard:" + std::to_string(s.scaleType)
                                      : "custom:" + Num(s.numerator) + "/" + Num(s.denominator);
  return "device=" + Text(s.device) + " media=" + Text(s.medium) + " units=" + std::to_string(s.units) +
         " rotation=" + std::to_string(s.rotation) + " type=" + std::to_string(s.type) + " window=" +
         Num(s.window[0]) + "," + Num(s.window[1]) + "," + Num(s.window[2]) + "," + Num(s.window[3]) +
         " scale=" + scale + " origin=" + Num(s.originX) + "," + Num(s.originY) +
         " centred=" + (s.centered ? "1" : "0") + " styleSheet=" + Text(s.styleSheet) +
         " lineweights=" + (s.lineweights ? "1" : "0");
}

// Counts an entity once for each viewport that shows it, so one seen through two viewports adds
// two.
int CountEntities(const PageSettings& settings) {
  const Contents contents = Gather(settings);
  std::size_t count = contents.entities.size();
  for (const ViewportContents& view : contents.viewports) count += view.entities.size();
  return static_cast<int>(count);
}

// Sizes and turns the paper, collects the shapes, picks the plot area, then derives scale, origin
// and view from it. The order matters, since the extents are known only once the shapes are drawn.
// Without a medium the page is left as it was.
bool DrawPage(const PageSettings& s, gi::PdfPage& page, std::string& error) {
  const Device* device = FindDevice(s.device);
  const Medium* medium = device ? FindMedium(*device, s.medium) : nullptr;
  if (!medium) {
    error = "no medium " + Text(s.medium) + " on the device " + Text(s.device);
    return false;
  }
  double width = medium->width, height = medium->height;
  const Margins margins = MarginsOf(*medium);
  double left = margins.left, bottom = margins.bottom, right = margins.right, top = margins.top;
  if (s.rotation == AcDbPlotSettings::k90degrees) {
    std::swap(width, height);
    // The old values are saved because each margin is overwritten while another still needs it.
    // With the catalogue's margins, upright A4 (left 5, bottom 7, right 6, top 9) becomes 297 x
    // 210 with left 9, bottom 5, right 7 and top 6, so the printable area turns from 199 x 281 to
    // 281 x 199.
    const double oldLeft = left, oldBottom = bottom, oldRight = right, oldTop = top;
    left = oldTop;
    bottom = oldLeft;
    right = oldBottom;
    top = oldRight;
  }
  const double printableWidth = width - left - right, printableHeight = height - bottom - top;

  const Contents contents = Gather(s);
  const gi::PenScale pens{kPointsPerMillimetre, 0.25, s.lineweights};
  page.groups.clear();
  gi::PageGroup own;
  own.shapes = gi::CollectShapes(Draw(contents.entities, AcGeMatrix3d()), 0xFFFFFF, pens);
  // Measured before the next line moves the shapes away.
  Bounds drawn = ShapeBounds(own.shapes);
  page.groups.push_back(std::move(own));
  // Each viewport gets its own group, because a group carries a single clip rectangle.
  for (const ViewportContents& view : contents.viewports) {
    gi::PageGroup group;
    group.shapes = gi::CollectShapes(Draw(view.entities, view.toPaper), 0xFFFFFF, pens);
    group.clipped = true;
    group.clipMin.set(view.rectangle.minX, view.rectangle.minY);
    group.clipMax.set(view.rectangle.maxX, view.rectangle.maxY);
    Bounds inside = ShapeBounds(group.shapes);
    if (!inside.empty()) {
      // The bounds are cut to the viewport, so that clipped content does not widen the extents.
      // With a rectangle from x = 60 to 140 and content from 0 to 100, only 60 to 100 is added.
      drawn.add(std::max(inside.minX, view.rectangle.minX), std::max(inside.minY, view.rectangle.minY));
      drawn.add(std::min(inside.maxX, view.rectangle.maxX), std::min(inside.maxY, view.rectangle.maxY));
    }
    page.groups.push_back(std::move(group));
  }

  Bounds area;
  if (s.type == AcDbPlotSettings::kWindow) {
    // Adding the corners to the bounds sorts them, so a window may be given from any two opposite
    // corners.
    area.add(s.window[0], s.window[1]);
    area.add(s.window[2], s.window[3]);
  } else if (s.type == AcDbPlotSettings::kLayout && !s.modelType) {
    area.add(0, 0);
    area.add(printableWidth, printableHeight);
  } else {
    // Also taken by a layout plot of the model space. With nothing drawn the area is the single
    // point (0, 0), which keeps the sizes below finite.
    area = drawn.empty() ? Bounds{} : drawn;
    if (area.empty()) area.add(0, 0);
  }
  const double areaWidth = area.maxX - area.minX, areaHeight = area.maxY - area.minY;
  double scale = 1.0;  // millimetres per drawing unit
  if (!s.standardScale) {
    // Millimetres over drawing units: 1/50 plots a unit as 0.02 mm. A standard scale other than
    // fit keeps the 1.0 set above.
    scale = s.numerator / s.denominator;
  } else if (s.scaleType == AcDbPlotSettings::kScaleToFit) {
    // The smaller ratio wins so that both directions fit: an area of 398 x 281 on a printable 199
    // x 281 gives 0.5 and 1, hence 0.5. An area with no extent in one direction gives 0 there and
    // the other ratio is used, as for a horizontal line. A single point falls back to 1.
    const double sx = areaWidth > 0 ? printableWidth / areaWidth : 0;
    const double sy = areaHeight > 0 ? printableHeight / areaHeight : 0;
    scale = sx > 0 && sy > 0 ? std::min(sx, sy) : std::max(sx, sy);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  }
  double originX = left + s.originX, originY = bottom + s.originY;
  // Centring replaces the origin, so the plot origin then has no effect. In the fit example the
  // height shrinks to 140.5 mm, and with a bottom margin of 7 the area starts at 7 + (281 - 140.5)
  // / 2 = 77.25 mm.
  if (s.centered) {
    originX = left + (printableWidth - areaWidth * scale) / 2;
    originY = bottom + (printableHeight - areaHeight * scale) / 2;
  }
  const double k = kPointsPerMillimetre;
  page.width = width * k;
  page.height = height * k;
  // Sends the area's lower-left corner to (originX, height - originY) in millimetres, then to
  // points. The negative Y scale turns the drawing's upward Y into the page's downward one.
  page.view = gi::View(scale * k, 0, (originX - area.minX * scale) * k, 0, -scale * k,
                       (height - originY + area.minY * scale) * k);
  // Y runs down from the top edge, so the minimum uses the top margin and the maximum the bottom
  // one. Upright A4 with the catalogue's margins gives (5, 9) to (204, 290) mm before conversion.
  page.printableMin.set(left * k, top * k);
  page.printableMax.set((width - right) * k, (height - bottom) * k);
  return true;
}

}  // namespace kvs::standin::host::plot
