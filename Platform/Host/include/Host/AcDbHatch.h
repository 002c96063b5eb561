// The host's hatch entity: pattern or gradient fill settings, boundary loops in polyline or edge form,
// and the pattern lines evaluateHatch computes.
//
// Implementation notes:
// - A polyline loop holds at least two vertices and no bulges or one per vertex (the last bulge runs
//   from the last vertex back to the first); its loop type gains kPolyline. An edge loop holds at least
//   one edge and the same number of edge types, each edge the curve of its type (kLine an
//   AcGeLineSeg2d, kCirArc an AcGeCircArc2d, kEllArc an AcGeEllipArc2d, kSpline a spline curve, NURBS or
//   another kind); its loop type loses kPolyline. Other input answers eInvalidInput and changes nothing.
//   A spline edge other than NURBS cannot be filed: dwgOutFields answers eNotImplementedYet.
// - appendLoop in edge form takes the curves: the hatch deletes them from then on. On a refusal they
//   stay the caller's. getLoopAt in edge form gives the hatch's own curves, valid until the loops change
//   or the hatch is closed; the caller must not delete them.
// - getLoopAt answers eInvalidInput for an index outside the loops, and for the polyline form of an edge
//   loop; the edge form of a polyline loop gives segments and arcs the hatch keeps. The fault point
//   "host.hatch.getLoop" (keyed by the loop index in decimal) makes both forms answer its status.
// - evaluateHatch (see there) computes lines for user-defined patterns and for predefined and custom
//   patterns read from "<name>.pat" on the support path; SOLID and gradient hatches have none.
#pragma once

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGeCurves.h>

#include <memory>
#include <string>
#include <vector>

