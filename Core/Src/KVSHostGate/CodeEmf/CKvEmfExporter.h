// CKvEmfExporter: draws host entities into an enhanced metafile with GDI pens, brushes, fonts, regions
// and bitmaps, after platform objects were replaced by their exploded host parts.
//
// Implementation notes: one exporter lives for one export, on the stack. Drawing units map to logical
// units (0.01 mm, y upwards) by (p + m_vOffset) × m_dScale; a logical value is that plus 0.5, truncated
// (Round), except GDI text positions, polyline vertices and image rectangles, which are truncated
// (Trunc). Every conversion of a double saturates (KvRealToInt32). Each draw operation selects its own
// pens and brushes, puts the previous ones back and deletes its own, so no GDI object outlives it.
#pragma once

#include <KvsEmfParams.h>

#include <Host/AcDb.h>
#include <Host/AcGe.h>
#include <Windows/Gdi.h>

#include <cstdint>
#include <vector>

class AcDbArc;
class AcDbCircle;
class AcDbEllipse;
class AcDbHatch;
class AcDbLine;
class AcDbPolyline;
class AcDbRasterImage;
class AcDbSolid;
class AcDbSpline;
class AcDbText;
class AcDbWipeout;
class AcGeCircArc2d;
class AcGiTextStyle;
class AcGeEllipArc2d;
class KvGeNurbCurve3d;
class kvsGeomEntArray;
class kvsText;

class CKvEmfExporter {
 public:
  CKvEmfExporter() = default;
  // Frees the dash array.
  ~CKvEmfExporter();
  CKvEmfExporter(const CKvEmfExporter&) = delete;
  CKvEmfExporter& operator=(const CKvEmfExporter&) = delete;

  // Copies the options; a background colour of 0 becomes white.
  void TakeParams(const KvsEmfParams& params);
  // Opens the entities (a document lock each), replaces all but raster images by their exploded parts
  // where they explode, draws the metafile and closes or deletes what it opened or made. False (no
  // metafile) when nothing could be drawn into one.
  bool Export(const AcDbObjectIdArray& ids, HENHMETAFILE& metafile);
  // Draws the entity set (host entities, the set may grow by image parts) into a new metafile; null for
  // an empty set, a set without extents or when the metafile cannot be made.
  HENHMETAFILE CreateMetafile(AcDbVoidPtrArray& entities);
  // The frame of the picture in drawing units (see the options' window) and the scale and offset that go
  // with it; false when neither a window is given nor any entity has extents.
  bool ComputeFrame(const AcDbVoidPtrArray& entities, AcDbExtents& frame);
  // The pen width, dashes and colour the entity is drawn with.
  void SetPenFromEntity(const AcDbEntity* entity);

  // ---- Draw operations, one per kind ----
  // Dispatches by class (the first match draws); kinds without a draw operation draw nothing.
  void DrawEntity(AcDbEntity* entity);
  void DrawLine(const AcDbLine* line);
  void DrawArc(const AcDbArc* arc);
  void DrawCircle(const AcDbCircle* circle);
  void DrawEllipse(const AcDbEllipse* ellipse);
  void DrawSpline(const AcDbSpline* spline);
  void DrawPolyline(const AcDbPolyline* polyline);
  void DrawText(const AcDbText* text);
  void DrawWipeout(const AcDbWipeout* wipeout);
  void DrawSolid(const AcDbSolid* solid);
  // False when a loop cannot be made into points (nothing drawn then).
  bool DrawSolidHatch(const AcDbHatch* hatch);
  // Draws a copy of the hatch with the "NET" pattern at the exporter's pattern scale; the hatch itself
  // is not touched.
  void DrawPatternHatch(const AcDbHatch* hatch);
  void DrawRasterImage(const AcDbRasterImage* image);

