// The host's drawing interfaces: what an entity draws into (geometry, traits, context) in its world and
// viewport drawing.
//
// Implementation notes: every interface is abstract. The host draws only when a test regenerates
// (kvs::testing::host::regen, Host/Testing/GiRecorder.h), into the recorder of that header, which
// answers every getter with the value set last. The interfaces are host classes of the class dictionary
// under their own names, so plug-ins register their own drawing classes under them.
#pragma once

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcGe.h>
#include <Host/AcGiDrawable.h>
#include <Host/AcRx.h>

class AcDbPolyline;
class AcGeCurve2d;
class AcGiClipBoundary;
class AcGiImageBGRA32;
class AcGiTextStyle;

// Why the host draws: 2 standard display, 4 shaded display, 6 saving the drawing for a proxy.
enum AcGiRegenType : int {
  eAcGiRegenTypeInvalid = 0,
  kAcGiStandardDisplay = 2,
  kAcGiShadedDisplay = 4,
  kAcGiSaveWorldDrawForProxy = 6,
};

// Whether closed primitives (shells, closed arcs) are filled.
enum AcGiFillType : int {
  kAcGiFillAlways = 1,
  kAcGiFillNever = 2,
};

// How an arc is closed: not at all, by two radii through the centre, or by its chord.
enum AcGiArcType : int {
  kAcGiArcSimple = 0,
  kAcGiArcSector = 1,
  kAcGiArcChord = 2,
};

// What a deviation is asked for: the largest distance allowed between a curve and the segments drawn
// for it.
enum AcGiDeviationType : int {
  kAcGiMaxDevForCircle = 0,
  kAcGiMaxDevForCurve = 1,
  kAcGiMaxDevForBoundary = 2,
  kAcGiMaxDevForIsoline = 3,
  kAcGiMaxDevForFacet = 4,
};

// The values of an edge or face visibility byte.
enum AcGiVisibility : Adesk::UInt8 {
  kAcGiInvisible = 0,
  kAcGiVisible = 1,
  kAcGiSilhouette = 2,
};

// How vertex normals are oriented against the faces' winding.
enum AcGiOrientationType : int {
  kAcGiCounterClockwise = -1,
  kAcGiNoOrientation = 0,
  kAcGiClockwise = 1,
};

// How a pushed position transform places what follows: at a world point, a viewport point, a screen
// point, about the screen position of the local origin, or at a world point moved by a screen offset.
enum AcGiPositionTransformBehavior : int {
  kAcGiWorldPosition = 0,
  kAcGiViewportPosition = 1,
  kAcGiScreenPosition = 2,
  kAcGiScreenLocalOriginPosition = 3,
  kAcGiWorldWithScreenOffsetPosition = 4,
};

// How a pushed scale transform sizes what follows: in world, viewport or screen units, or those two
// about the local origin.
enum AcGiScaleTransformBehavior : int {
  kAcGiWorldScale = 0,
  kAcGiViewportScale = 1,
  kAcGiScreenScale = 2,
  kAcGiViewportLocalOriginScale = 3,
  kAcGiScreenLocalOriginScale = 4,
};

// How a pushed orientation transform turns what follows: as the world, facing the screen, or about the
// z axis only.
enum AcGiOrientationTransformBehavior : int {
  kAcGiWorldOrientation = 0,
  kAcGiScreenOrientation = 1,
  kAcGiZAxisOrientation = 2,
};

// A polyline as one object: its points, its normal (null: none) and the marker of its first segment
// (-1: none). The points stay the caller's and must live while the primitive is drawn.
class AcGiPolyline {
 public:
  AcGiPolyline() = default;
  AcGiPolyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList, const AcGeVector3d* pNormal = nullptr,
               Adesk::LongPtr lBaseSubEntMarker = -1)
      : m_count(nbPoints), m_points(pVertexList), m_normal(pNormal), m_marker(lBaseSubEntMarker) {}
  Adesk::UInt32 points() const { return m_count; }
  const AcGePoint3d* vertices() const { return m_points; }
  const AcGeVector3d* normal() const { return m_normal; }
  Adesk::LongPtr baseSubEntMarker() const { return m_marker; }

 private:
  Adesk::UInt32 m_count = 0;
  const AcGePoint3d* m_points = nullptr;
  const AcGeVector3d* m_normal = nullptr;
  Adesk::LongPtr m_marker = -1;
};

