// The host's dimension classes: the base keeps the dimension style, the dimension's own values of the
// dimension variables and the data common to every dimension; each class its defining points.
//
// Implementation notes (src/dimensions/):
// - The block: a modified close of a dimension in a drawing, and recomputeDimBlock, fill an anonymous
//   block record "*D<n>" (n the first number free) that dimBlockId names, in world coordinates less the
//   block position. It holds the extension lines (from DIMEXO x DIMSCALE past their points to DIMEXE x
//   DIMSCALE past the dimension line or arc), the dimension line (AcDbLine) or arc (AcDbArc), for
//   radial and diametric dimensions one line through the chord point; an AcDbSolid arrowhead of length
//   DIMASZ x DIMSCALE at each arrow end (radial one, ordinate none): the arrow block's own shape is not
//   drawn; and one AcDbMText (middle centre, height DIMTXT x DIMSCALE, style DIMTXSTY, along the
//   dimension line) whose contents are the user text with its first "<>" replaced by the formatted
//   measurement, the measurement for an empty text, and no text at all for " ". DIMSCALE 0 counts as 1.
// - The formatted measurement: DIMDEC decimals, DIMDSEP as the point, DIMPOST around it ("<>" in it
//   stands for the value, else it is appended); angles in degrees with DIMADEC decimals and "°".
// - With the default text position the text goes above the middle of the dimension line (or outside
//   the middle of the arc, past an ordinate's leader end) by DIMGAP x DIMSCALE plus half the text
//   height, and textPosition answers that point after the close.
// - Explode copies the block's entities moved by the block position (a dimension without a live block:
//   the entities its block would hold); extents are theirs; drawing draws the block's entities under the
//   block position's move. A copy made by a copy or clone filer names no block and builds its own.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbDimVariables.h>

#include <array>
#include <bitset>
#include <string>

class AcDbDimStyleTableRecord;