  // ---- Loop points: drawing points shifted by the 2D offset, scaled and rounded ----
  void HatchPolygonPoints(const AcGePoint2dArray& vertices, std::vector<POINT>& points) const;
  void HatchBulgePolygonPoints(const AcGePoint2dArray& vertices, const AcGeDoubleArray& bulges,
                               std::vector<POINT>& points) const;
  // False (no points) for a loop with a spline edge.
  bool HatchEdgeLoopPoints(const AcGeVoidPointerArray& edges, const AcGeIntArray& types,
                           std::vector<POINT>& points) const;
  void SampleCircularArc(const AcGeCircArc2d& arc, std::vector<POINT>& points) const;
  void SampleEllipticArc(const AcGeEllipArc2d& arc, std::vector<POINT>& points) const;

  // ---- Logical coordinates ----
  POINT Round(const AcGePoint3d& point) const;
  POINT Trunc(const AcGePoint3d& point) const;
  POINT Round(const AcGePoint2d& point) const { return Round(AcGePoint3d(point.x, point.y, 0.0)); }

  // ---- Members, in the platform's order ----
  KvsEmfParams m_params;
  HDC m_hDC = nullptr;
  double m_dScale = 1000.0;       // logical units per drawing unit: 100 × the options' scale
  double m_dHatchScale = 1.0;     // the pattern scale of hatches drawn through "NET"
  AcGeVector3d m_vOffset;         // the negated frame origin (z 0)
  std::uint32_t m_nDashes = 0;    // the current linetype's dash count
  double* m_pDashes = nullptr;    // and its dash lengths (owned)
  COLORREF m_penColor = 0;
  std::int32_t m_penWidth = 1;

 private:
  // A solid pen of m_penWidth × the pen width factor in the pen colour.
  HPEN MakeEntityPen() const;
  // Segment start → end in drawing units with the current dashes and the selected pen.
  void DrawDashedSegment(const AcGePoint3d& start, const AcGePoint3d& end);
  // The arc from a1 back to a0 (radians, a1 ≥ a0) about the centre, with the current dashes.
  void DrawDashedArc(const AcGePoint3d& center, double radius, double a0, double a1);
  // Lines between consecutive drawing points, each shifted, scaled and rounded.
  void DrawPointChain(const std::vector<AcGePoint3d>& points);
  // Draws each entity of the set from index `from` on that lies strictly inside the frame; answers the
  // set's length afterwards.
  int DrawEntities(AcDbVoidPtrArray& entities, int from, const AcDbExtents& frame);
  // Draws the images that are shown and appends their parts to the set.
  void DrawImages(const std::vector<AcDbRasterImage*>& images, AcDbVoidPtrArray& entities);
  void DrawFrameCorners(const AcDbExtents& frame);
  // The text's outlines from the text outline service, drawn with the entity's pen.
  void DrawShxText(const AcDbText* text, const AcGiTextStyle& style);
  void DrawGdiText(const AcDbText* text, const char16_t* typeface, bool bold);
};

// The exploded parts of an entity (KvGetEntityGeometryList, no block references of other drawings)
// appended to the set; false, nothing appended, when the explode fails.
bool AppendEntityParts(AcDbEntity* entity, AcDbVoidPtrArray& entities);
// True for the kinds the exporter draws as they are: lines, arcs, ellipses, raster images (exact class),
// texts, polylines of straight segments, 2D solids, splines, circles, wipeouts and "SOLID" hatches.
bool IsEmfDrawableKind(const AcDbEntity* entity);
// The host spline as a platform NURBS curve: from its fit data when it has them, else from its NURBS
// data; closed when the spline is. E_POINTER for null, E_FAIL (logged) when the data cannot be read.
HRESULT SplineToNurbCurve(const AcDbSpline* spline, KvGeNurbCurve3d& curve);
// The outlines of a text in a font-file style from the module "KvTyp.dll" (the loaded one, else loaded
// by absolute path from the folder of `folderModule`, or of the platform's KvxCtl library when that is
// null). E_FAIL when the module or its export is missing; else the export's answer.
HRESULT GetShxTextGeometry(HMODULE folderModule, kvsGeomEntArray& geometry, const kvsText& text, bool vertical,
                           bool backward, bool upsideDown);