// Per-edge data of a shell or mesh, one entry per edge. A shell's edges are those of its face list's
// loops (holes included) in list order, each loop's edge k running from its vertex k to the next one;
// a mesh of R rows and C columns has (R - 1) x C + (C - 1) x R edges. The arrays stay the caller's and
// must live while the primitive is drawn; a null array is not given.
class AcGiEdgeData {
 public:
  void setColors(const short* colors) { m_colors = colors; }
  void setTrueColors(const AcCmEntityColor* colors) { m_trueColors = colors; }
  void setLayers(const AcDbObjectId* layers) { m_layers = layers; }
  void setLineTypes(const AcDbObjectId* linetypes) { m_linetypes = linetypes; }
  // AcGiVisibility values.
  void setVisibility(const Adesk::UInt8* visibility) { m_visibility = visibility; }

  const short* colors() const { return m_colors; }
  const AcCmEntityColor* trueColors() const { return m_trueColors; }
  const AcDbObjectId* layerIds() const { return m_layers; }
  const AcDbObjectId* linetypeIds() const { return m_linetypes; }
  const Adesk::UInt8* visibility() const { return m_visibility; }

 private:
  const short* m_colors = nullptr;
  const AcCmEntityColor* m_trueColors = nullptr;
  const AcDbObjectId* m_layers = nullptr;
  const AcDbObjectId* m_linetypes = nullptr;
  const Adesk::UInt8* m_visibility = nullptr;
};

// Per-face data of a shell or mesh, one entry per face. A shell's faces are the loops of its face list
// with a positive count (a hole belongs to the face before it); a mesh of R rows and C columns has
// (R - 1) x (C - 1) faces, row by row. The arrays stay the caller's, as with AcGiEdgeData.
class AcGiFaceData {
 public:
  void setColors(const short* colors) { m_colors = colors; }
  void setTrueColors(const AcCmEntityColor* colors) { m_trueColors = colors; }
  void setLayers(const AcDbObjectId* layers) { m_layers = layers; }
  void setNormals(const AcGeVector3d* normals) { m_normals = normals; }
  void setVisibility(const Adesk::UInt8* visibility) { m_visibility = visibility; }
  void setTransparency(const AcCmTransparency* transparency) { m_transparency = transparency; }

  const short* colors() const { return m_colors; }
  const AcCmEntityColor* trueColors() const { return m_trueColors; }
  const AcDbObjectId* layerIds() const { return m_layers; }
  const AcGeVector3d* normals() const { return m_normals; }
  const Adesk::UInt8* visibility() const { return m_visibility; }
  const AcCmTransparency* transparency() const { return m_transparency; }

 private:
  const short* m_colors = nullptr;
  const AcCmEntityColor* m_trueColors = nullptr;
  const AcDbObjectId* m_layers = nullptr;
  const AcGeVector3d* m_normals = nullptr;
  const Adesk::UInt8* m_visibility = nullptr;
  const AcCmTransparency* m_transparency = nullptr;
};

// Per-vertex data of a shell or mesh, one entry per vertex. The arrays stay the caller's.
class AcGiVertexData {
 public:
  void setNormals(const AcGeVector3d* normals, AcGiOrientationType orientation = kAcGiNoOrientation) {
    m_normals = normals;
    m_orientation = orientation;
  }
  void setOrientationFlag(AcGiOrientationType orientation) { m_orientation = orientation; }
  void setTrueColors(const AcCmEntityColor* colors) { m_trueColors = colors; }

  const AcGeVector3d* normals() const { return m_normals; }
  AcGiOrientationType orientationFlag() const { return m_orientation; }
  const AcCmEntityColor* trueColors() const { return m_trueColors; }

 private:
  const AcGeVector3d* m_normals = nullptr;
  AcGiOrientationType m_orientation = kAcGiNoOrientation;
  const AcCmEntityColor* m_trueColors = nullptr;
};

// What the host tells a drawing about itself.
class KVS_HOST_API AcGiContext : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcGiContext)
  // True while the drawing is made for a plot.
  virtual Adesk::Boolean isPlotGeneration() const = 0;
  // True while the drawing is written out as PostScript.
  virtual Adesk::Boolean isPsOut() const = 0;
  // The database of what is drawn (null when none is known).
  virtual AcDbDatabase* database() const = 0;
  // True while the drawing is clipped by a boundary. Host default: false.
  virtual Adesk::Boolean isBoundaryClipping() const;
  // True when the drawing honours the fill type trait. Host default: false.
  virtual bool supportsFillTrait() const;
};