// The base of every dimension. Registered as "AcDbDimension"; not creatable.
//
// A dimension names its style (null at first) and keeps its own copy of the variables it overrides:
// a getter (dimasz(), ...) answers the dimension's own value when it has one, else the style record's
// (opened for read), else the table's default (no style, or a style that cannot be opened). A setter
// makes an override of that variable (needs write access; refusals as the record's setters). A text
// getter answers a copy on the host heap (free it with acutDelString).
class KVS_HOST_API AcDbDimension : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDimension)

  AcDbObjectId dimensionStyle() const;
  // Needs write access; eInvalidInput for an id that is neither null nor a dimension style record (of
  // the dimension's database once it is resident). The overrides are kept.
  [[nodiscard]] Acad::ErrorStatus setDimensionStyle(AcDbObjectId styleId);
  // Every value of the record becomes the dimension's own (an override of each variable); the style id
  // is unchanged. Needs write access. The id form opens the record for read and answers the open's
  // status; eInvalidInput for a null record.
  [[nodiscard]] Acad::ErrorStatus setDimstyleData(AcDbObjectId styleId);
  [[nodiscard]] Acad::ErrorStatus setDimstyleData(const AcDbDimStyleTableRecord* record);
  // Fills the record with the values the getters answer, as the database's getDimstyleData does (null:
  // a new record that is not resident, the caller deletes it).
  Acad::ErrorStatus getDimstyleData(AcDbDimStyleTableRecord*& record) const;
  // Drops the dimension's own values (needs write access).
  void kvsRemoveDimOverrides();
  // Whether the dimension has its own value of the variable.
  bool kvsHasDimOverride(kvs::standin::host::DimVar variable) const;

  // ---- Data common to every dimension (setters need write access) ----
  // The text's middle point (world). While the default position is used the stand-in places the text
  // itself at each regeneration (see the block notes below) and this answers that point; setting a
  // position switches to it (as useSetTextPosition).
  AcGePoint3d textPosition() const;
  [[nodiscard]] Acad::ErrorStatus setTextPosition(const AcGePoint3d& position);
  bool isUsingDefaultTextPosition() const;
  Acad::ErrorStatus useDefaultTextPosition();
  Acad::ErrorStatus useSetTextPosition();
  // The user's text: "" for the measurement alone, "<>" inside it standing for the measurement, " " for
  // no text. The getter answers a copy on the host heap (free it with acutDelString).
  ACHAR* dimensionText() const;
  [[nodiscard]] Acad::ErrorStatus setDimensionText(const ACHAR* text);
  // The normal (unit; a zero or non-finite vector is refused with eInvalidInput) and the elevation of
  // the dimension's plane along it.
  AcGeVector3d normal() const;
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double elevation() const;
  [[nodiscard]] Acad::ErrorStatus setElevation(double elevation);
  // The ECS: the arbitrary-axis frame of the normal, at the world origin.
  void getEcs(AcGeMatrix3d& ecs) const;
  // The text's rotation (radians; 0 lays it along the dimension line) and the horizontal rotation (the
  // angle of the ECS x axis the host takes as horizontal).
  double textRotation() const;
  [[nodiscard]] Acad::ErrorStatus setTextRotation(double angle);
  double horizontalRotation() const;
  [[nodiscard]] Acad::ErrorStatus setHorizontalRotation(double angle);
  // The measured value from the defining points: lengths in drawing units, angles in radians.
  // eNotApplicable for a class without a measurement (the jogged radial row).
  Acad::ErrorStatus measurement(double& value) const;
  // The dimension's block ("*D<n>", anonymous) and where it is placed (its entities are moved by the
  // position as a block reference moves its block's).
  AcDbObjectId dimBlockId() const;
  [[nodiscard]] Acad::ErrorStatus setDimBlockId(const AcDbObjectId& blockId);
  AcGePoint3d dimBlockPosition() const;
  [[nodiscard]] Acad::ErrorStatus setDimBlockPosition(const AcGePoint3d& position);
  // The constraint-dynamic flag; a constraint-dynamic dimension is a constraint object.
  bool isConstraintDynamic() const;
  Acad::ErrorStatus setConstraintDynamic(bool dynamic);
  bool isConstraintObject() const;
  // Whether the first or second arrowhead is flipped to the outside.
  bool arrowFirstIsFlipped() const;
  bool arrowSecondIsFlipped() const;
  Acad::ErrorStatus setArrowFirstIsFlipped(bool flipped);
  Acad::ErrorStatus setArrowSecondIsFlipped(bool flipped);
  // Builds the block again from the present data (needs write access; the dimension must be in a
  // database). A modified close does the same.
  Acad::ErrorStatus recomputeDimBlock(bool forceUpdate = true);

#define KVS_HOST_DIM_DIMENSION_ACCESSORS(NAME, stem, KIND, DEFAULT) \
  KVS_HOST_DIM_DECLARE_ACCESSORS(KVS_HOST_DIM_COPY_RESULT, NAME, stem, KIND, DEFAULT)
  KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_DIMENSION_ACCESSORS)