class KVS_HOST_API AcDbHatch : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbHatch)

  enum HatchObjectType { kHatchObject = 0, kGradientObject = 1 };
  enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
  enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
  enum GradientPatternType { kPreDefinedGradient = 0, kUserDefinedGradient = 1 };
  enum HatchLoopType : Adesk::Int32 {
    kDefault = 0,
    kExternal = 0x1,
    kPolyline = 0x2,
    kDerived = 0x4,
    kTextbox = 0x8,
    kOutermost = 0x10,
    kNotClosed = 0x20,
    kSelfIntersecting = 0x40,
    kTextIsland = 0x80,
    kDuplicate = 0x100,
  };
  enum HatchEdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };

  AcDbHatch();
  ~AcDbHatch() override;

  // ---- Settings ----
  AcGePoint2d originPoint() const;
  [[nodiscard]] Acad::ErrorStatus setOriginPoint(const AcGePoint2d& origin);
  // The stand-in's hatches lie in the XY plane: the elevation of their plane is always 0.0.
  double elevation() const { return 0.0; }
  HatchObjectType hatchObjectType() const;
  [[nodiscard]] Acad::ErrorStatus setHatchObjectType(HatchObjectType type);
  bool isGradient() const { return hatchObjectType() == kGradientObject; }
  // A pattern hatch whose pattern is "SOLID" (any case).
  bool isSolidFill() const;

  HatchPatternType patternType() const;
  // The pattern name, valid while the hatch is open and the pattern unchanged.
  const ACHAR* patternName() const;
  // Null name stores "".
  [[nodiscard]] Acad::ErrorStatus setPattern(HatchPatternType type, const ACHAR* name);
  double patternAngle() const;
  [[nodiscard]] Acad::ErrorStatus setPatternAngle(double angle);
  // A scale ≤ 0 or not finite is refused (eInvalidInput, the scale kept); evaluateHatch refuses one
  // read from a drawing.
  double patternScale() const;
  [[nodiscard]] Acad::ErrorStatus setPatternScale(double scale);
  // The distance between user-defined lines.
  double patternSpace() const;
  [[nodiscard]] Acad::ErrorStatus setPatternSpace(double space);
  // User-defined lines crossed by a second set a quarter turn on.
  bool patternDouble() const;
  Acad::ErrorStatus setPatternDouble(bool isDouble);

  HatchStyle hatchStyle() const;
  [[nodiscard]] Acad::ErrorStatus setHatchStyle(HatchStyle style);
  bool associative() const;
  Acad::ErrorStatus setAssociative(bool isAssociative);

  // ---- Gradient ----
  GradientPatternType gradientType() const;
  const ACHAR* gradientName() const;
  // Null name stores "".
  [[nodiscard]] Acad::ErrorStatus setGradient(GradientPatternType type, const ACHAR* name);
  double gradientAngle() const;
  [[nodiscard]] Acad::ErrorStatus setGradientAngle(double angle);
  bool getGradientOneColorMode() const;
  Acad::ErrorStatus setGradientOneColorMode(bool oneColorMode);
  // count colours with their values (0 to 1); eInvalidInput (unchanged) for a count other than 1 or 2,
  // or null arrays.
  [[nodiscard]] Acad::ErrorStatus setGradientColors(unsigned int count, const AcCmColor* colors, const float* values);
  // The colours and values as new[] arrays the caller frees with delete[] (both null when there are none).
  Acad::ErrorStatus getGradientColors(unsigned int& count, AcCmColor*& colors, float*& values) const;
  // The same into arrays.
  Acad::ErrorStatus getGradientColors(AcArray<AcCmColor>& colors, AcArray<float>& values) const;
  float getShadeTintValue() const;
  [[nodiscard]] Acad::ErrorStatus setShadeTintValue(float value);
  float getGradientShift() const;
  [[nodiscard]] Acad::ErrorStatus setGradientShift(float shift);

  // ---- Loops ----
  // The hatched area: the loops marked external or outermost add their area, the others (islands)
  // take theirs away, never below 0. eInvalidInput without a loop; eNotImplementedYet for a loop given
  // as edges, which the stand-in does not measure.
  Acad::ErrorStatus getArea(double& area) const;
  int numLoops() const;
  // The loop's type; 0 for an index outside the loops.
  Adesk::Int32 loopTypeAt(int loopIndex) const;
  [[nodiscard]] Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices, const AcGeDoubleArray& bulges);
  [[nodiscard]] Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGeVoidPointerArray& edgePtrs, const AcGeIntArray& edgeTypes);
  // Virtual, so a derived hatch can answer loops the checks above would not let in.
  virtual Acad::ErrorStatus getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGePoint2dArray& vertices,
                                      AcGeDoubleArray& bulges) const;
  virtual Acad::ErrorStatus getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGeVoidPointerArray& edgePtrs,
                                      AcGeIntArray& edgeTypes) const;
  // eInvalidInput for an index outside the loops.
  [[nodiscard]] Acad::ErrorStatus removeLoopAt(int loopIndex);

  // ---- Boundary objects ----
  // The objects a loop was made from (an associative hatch's boundary), filed as soft pointers after
  // the loops; a deep clone maps them with the rest. eInvalidInput for an index outside the loops.
  Acad::ErrorStatus getAssocObjIdsAt(int loopIndex, AcDbObjectIdArray& dbObjIds) const;
  [[nodiscard]] Acad::ErrorStatus setAssocObjIdsAt(int loopIndex, const AcDbObjectIdArray& dbObjIds);
  // Every loop's boundary objects, in loop order.
  Acad::ErrorStatus getAssocObjIds(AcDbObjectIdArray& dbObjIds) const;

  // transformBy: a similarity of the hatch's plane (the XY plane: no elevation nor tilt) moves the
  // loops, origin, pattern angle, scale and spacing and the computed lines; other matrices answer
  // eCannotScaleNonUniformly, and loops holding spline edges eNotImplementedYet.

  // ---- Pattern lines ----
  // Clips the pattern's lines to the loops, even-odd (a point inside an odd number of loops is filled).
  // User-defined patterns: lines through the origin point at the pattern angle, patternSpace apart
  // (and a second set a quarter turn on when double). Predefined and custom patterns other than SOLID:
  // the families of the pattern's definition in the file "<name>.pat" found on the support path
  // (hatch/PatternFile.h), turned by the pattern angle about the origin point and scaled by the pattern
  // scale, dashed families cut into their dashes. SOLID and gradient hatches get no lines. Answers
  // eInvalidInput (no lines kept) for a scale ≤ 0, a spacing ≤ 0 or not finite, more than 100 000 lines
  // or dash repeats, a loop that cannot be traced (a NURBS edge that is no curve), a pattern name that is
  // not a bare name or a file without a valid definition of it; eFileNotFound when no pattern file is
  // found; eNotImplementedYet for a loop holding a spline edge other than NURBS. A NURBS edge is traced
  // as chords within a thousandth of its control points' extent.
  // underEstimateNumLines is accepted and ignored.
  [[nodiscard]] Acad::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
  int numHatchLines() const;
  Acad::ErrorStatus getHatchLineDataAt(int index, AcGePoint2d& startPoint, AcGePoint2d& endPoint) const;
  Acad::ErrorStatus getHatchLinesData(AcGePoint2dArray& startPoints, AcGePoint2dArray& endPoints) const;

  // A patterned hatch explodes into one line per pattern line (computed afresh, at z 0, with the
  // hatch's properties); SOLID and gradient hatches answer eNotApplicable, a pattern that does not
  // evaluate its evaluateHatch status, with nothing handed out.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // Snap points: the nearest mode (kOsModeNear) only. The selection marker m (1 to numLoops) names
  // loop m - 1; its point nearest to pickPoint (in the hatch's plane, z 0) is appended. eInvalidInput
  // for a marker outside the loops or a loop that cannot be traced; eNotImplementedYet for another mode.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;

  // One boundary loop (the stand-in's own layout; see the notes).
  struct Loop {
    Adesk::Int32 type = 0;
    bool polyline = true;
    std::vector<AcGePoint2d> vertices;
    std::vector<double> bulges;
    std::vector<int> edgeTypes;
    std::vector<std::shared_ptr<AcGeCurve2d>> edges;
    std::vector<AcDbObjectId> sources;  // the boundary objects
    // Edges given out in edge form for a polyline loop, kept with the loop.
    mutable std::vector<std::shared_ptr<AcGeCurve2d>> traced;
    Loop() = default;
    Loop(const Loop& other);
    Loop& operator=(const Loop& other);
    Loop(Loop&&) = default;
    Loop& operator=(Loop&&) = default;
  };

 protected:
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  std::function<void()> kvsSnapshot() override;
  // SOLID and gradient hatches: the fill type always, one shell of the loops at z 0 (a hole, a loop
  // inside an odd number of others, as a face with a negative count after the loop holding it), the
  // fill type never. Patterns: one two-point polyline per pattern line, computed afresh; nothing when
  // the pattern does not evaluate.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;

 private:
  // The pattern lines evaluateHatch keeps, computed without changing the hatch.
  Acad::ErrorStatus computeLines(std::vector<AcGePoint2d>& starts, std::vector<AcGePoint2d>& ends) const;

  struct Data {
    AcGePoint2d origin;
    HatchObjectType objectType = kHatchObject;
    HatchPatternType patternType = kPreDefined;
    std::u16string patternName;
    double patternAngle = 0.0, patternScale = 1.0, patternSpace = 1.0;
    bool patternDouble = false;
    HatchStyle style = kNormal;
    bool associative = false;
    GradientPatternType gradientType = kPreDefinedGradient;
    std::u16string gradientName;
    double gradientAngle = 0.0;
    bool oneColorMode = false;
    std::vector<AcCmColor> gradientColors;
    std::vector<float> gradientValues;
    float shadeTint = 0.0f, gradientShift = 0.0f;
    std::vector<Loop> loops;
    std::vector<AcGePoint2d> lineStarts, lineEnds;
  } m_data;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a hatch.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbHatch*& hatch, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