// The traits the next primitives are drawn with. Each getter answers the value set last. The colour
// index and the true colour are one setting seen two ways: setting the index makes an index true
// colour, setting a true colour makes the index its colorIndex().
class KVS_HOST_API AcGiSubEntityTraits : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcGiSubEntityTraits)
  virtual void setColor(Adesk::UInt16 color) = 0;
  virtual void setTrueColor(const AcCmEntityColor& color) = 0;
  virtual void setLayer(AcDbObjectId layerId) = 0;
  virtual void setLineType(AcDbObjectId linetypeId) = 0;
  // The marker the primitives drawn next carry (picking and sub-entities map it back).
  virtual void setSelectionMarker(Adesk::LongPtr marker) = 0;
  virtual void setFillType(AcGiFillType fillType) = 0;
  virtual void setLineWeight(AcDb::LineWeight lineWeight) = 0;
  virtual void setLineTypeScale(double scale = 1.0) = 0;
  // The extrusion of the curves drawn next along their normal.
  virtual void setThickness(double thickness) = 0;
  // Host default: the transparency is not kept (transparency() answers by layer).
  virtual void setTransparency(const AcCmTransparency& transparency);

  virtual Adesk::UInt16 color() const = 0;
  virtual AcCmEntityColor trueColor() const = 0;
  virtual AcDbObjectId layerId() const = 0;
  virtual AcDbObjectId lineTypeId() const = 0;
  virtual AcGiFillType fillType() const = 0;
  virtual AcDb::LineWeight lineWeight() const = 0;
  virtual double lineTypeScale() const = 0;
  virtual double thickness() const = 0;
  virtual AcCmTransparency transparency() const;
};