#undef KVS_HOST_DIM_DIMENSION_ACCESSORS

  // DXF groups after the parent's: the common part and each class's own (src/dimensions/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // The dimension's data through the entity's data hook (AcDbEntity), so a subclass that files, moves,
  // measures, explodes or draws through AcDbEntity's forms keeps it. Filed after the entity's fields:
  // the style id, the override flags and the dimension's own values, then the common data and the
  // defining points. Transform moves every point, the text position and the normal (the block follows
  // at the next close); extents and drawing are those of the block's entities moved by the block
  // position; explode copies them (a dimension without a block builds one first).
  Acad::ErrorStatus kvsHostDwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus kvsHostDwgInFields(AcDbDwgFiler* filer) override;
  [[nodiscard]] Acad::ErrorStatus kvsHostTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus kvsHostGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus kvsHostExplode(AcDbVoidPtrArray& entitySet) const override;
  Adesk::Boolean kvsHostWorldDraw(AcGiWorldDraw* draw) override;
  // A modified close builds the block again.
  Acad::ErrorStatus subClose() override;

  // The defining points and values of the concrete classes, by slot; each class names its slots.
  // Setters need write access and refuse what is not finite (eInvalidInput).
  static constexpr int kPointSlots = 5;
  static constexpr int kValueSlots = 3;
  AcGePoint3d kvsPoint(int slot) const;
  [[nodiscard]] Acad::ErrorStatus kvsSetPoint(int slot, const AcGePoint3d& point);
  double kvsValue(int slot) const;
  [[nodiscard]] Acad::ErrorStatus kvsSetValue(int slot, double value);

 private:
  // The values the getters answer (own values over the style's over the defaults).
  kvs::standin::host::DimValues EffectiveValues() const;

  struct Data {
    AcDbObjectId style;
    std::bitset<kvs::standin::host::kDimVariableCount> own;  // variables with the dimension's own value
    kvs::standin::host::DimValues values;                   // meaningful where own is set
  } m_data;

  struct Common {
    AcGePoint3d textPosition;
    bool defaultTextPosition = true;
    std::u16string text;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    double elevation = 0.0;
    double textRotation = 0.0;
    double horizontalRotation = 0.0;
    AcDbObjectId block;
    AcGePoint3d blockPosition;
    bool constraintDynamic = false;
    bool arrowFirstFlipped = false;
    bool arrowSecondFlipped = false;
    std::array<AcGePoint3d, kPointSlots> points{};
    std::array<double, kValueSlots> values{};
  } m_common;
};

// Declares a creatable dimension class without data of its own.
#define KVS_HOST_DIMENSION_ROW(CLASS)     \
  class KVS_HOST_API CLASS : public AcDbDimension { \
   public:                                \
    ACRX_DECLARE_MEMBERS(CLASS)           \
  };

// The rotated dimension: two extension line points, the dimension line point, the rotation of the
// dimension line (radians, about the normal from the ECS x axis) and the oblique angle of the extension
// lines (0: perpendicular to the dimension line). DXF "DIMENSION".
class KVS_HOST_API AcDbRotatedDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRotatedDimension)
  AcGePoint3d xLine1Point() const;
  AcGePoint3d xLine2Point() const;
  AcGePoint3d dimLinePoint() const;
  double rotation() const;
  double oblique() const;
  [[nodiscard]] Acad::ErrorStatus setXLine1Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine2Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setDimLinePoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setRotation(double angle);
  [[nodiscard]] Acad::ErrorStatus setOblique(double angle);
};

// The aligned dimension: the rotated dimension's data without the rotation (the dimension line is
// parallel to the extension line points). DXF "DIMENSION".
class KVS_HOST_API AcDbAlignedDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAlignedDimension)
  AcGePoint3d xLine1Point() const;
  AcGePoint3d xLine2Point() const;
  AcGePoint3d dimLinePoint() const;
  double oblique() const;
  [[nodiscard]] Acad::ErrorStatus setXLine1Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine2Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setDimLinePoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setOblique(double angle);
};

// The radial dimension: the centre, the chord point on the circle, the leader length past the chord
// point, and the extension arc's start and end angles. DXF "DIMENSION".
class KVS_HOST_API AcDbRadialDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRadialDimension)
  AcGePoint3d center() const;
  AcGePoint3d chordPoint() const;
  double leaderLength() const;
  double extArcStartAngle() const;
  double extArcEndAngle() const;
  [[nodiscard]] Acad::ErrorStatus setCenter(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setChordPoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setLeaderLength(double length);
  [[nodiscard]] Acad::ErrorStatus setExtArcStartAngle(double angle);
  [[nodiscard]] Acad::ErrorStatus setExtArcEndAngle(double angle);
};

