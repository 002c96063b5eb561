// What a dimension's block holds, worked out from its defining points and effective variables: the
// extension lines, the dimension line or arc, the arrowheads and the text. The block, explode, extents
// and drawing all make their entities from this one layout.
#pragma once

#include <Host/AcDbDimensions.h>

#include <optional>
#include <string>
#include <vector>

namespace kvs::standin::host::dims {

struct LinePiece {
  AcGePoint3d start, end;
};
// An arc about the centre in the dimension's plane, counter-clockwise from start to end (angles from
// the x axis of the normal's plane, the arbitrary-axis rule).
struct ArcPiece {
  AcGePoint3d center;
  double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
};
// An arrowhead: its tip and the unit direction from the tip into its body.
struct ArrowPiece {
  AcGePoint3d tip;
  AcGeVector3d back;
};
struct TextPiece {
  AcGePoint3d position;
  double rotation = 0.0;  // in the dimension's plane
  std::u16string contents;
};

struct Layout {
  std::vector<LinePiece> lines;
  std::vector<ArcPiece> arcs;
  std::vector<ArrowPiece> arrows;
  std::optional<TextPiece> text;
};

// The measured value (lengths in drawing units, angles in radians); false for a class without one.
// angular tells which it is.
bool Measure(const AcDbDimension& dimension, double& value, bool* angular = nullptr);

// The formatted measurement: DIMDEC decimals (DIMADEC for an angle, in degrees with the degree sign),
// DIMDSEP as the decimal separator, DIMPOST around a length ("<>" in it stands for the value, else it
// is appended).
std::u16string FormatMeasurement(const AcDbDimension& dimension, double value, bool angular);

// The whole layout of the dimension in world coordinates.
Layout MakeLayout(const AcDbDimension& dimension);

// New entities (not resident; the caller owns them) for the layout, moved by offset.
std::vector<AcDbEntity*> MakeEntities(const AcDbDimension& dimension, const Layout& layout,
                                      const AcGeVector3d& offset);

}  // namespace kvs::standin::host::dims