// The primitives, in model coordinates: the top of the model-transform stack takes them to the world.
// Every primitive answers true when it is taken, false when refused; a transform pushed must be popped
// within the same drawing.
class KVS_HOST_API AcGiGeometry : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcGiGeometry)
  virtual void getModelToWorldTransform(AcGeMatrix3d& xform) const = 0;
  virtual void getWorldToModelTransform(AcGeMatrix3d& xform) const = 0;
  // Pushes the composition of the current model transform with the matrix (or with the plane-to-world
  // matrix of the normal, by the arbitrary-axis rule). False when the matrix cannot be taken.
  virtual Adesk::Boolean pushModelTransform(const AcGeVector3d& normal) = 0;
  virtual Adesk::Boolean pushModelTransform(const AcGeMatrix3d& xform) = 0;
  // False when nothing this drawing pushed is left to pop.
  virtual Adesk::Boolean popModelTransform() = 0;

  virtual Adesk::Boolean circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) const = 0;
  virtual Adesk::Boolean circle(const AcGePoint3d& first, const AcGePoint3d& second,
                                const AcGePoint3d& third) const = 0;
  // The arc from the start vector counter-clockwise about the normal through the sweep (radians).
  virtual Adesk::Boolean circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                                     const AcGeVector3d& startVector, double sweepAngle,
                                     AcGiArcType arcType = kAcGiArcSimple) const = 0;
  virtual Adesk::Boolean circularArc(const AcGePoint3d& start, const AcGePoint3d& point, const AcGePoint3d& end,
                                     AcGiArcType arcType = kAcGiArcSimple) const = 0;
  // Connected segments through the points; the normal may be null. With a base marker of 0 or more the
  // segments carry the markers base, base + 1, ...
  virtual Adesk::Boolean polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                                  const AcGeVector3d* pNormal = nullptr,
                                  Adesk::LongPtr lBaseSubEntMarker = -1) const = 0;
  // An elliptical arc: the major axis is the normal's perpendicular vector turned by the tilt about the
  // normal; the two lengths are the radii along the axes; start and end are the ellipse's parameters in
  // radians (the point at t is centre + cos(t) major + sin(t) minor), which are angles from the major axis
  // only on a circle.
  virtual Adesk::Boolean ellipticalArc(const AcGePoint3d& center, const AcGeVector3d& normal,
                                       double majorAxisLength, double minorAxisLength, double startDegreeInRads,
                                       double endDegreeInRads, double tiltDegreeInRads,
                                       AcGiArcType arcType = kAcGiArcSimple) const = 0;
  // A construction line through both points, and a ray from the first through the second.
  virtual Adesk::Boolean xline(const AcGePoint3d& first, const AcGePoint3d& second) const = 0;
  virtual Adesk::Boolean ray(const AcGePoint3d& base, const AcGePoint3d& through) const = 0;
  // Faces over the vertices: the face list holds, per face, its vertex count and the vertex indices
  // (a negative count starts a hole). Filled while the traits' fill type is kAcGiFillAlways.
  virtual Adesk::Boolean shell(Adesk::UInt32 nbVertex, const AcGePoint3d* pVertexList, Adesk::UInt32 faceListSize,
                               const Adesk::Int32* pFaceList, const AcGiEdgeData* pEdgeData = nullptr,
                               const AcGiFaceData* pFaceData = nullptr, const AcGiVertexData* pVertexData = nullptr,
                               const resbuf* pResBuf = nullptr, bool bAutoGenerateNormals = true) const = 0;
  // A grid of rows x columns vertices (row by row) whose neighbours make quadrilateral faces; edge, face
  // and vertex data as AcGiEdgeData, AcGiFaceData and AcGiVertexData count them. Filled as a shell is.
  virtual Adesk::Boolean mesh(Adesk::UInt32 rows, Adesk::UInt32 columns, const AcGePoint3d* pVertexList,
                              const AcGiEdgeData* pEdgeData = nullptr, const AcGiFaceData* pFaceData = nullptr,
                              const AcGiVertexData* pVertexData = nullptr, bool bAutoGenerateNormals = true) const = 0;
  // Text at the position along the direction in the plane of the normal, with height, width factor and
  // obliquing angle (radians); and text in a text style (length -1: up to the terminator).
  virtual Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                              double height, double width, double oblique, const ACHAR* pMsg) const = 0;
  virtual Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                              const ACHAR* pMsg, Adesk::Int32 length, Adesk::Boolean raw,
                              const AcGiTextStyle& textStyle) const = 0;
  // Draws another drawable here: its world drawing, then its viewport drawing when that answers false.
  virtual Adesk::Boolean draw(AcGiDrawable* drawable) const = 0;

  // The operations below have host default bodies (src/gi/GiDefaults.cpp), so a drawing class overrides
  // only those it takes. The primitives' defaults draw nothing and answer false, except worldLine.
  //
  // Transforms that place, size or turn what follows by the view: the default pushes nothing and answers
  // the identity (what would have been pushed).
  virtual AcGeMatrix3d pushPositionTransform(AcGiPositionTransformBehavior behavior, const AcGePoint3d& offset);
  virtual AcGeMatrix3d pushPositionTransform(AcGiPositionTransformBehavior behavior, const AcGePoint2d& offset);
  virtual AcGeMatrix3d pushScaleTransform(AcGiScaleTransformBehavior behavior, const AcGePoint3d& extents);
  virtual AcGeMatrix3d pushScaleTransform(AcGiScaleTransformBehavior behavior, const AcGePoint2d& extents);
  virtual AcGeMatrix3d pushOrientationTransform(AcGiOrientationTransformBehavior behavior);
  // A closed filled outline through the points.
  virtual Adesk::Boolean polygon(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList) const;
  // A polyline given as one object, and several of them.
  virtual Adesk::Boolean polyline(const AcGiPolyline& polylineObj) const;
  virtual Adesk::Boolean polyPolyline(Adesk::UInt32 nbPolylines, const AcGiPolyline* pPolylines) const;
  // Polygons placed at positions: numPolygonIndices polygons, the i-th drawn at numPolygonPositions[i]
  // positions taken in turn from polygonPositions, with numPolygonPoints[i] points taken in turn from
  // polygonPoints (relative to its position).
  virtual Adesk::Boolean polyPolygon(Adesk::UInt32 numPolygonIndices, const Adesk::UInt32* numPolygonPositions,
                                     const AcGePoint3d* polygonPositions, const Adesk::UInt32* numPolygonPoints,
                                     const AcGePoint3d* polygonPoints) const;
  // Segments fromIndex to fromIndex + numSegs (0: to the end) of a lightweight polyline.
  virtual Adesk::Boolean pline(const AcDbPolyline& lwBuf, Adesk::UInt32 fromIndex = 0,
                               Adesk::UInt32 numSegs = 0) const;
  // A raster image on the parallelogram at the position spanned by u and v (one pixel each).
  virtual Adesk::Boolean image(const AcGiImageBGRA32& imageSource, const AcGePoint3d& position,
                               const AcGeVector3d& u, const AcGeVector3d& v) const;
  // count dots from the start, each step further.
  virtual Adesk::Boolean rowOfDots(int count, const AcGePoint3d& start, const AcGeVector3d& step) const;
  // Clips what follows by the boundary until it is popped.
  virtual Adesk::Boolean pushClipBoundary(AcGiClipBoundary* pBoundary);
  virtual void popClipBoundary();
  // Points, with their normals and markers when given.
  virtual Adesk::Boolean polypoint(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                                   const AcGeVector3d* pNormal = nullptr,
                                   const Adesk::LongPtr* pSubEntMarkers = nullptr) const;
  // The boundary of a fill given as 2D curves in the plane of the model.
  virtual Adesk::Boolean edge(const AcArray<AcGeCurve2d*>& edges) const;
  // A line between two world points. Host default: the points are taken back to model coordinates
  // (getWorldToModelTransform) and drawn as a two-point polyline, whose answer it gives.
  virtual Adesk::Boolean worldLine(const AcGePoint3d pnts[2]);
};