// The diametric dimension: the chord point and the far chord point (the diameter's two ends), the
// leader length and the extension arc's angles. DXF "DIMENSION".
class KVS_HOST_API AcDbDiametricDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDiametricDimension)
  AcGePoint3d chordPoint() const;
  AcGePoint3d farChordPoint() const;
  double leaderLength() const;
  double extArcStartAngle() const;
  double extArcEndAngle() const;
  [[nodiscard]] Acad::ErrorStatus setChordPoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setFarChordPoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setLeaderLength(double length);
  [[nodiscard]] Acad::ErrorStatus setExtArcStartAngle(double angle);
  [[nodiscard]] Acad::ErrorStatus setExtArcEndAngle(double angle);
};

// The two-line angular dimension: the start and end of each line and the arc point. DXF "DIMENSION".
class KVS_HOST_API AcDb2LineAngularDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDb2LineAngularDimension)
  AcGePoint3d xLine1Start() const;
  AcGePoint3d xLine1End() const;
  AcGePoint3d xLine2Start() const;
  AcGePoint3d xLine2End() const;
  AcGePoint3d arcPoint() const;
  [[nodiscard]] Acad::ErrorStatus setXLine1Start(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine1End(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine2Start(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine2End(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setArcPoint(const AcGePoint3d& point);
};

// The three-point angular dimension: the centre, the two extension line points and the arc point.
// DXF "DIMENSION".
class KVS_HOST_API AcDb3PointAngularDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3PointAngularDimension)
  AcGePoint3d centerPoint() const;
  AcGePoint3d xLine1Point() const;
  AcGePoint3d xLine2Point() const;
  AcGePoint3d arcPoint() const;
  [[nodiscard]] Acad::ErrorStatus setCenterPoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine1Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine2Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setArcPoint(const AcGePoint3d& point);
};

// The ordinate dimension: the origin, the defining point, the leader end point, and the axis it
// measures along (the X axis for a new dimension). DXF "DIMENSION".
class KVS_HOST_API AcDbOrdinateDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbOrdinateDimension)
  AcGePoint3d origin() const;
  AcGePoint3d definingPoint() const;
  AcGePoint3d leaderEndPoint() const;
  bool isUsingXAxis() const;
  bool isUsingYAxis() const;
  [[nodiscard]] Acad::ErrorStatus setOrigin(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setDefiningPoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setLeaderEndPoint(const AcGePoint3d& point);
  Acad::ErrorStatus useXAxis();
  Acad::ErrorStatus useYAxis();
};

// The jogged radial dimension, DXF "LARGE_RADIAL_DIMENSION": a dimension, not a radial one. It keeps
// its class row only.
KVS_HOST_DIMENSION_ROW(AcDbRadialDimensionLarge)

#undef KVS_HOST_DIMENSION_ROW

// The arc length dimension, DXF "ARC_DIMENSION": the two extension line points (the arc's ends), the
// arc point (where the dimension arc passes) and the arc's centre. Besides it keeps the arc symbol
// type: 0 the symbol before the text, 1 above it, 2 none (0 for a new dimension; other values are
// refused with eInvalidInput). The undo snapshot keeps it.
class KVS_HOST_API AcDbArcDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbArcDimension)

  AcGePoint3d xLine1Point() const;
  AcGePoint3d xLine2Point() const;
  AcGePoint3d arcPoint() const;
  AcGePoint3d centerPoint() const;
  [[nodiscard]] Acad::ErrorStatus setXLine1Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setXLine2Point(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setArcPoint(const AcGePoint3d& point);
  [[nodiscard]] Acad::ErrorStatus setCenterPoint(const AcGePoint3d& point);

  int arcSymbolType() const { return m_arcSymbolType; }
  // Needs write access.
  [[nodiscard]] Acad::ErrorStatus setArcSymbolType(int type);

  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // The arc symbol type is filed after the dimension's data.
  Acad::ErrorStatus kvsHostDwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus kvsHostDwgInFields(AcDbDwgFiler* filer) override;

 private:
  int m_arcSymbolType = 0;
};