// The geometry of a world drawing.
class KVS_HOST_API AcGiWorldGeometry : public AcGiGeometry {
 public:
  ACRX_DECLARE_MEMBERS(AcGiWorldGeometry)
  // The extents the drawing reports for itself, instead of those the host would measure. Host default:
  // not kept.
  virtual void setExtents(AcGePoint3d* pNewExtents) const;
};

// The geometry of a viewport drawing.
class KVS_HOST_API AcGiViewportGeometry : public AcGiGeometry {
 public:
  ACRX_DECLARE_MEMBERS(AcGiViewportGeometry)
};

// What the world drawing and the viewport drawing share.
class KVS_HOST_API AcGiCommonDraw : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcGiCommonDraw)
  virtual AcGiRegenType regenType() const = 0;
  virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
  // The geometry of this drawing as its common interface.
  virtual AcGiGeometry* rawGeometry() const = 0;
  virtual AcGiContext* context() = 0;
  // True when the user asked to stop drawing: a long drawing polls it and ends early.
  virtual Adesk::Boolean regenAbort() const = 0;
  // True while the drawing follows the cursor (a drag).
  virtual Adesk::Boolean isDragging() const = 0;
  // The deviation of that kind the drawing should keep to near the world point (> 0).
  virtual double deviation(const AcGiDeviationType type, const AcGePoint3d& point) const = 0;
  // How many isolines surfaces are drawn with.
  virtual Adesk::UInt32 numberOfIsolines() const = 0;
  // True while the host draws the object a second time in the same regeneration. Host default: false.
  virtual Adesk::Boolean secondaryCall() const;
};

// The context of an entity's world drawing.
class KVS_HOST_API AcGiWorldDraw : public AcGiCommonDraw {
 public:
  ACRX_DECLARE_MEMBERS(AcGiWorldDraw)
  virtual AcGiWorldGeometry& geometry() const = 0;
};

// The viewport an entity is drawn in.
class KVS_HOST_API AcGiViewport : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcGiViewport)
  // How many pixels a unit square at the world point covers, in x and y; with includePerspective the
  // perspective at the point counts.
  virtual void getNumPixelsInUnitSquare(const AcGePoint3d& givenWorldpt, AcGePoint2d& pixelArea,
                                        bool includePerspective = true) const = 0;
  // The viewport's number (the CVPORT value of the viewport).
  virtual Adesk::ULongPtr viewportId() const = 0;
  // The direction from the target to the camera, in world coordinates.
  virtual AcGeVector3d viewDir() const = 0;
  // The camera's up direction, in world coordinates.
  virtual void getCameraUpVector(AcGeVector3d& up) const = 0;
  // The viewport's lower-left and upper-right corners in display coordinates.
  virtual void getViewportDcCorners(AcGePoint2d& lowerLeft, AcGePoint2d& upperRight) const = 0;
};

// The context of an entity's viewport drawing.
class KVS_HOST_API AcGiViewportDraw : public AcGiCommonDraw {
 public:
  ACRX_DECLARE_MEMBERS(AcGiViewportDraw)
  virtual AcGiViewportGeometry& geometry() const = 0;
  virtual AcGiViewport& viewport() const = 0;
  // The viewport entity drawn in; null for a viewport without one (a tiled model-space viewport).
  virtual AcDbObjectId viewportObjectId() const = 0;
};
