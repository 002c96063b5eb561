// The table of fields of the standard properties: one entry per property name of a key, with its display
// name id, category id, kind, coordinate form and value rule. The rows of the table (one per coordinate
// component, and for the dimension entries one per dimension kind that carries the name), their order
// and their getters all follow from it at compile time.
//
// Implementation notes: the expansion gives the key groups in the order below (the General rows first,
// the dimension rows between the viewport and the block reference), a coordinate entry as two or three
// consecutive rows " X", " Y"(, " Z"), and the dimension rows name by name, each name for its kinds in
// the order rotated, aligned, radial, diametric, angular, arc, huge radius, ordinate. Where rows of
// several keys share a name the description of the last one stays, so that order decides which. Each
// row's getter is RowGetter<index>: it applies the row's value rule with the row's component, and
// leaves the value as it is while the entry has no rule.
#include "PropManager2/StdPropertyFields.h"

#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"

#include <KvsIds.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace {

using enum StdCoordinates;

// The dimension kinds, as bits of a set.
constexpr std::uint8_t kDimRotated = 1u << 0;
constexpr std::uint8_t kDimAligned = 1u << 1;
constexpr std::uint8_t kDimRadial = 1u << 2;
constexpr std::uint8_t kDimDiametric = 1u << 3;
constexpr std::uint8_t kDimAngular = 1u << 4;
constexpr std::uint8_t kDimArc = 1u << 5;
constexpr std::uint8_t kDimHugeRadius = 1u << 6;
constexpr std::uint8_t kDimOrdinate = 1u << 7;
constexpr std::uint8_t kAllDimensionKinds = 0xFF;
constexpr std::uint8_t Only(unsigned kinds) {
  return static_cast<std::uint8_t>(kinds);
}
constexpr std::uint8_t AllBut(unsigned kinds) {
  return static_cast<std::uint8_t>(~kinds & kAllDimensionKinds);
}

// The kinds in the order of the rows, with their keys.
struct DimensionKind {
  std::uint8_t bit;
  GUID key;
};
constexpr DimensionKind kDimensionKinds[] = {
    {kDimRotated, CLSID_KvsRotatedDimension},       {kDimAligned, CLSID_KvsAlignedDimension},
    {kDimRadial, CLSID_KvsRadialDimension},         {kDimDiametric, CLSID_KvsDiametricDimension},
    {kDimAngular, CLSID_KvsAngularDimension},       {kDimArc, CLSID_KvsArcDimension},
    {kDimHugeRadius, CLSID_KvsHugeRadiusDimension}, {kDimOrdinate, CLSID_KvsOrdinateDimension},
};

// A dimension entry: the field, the kinds that carry it, and its kind for the angular dimension when
// that differs (0: the same).
struct StdDimensionField {
  StdField field;
  std::uint8_t kinds;
  std::uint32_t angularKind = 0;
};

// clang-format off
// The General rows: every host entity.
constexpr StdField kGeneralFields[] = {
    {u"Color", 95, 94, 5, kScalar},
    {u"Layer", 33120, 94, 7, kScalar},
    {u"Linetype", 96, 94, 45, kScalar},
    {u"Linetype Scale", 97, 94, 2, kScalar},
    {u"Line Weight", 98, 94, 6, kScalar},
    {u"Transparency", 99, 94, 1, kScalar},
    {u"Hyperlink", 100, 94, 3, kScalar},
    {u"Thickness", 183, 94, 2, kScalar},
};
// AcDbLine
constexpr StdField kLineFields[] = {
    {u"Start", 368, 383, 2, kXYZ},
    {u"End", 369, 383, 2, kXYZ},
    {u"Delta", 370, 383, 2, kXYZ},
    {u"Length", 371, 383, 2, kScalar},
    {u"Angle", 372, 383, 50, kScalar},
};
// AcDbArc
constexpr StdField kArcFields[] = {
    {u"Start", 368, 383, 2, kXYZ},
    {u"Center", 373, 383, 2, kXYZ},
    {u"End", 369, 383, 2, kXYZ},
    {u"Radius", 374, 383, 2, kScalar},
    {u"Start angle", 375, 383, 50, kScalar},
    {u"End angle", 376, 383, 50, kScalar},
    {u"Total angle", 377, 383, 50, kScalar},
    {u"Arc length", 378, 383, 2, kScalar},
    {u"Area", 379, 383, 2, kScalar},
    {u"Normal", 380, 383, 2, kXYZ},
};
// AcDbCircle
constexpr StdField kCircleFields[] = {
    {u"Center", 373, 383, 2, kXYZ},
    {u"Radius", 374, 383, 2, kScalar},
    {u"Diameter", 381, 383, 2, kScalar},
    {u"Circumference", 382, 383, 2, kScalar},
    {u"Area", 379, 383, 2, kScalar},
    {u"Normal", 380, 383, 2, kXYZ},
};
// AcDbPolyline
constexpr StdField kPolylineFields[] = {
    {u"Global width", 387, 383, 2, kScalar},
    {u"Elevation", 388, 383, 2, kScalar},
    {u"Length", 371, 383, 2, kScalar},
    {u"Area", 379, 383, 2, kScalar},
    {u"Closed", 403, 385, 4, kScalar},
    {u"Linetype generation", 404, 385, 4, kScalar},
};
// AcDb2dPolyline
constexpr StdField kPolyline2dFields[] = {
    {u"Global width", 387, 383, 2, kScalar},
    {u"Elevation", 388, 383, 2, kScalar},
    {u"Length", 371, 383, 2, kScalar},
    {u"Area", 379, 383, 2, kScalar},
    {u"Closed", 403, 385, 4, kScalar},
    {u"Linetype generation", 404, 385, 4, kScalar},
};
// AcDbEllipse
constexpr StdField kEllipseFields[] = {
    {u"Start", 368, 383, 2, kXYZ},
    {u"Center", 373, 383, 2, kXYZ},
    {u"End", 369, 383, 2, kXYZ},
    {u"Major radius", 389, 383, 2, kScalar},
    {u"Minor radius", 390, 383, 2, kScalar},
    {u"Radius ratio", 391, 383, 2, kScalar},
    {u"Start angle", 375, 383, 50, kScalar},
    {u"End angle", 376, 383, 50, kScalar},
    {u"Major axis vector", 392, 383, 2, kXYZ},
    {u"Minor axis vector", 393, 383, 2, kXYZ},
    {u"Area", 379, 383, 2, kScalar},
};
// AcDbPoint
constexpr StdField kPointFields[] = {
    {u"Position", 394, 383, 2, kXYZ},
};
// AcDbText
constexpr StdField kTextFields[] = {
    {u"Contents", 395, 384, 3, kScalar},
    {u"Style", 175, 384, 8, kScalar},
    {u"Justify", 397, 384, 22, kScalar},
    {u"Height", 167, 384, 2, kScalar},
    {u"Rotation", 437, 384, 50, kScalar},
    {u"Width Factor", 401, 384, 2, kScalar},
    {u"Obliquing", 399, 384, 50, kScalar},
    {u"Text alignment", 402, 384, 2, kXYZ},
    {u"Position", 394, 383, 2, kXYZ},
    {u"Backward", 405, 385, 4, kScalar},
    {u"Upside down", 406, 385, 4, kScalar},
};
// AcDbMText
constexpr StdField kMTextFields[] = {
    {u"Contents", 395, 384, 3, kScalar},
    {u"Style", 175, 384, 8, kScalar},
    {u"Justify", 397, 384, 22, kScalar},
    {u"Text height", 396, 384, 2, kScalar},
    {u"Rotation", 398, 384, 50, kScalar},
    {u"Line space factor", 411, 384, 2, kScalar},
    {u"Line space distance", 412, 384, 2, kScalar},
    {u"Defined width", 413, 384, 2, kScalar},
    {u"Defined heihgt", 414, 384, 2, kScalar},
    {u"Background Mask", 415, 384, 5, kScalar},
    {u"Background Offset", 416, 384, 2, kScalar},
    {u"Linespace style", 417, 384, 22, kScalar},
    {u"Direction", 418, 384, 22, kScalar},
    {u"Position", 394, 383, 2, kXYZ},
};
// AcDbSpline
constexpr StdField kSplineFields[] = {
    {u"Method", 421, 385, 22, kScalar},
    {u"Number of fit points", 419, 407, 1, kScalar},
    {u"Number of control points", 410, 407, 1, kScalar},
    {u"Degree", 422, 385, 1, kScalar},
    {u"Closed", 423, 385, 4, kScalar},
    {u"Periodic", 424, 385, 4, kScalar},
    {u"Planar", 425, 385, 4, kScalar},
    {u"Start tangent vector", 426, 385, 2, kXYZ},
    {u"End tangent vector", 429, 385, 2, kXYZ},
    {u"Fit tolerance", 432, 385, 2, kScalar},
    {u"Area", 433, 385, 2, kScalar},
};
// AcDbRasterImage
constexpr StdField kImageFields[] = {
    {u"Brightness", 434, 408, 1, kScalar},
    {u"Contrast", 435, 408, 1, kScalar},
    {u"Fade", 436, 408, 1, kScalar},
    {u"Position", 394, 383, 2, kXYZ},
    {u"Rotation", 437, 383, 2, kScalar},
    {u"Width", 430, 383, 2, kScalar},
    {u"Height", 441, 383, 2, kScalar},
    {u"Image scale", 8535, 383, 2, kScalar},
    {u"Name", 8516, 385, 3, kScalar},
    {u"Path", 442, 385, 3, kScalar},
    {u"Show image", 443, 385, 4, kScalar},
    {u"Show clipped", 444, 385, 4, kScalar},
    {u"Background transparency", 445, 385, 4, kScalar},
};
// AcDbHatch
constexpr StdField kHatchFields[] = {
    {u"Type", 446, 409, 22, kScalar},
    {u"Pattern name", 447, 409, 3, kScalar},
    {u"Angle", 448, 409, 2, kScalar},
    {u"Hatch scale", 449, 409, 2, kScalar},
    {u"Origin", 450, 409, 2, kXY},
    {u"Spacing", 452, 409, 2, kScalar},
    {u"Double", 453, 409, 4, kScalar},
    {u"Associative", 454, 409, 4, kScalar},
    {u"Elevation", 388, 383, 2, kScalar},
    {u"Area", 379, 383, 2, kScalar},
};
// AcDbWipeout
constexpr StdField kWipeoutFields[] = {
    {u"Position", 394, 383, 2, kXYZ},
    {u"Rotation", 437, 383, 2, kScalar},
    {u"Width", 430, 383, 2, kScalar},
    {u"Height", 441, 383, 2, kScalar},
    {u"Image scale", 8535, 383, 2, kScalar},
};
// AcDb3dPolyline
constexpr StdField kPolyline3dFields[] = {
    {u"Length", 371, 383, 2, kScalar},
    {u"Fit/Smooth", 455, 383, 22, kScalar},
    {u"Closed", 403, 385, 4, kScalar},
};
// AcDbMline
constexpr StdField kMlineFields[] = {
    {u"Mline style", 456, 383, 3, kScalar},
    {u"Mline scale", 457, 383, 2, kScalar},
    {u"Mline justification", 458, 383, 22, kScalar},
};
// AcDbAttribute
constexpr StdField kAttributeFields[] = {
    {u"Tag", 459, 384, 3, kScalar},
    {u"Prompt", 460, 384, 3, kScalar},
    {u"Contents", 395, 384, 3, kScalar},
    {u"Style", 175, 384, 8, kScalar},
    {u"Justify", 397, 384, 22, kScalar},
    {u"Height", 167, 384, 2, kScalar},
    {u"Rotation", 398, 384, 50, kScalar},
    {u"Width Factor", 401, 384, 2, kScalar},
    {u"Obliquing", 399, 384, 50, kScalar},
    {u"Text alignment", 402, 384, 2, kXYZ},
    {u"Position", 394, 383, 2, kXYZ},
    {u"Backward", 405, 385, 4, kScalar},
    {u"Upside down", 406, 385, 4, kScalar},
    {u"Invisible", 461, 385, 4, kScalar},
    {u"Constant", 462, 385, 4, kScalar},
    {u"Verify", 463, 385, 4, kScalar},
    {u"Preset", 464, 385, 4, kScalar},
    {u"Lock position", 465, 385, 4, kScalar},
};
// AcDbXline
constexpr StdField kXlineFields[] = {
    {u"Basepoint", 466, 383, 2, kXYZ},
    {u"Second point", 467, 383, 2, kXYZ},
    {u"Direction vector", 468, 383, 2, kXYZ},
};
// AcDbRay
constexpr StdField kRayFields[] = {
    {u"Basepoint", 466, 383, 2, kXYZ},
    {u"Second point", 467, 383, 2, kXYZ},
    {u"Direction vector", 468, 383, 2, kXYZ},
};
// AcDbRegion
constexpr StdField kRegionFields[] = {
    {u"Area", 379, 383, 2, kScalar},
    {u"Perimeter", 469, 383, 2, kScalar},
};
// AcDbShape
constexpr StdField kShapeFields[] = {
    {u"Name", 8516, 385, 3, kScalar},
    {u"Position", 394, 383, 2, kXYZ},
    {u"Rotation", 437, 383, 50, kScalar},
    {u"Size", 439, 383, 2, kScalar},
};
// AcDbViewport
constexpr StdField kViewportFields[] = {
    {u"Center", 373, 383, 2, kXYZ},
    {u"Height", 441, 383, 2, kScalar},
    {u"Width", 430, 383, 2, kScalar},
    {u"On", 470, 385, 4, kScalar},
    {u"Display locked", 474, 385, 4, kScalar},
    {u"Standart Scale", 471, 385, 22, kScalar},
    {u"Custom scale", 472, 385, 2, kScalar},
    {u"Clipped", 473, 385, 4, kScalar},
    {u"Layer property overrides", 475, 385, 4, kScalar},
    {u"Shade plot", 476, 385, 22, kScalar},
};
// AcDbBlockReference
constexpr StdField kBlockRefFields[] = {
    {u"Position", 394, 383, 2, kXYZ},
    {u"Image scale", 8535, 383, 2, kXYZ},
    {u"Normal", 380, 383, 2, kXYZ},
    {u"Name", 8516, 385, 3, kScalar},
    {u"Path", 442, 385, 3, kScalar},
    {u"Rotation", 437, 385, 2, kScalar},
    {u"Block Unit", 258, 385, 3, kScalar},
    {u"Unit factor", 260, 385, 2, kScalar},
};
// AcDbLeader
constexpr StdField kLeaderFields[] = {
    {u"Dim style", 255, 385, 34, kScalar},
    {u"Type", 705, 385, 22, kScalar},
    {u"Annotative", 615, 0, 4, kScalar},
    {u"Arrow", 614, 591, 22, kScalar},
    {u"Arrow size", 611, 591, 2, kScalar},
    {u"Dim line lineweight", 601, 591, 6, kScalar},
    {u"Dim line color", 603, 591, 5, kScalar},
    {u"Text offset", 583, 561, 2, kScalar},
    {u"Text pos vert", 570, 561, 22, kScalar},
    {u"Dim scale overall", 557, 547, 2, kScalar},
};
constexpr StdDimensionField kDimensionFields[] = {
    {{u"Dim style", 255, 385, 34, kScalar}, kAllDimensionKinds},
    {{u"Associative", 637, 94, 4, kScalar}, kAllDimensionKinds},
    {{u"Annotative", 615, 0, 4, kScalar}, kAllDimensionKinds},
    {{u"Arrow", 614, 591, 22, kScalar}, Only(kDimRadial)},
    {{u"Arrow 1", 613, 591, 22, kScalar}, AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Arrow 2", 612, 591, 22, kScalar}, AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Arrow size", 611, 591, 2, kScalar}, kAllDimensionKinds},
    {{u"Center mark", 607, 591, 22, kScalar}, Only(kDimRadial | kDimDiametric)},
    {{u"Center mark size", 606, 591, 2, kScalar}, Only(kDimRadial | kDimDiametric)},
    {{u"Dim line 1", 605, 591, 4, kScalar}, AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim line 2", 604, 591, 4, kScalar}, AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim line color", 603, 591, 5, kScalar}, kAllDimensionKinds},
    {{u"Dim line linetype", 602, 591, 45, kScalar}, kAllDimensionKinds},
    {{u"Dim line lineweight", 601, 591, 6, kScalar}, kAllDimensionKinds},
    {{u"Dim line ext", 600, 591, 2, kScalar}, Only(kDimRotated | kDimAligned)},
    {{u"Ext line 1 linetype", 599, 591, 45, kScalar},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line 2 linetype", 598, 591, 45, kScalar},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line 1", 20137, 591, 4, kScalar}, Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line 2", 20136, 591, 4, kScalar}, Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line fixed", 20135, 591, 4, kScalar}, Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line fixed length", 20134, 591, 2, kScalar},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line", 597, 591, 4, kScalar}, Only(kDimRadial | kDimDiametric)},
    {{u"Ext line color", 596, 591, 5, kScalar}, AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Ext line lineweight", 595, 591, 6, kScalar}, AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Ext line linetype", 594, 591, 45, kScalar}, Only(kDimRadial | kDimDiametric)},
    {{u"Ext line ext", 593, 591, 2, kScalar}, AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Ext line offset", 592, 591, 2, kScalar}, AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Fill color", 590, 561, 5, kScalar}, kAllDimensionKinds},
    {{u"Fractional type", 586, 561, 22, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Text color", 585, 561, 5, kScalar}, kAllDimensionKinds},
    {{u"Text height", 584, 561, 2, kScalar}, kAllDimensionKinds},
    {{u"Text offset", 583, 561, 2, kScalar}, kAllDimensionKinds},
    {{u"Text outside align", 582, 561, 4, kScalar}, kAllDimensionKinds},
    {{u"Text pos hor", 576, 561, 22, kScalar}, Only(kDimRotated | kDimAligned | kDimAngular)},
    {{u"Text pos vert", 570, 561, 22, kScalar}, kAllDimensionKinds},
    {{u"Text style", 569, 561, 22, kScalar}, kAllDimensionKinds},
    {{u"Text inside align", 568, 561, 4, kScalar}, kAllDimensionKinds},
    {{u"Text position", 567, 561, 2, kXY}, kAllDimensionKinds},
    {{u"Text rotation", 566, 561, 50, kScalar}, kAllDimensionKinds},
    {{u"Measurement", 562, 561, 2, kScalar}, AllBut(kDimHugeRadius | kDimOrdinate), 50},
    {{u"Text override", 560, 561, 3, kScalar}, kAllDimensionKinds},
    {{u"Dim line forced", 559, 547, 4, kScalar}, kAllDimensionKinds},
    {{u"Dim line inside", 558, 547, 4, kScalar}, Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Dim scale overall", 557, 547, 2, kScalar}, kAllDimensionKinds},
    {{u"Fit", 552, 547, 22, kScalar}, kAllDimensionKinds},
    {{u"Text inside", 551, 547, 4, kScalar}, kAllDimensionKinds},
    {{u"Text movement", 546, 547, 22, kScalar}, kAllDimensionKinds},
    {{u"Decimal separator", 541, 533, 3, kScalar}, kAllDimensionKinds},
    {{u"Dim prefix", 540, 533, 3, kScalar}, kAllDimensionKinds},
    {{u"Dim suffix", 539, 533, 3, kScalar}, kAllDimensionKinds},
    {{u"Dim roundoff", 538, 533, 2, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim scale linear", 537, 533, 2, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim units", 536, 533, 22, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Suppress leading zeros", 535, 533, 4, kScalar}, kAllDimensionKinds},
    {{u"Suppress trailing zeros", 534, 533, 4, kScalar}, kAllDimensionKinds},
    {{u"Angle precision", 542, 533, 22, kScalar}, Only(kDimAngular)},
    {{u"Angle format", 528, 533, 22, kScalar}, Only(kDimAngular)},
    {{u"Suppress zero feet", 527, 533, 4, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Suppress zero inches", 526, 533, 4, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Precision", 525, 533, 22, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt enabled", 520, 502, 4, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt format", 519, 502, 22, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt precision", 510, 502, 22, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt round", 509, 502, 2, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt scale factor", 508, 502, 2, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress leading zeros", 507, 502, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress trailing zeros", 506, 502, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress zero feet", 505, 502, 4, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress zero inches", 504, 502, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt prefix", 503, 502, 3, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suffix", 501, 502, 3, kScalar}, AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Tolerance display", 500, 317, 22, kScalar}, kAllDimensionKinds},
    {{u"Tolerance limit upper", 428, 317, 2, kScalar}, kAllDimensionKinds},
    {{u"Tolerance limit lower", 427, 317, 2, kScalar}, kAllDimensionKinds},
    {{u"Tolerance pos vert", 420, 317, 22, kScalar}, kAllDimensionKinds},
    {{u"Tolerance alignment", 329, 317, 22, kScalar}, kAllDimensionKinds},
    {{u"Tolerance precision", 328, 317, 22, kScalar}, kAllDimensionKinds},
    {{u"Tolerance suppress leading zeros", 327, 317, 4, kScalar}, kAllDimensionKinds},
    {{u"Tolerance suppress trailing zeros", 325, 317, 4, kScalar}, kAllDimensionKinds},
    {{u"Tolerance suppress zero feet", 324, 317, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Tolerance suppress zero inches", 320, 317, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Tolerance text height", 318, 317, 2, kScalar}, kAllDimensionKinds},
    {{u"Alt tolerance precision", 315, 385, 22, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress leading zeros", 303, 317, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress trailing zeros", 292, 317, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress zero feet", 638, 317, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress zero inches", 316, 317, 4, kScalar},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
};
// clang-format on

struct KeyFields {
  GUID key;
  std::span<const StdField> fields;
};

// The groups before the dimension rows, and after them.
constexpr KeyFields kGroupsBeforeDimensions[] = {
    {IID_IUnknown, kGeneralFields},
    {kStdPropertyKeyLine, kLineFields},
    {kStdPropertyKeyArc, kArcFields},
    {kStdPropertyKeyCircle, kCircleFields},
    {kStdPropertyKeyPolyline, kPolylineFields},
    {kStdPropertyKeyPolyline2d, kPolyline2dFields},
    {kStdPropertyKeyEllipse, kEllipseFields},
    {kStdPropertyKeyPoint, kPointFields},
    {kStdPropertyKeyText, kTextFields},
    {kStdPropertyKeyMText, kMTextFields},
    {kStdPropertyKeySpline, kSplineFields},
    {kStdPropertyKeyRasterImage, kImageFields},
    {kStdPropertyKeyHatch, kHatchFields},
    {kStdPropertyKeyWipeout, kWipeoutFields},
    {kStdPropertyKeyPolyline3d, kPolyline3dFields},
    {kStdPropertyKeyMline, kMlineFields},
    {kStdPropertyKeyAttribute, kAttributeFields},
    {kStdPropertyKeyXline, kXlineFields},
    {kStdPropertyKeyRay, kRayFields},
    {kStdPropertyKeyRegion, kRegionFields},
    {kStdPropertyKeyShape, kShapeFields},
    {kStdPropertyKeyViewport, kViewportFields},
};
constexpr KeyFields kGroupsAfterDimensions[] = {
    {kStdPropertyKeyBlockReference, kBlockRefFields},
    {kStdPropertyKeyLeader, kLeaderFields},
};

// The keys with an empty entry.
constexpr GUID kEmptyEntryKeys[] = {kStdPropertyKeyPolyFaceMesh, kStdPropertyKeyPolygonMesh,
                                    kStdPropertyKeySolid, kStdPropertyKeySubDMesh};

constexpr const WCHAR* kSuffixes[] = {u" X", u" Y", u" Z"};

// One row of the expanded table.
struct Row {
  GUID key{};
  const WCHAR* name = nullptr;
  std::uint32_t nameId = 0;
  const WCHAR* suffix = nullptr;
  std::uint32_t categoryId = 0;
  std::uint32_t kind = 0;
  StdValueRule rule = nullptr;
  int component = 0;
};

constexpr int ComponentCount(StdCoordinates coordinates) {
  return coordinates == kXYZ ? 3 : coordinates == kXY ? 2 : 1;
}

// Calls emit with the rows of one field under key, one per component.
template <class Emit>
constexpr void EmitField(const GUID& key, const StdField& field, std::uint32_t kind, Emit& emit) {
  const int count = ComponentCount(field.coordinates);
  for (int component = 0; component < count; ++component) {
    const WCHAR* suffix = field.coordinates == kScalar ? nullptr : kSuffixes[component];
    emit(Row{key, field.name, field.nameId, suffix, field.categoryId, kind, field.rule, component});
  }
}

// Calls emit with every row, in the table's order.
template <class Emit>
constexpr void ForEachRow(Emit emit) {
  for (const KeyFields& group : kGroupsBeforeDimensions)
    for (const StdField& field : group.fields) EmitField(group.key, field, field.kind, emit);
  for (const StdDimensionField& entry : kDimensionFields) {
    for (const DimensionKind& kind : kDimensionKinds) {
      if (!(entry.kinds & kind.bit)) continue;
      const bool angular = kind.bit == kDimAngular && entry.angularKind != 0;
      EmitField(kind.key, entry.field, angular ? entry.angularKind : entry.field.kind, emit);
    }
  }
  for (const KeyFields& group : kGroupsAfterDimensions)
    for (const StdField& field : group.fields) EmitField(group.key, field, field.kind, emit);
}

constexpr bool SameKey(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

constexpr std::size_t CountRows() {
  std::size_t count = 0;
  ForEachRow([&](const Row&) { ++count; });
  return count;
}

constexpr std::size_t CountRowsOf(const GUID& key) {
  std::size_t count = 0;
  ForEachRow([&](const Row& row) { count += SameKey(row.key, key) ? 1 : 0; });
  return count;
}

constexpr bool IsDimensionKey(const GUID& key) {
  for (const DimensionKind& kind : kDimensionKinds)
    if (SameKey(kind.key, key)) return true;
  return false;
}

constexpr std::size_t CountDimensionRows() {
  std::size_t count = 0;
  ForEachRow([&](const Row& row) { count += IsDimensionKey(row.key) ? 1 : 0; });
  return count;
}

constexpr std::size_t kRowCount = CountRows();

// The counts the rows must have.
static_assert(kRowCount == 775);
static_assert(CountRowsOf(IID_IUnknown) == 8);
static_assert(CountDimensionRows() == 523);
static_assert(kRowCount - 8 - CountDimensionRows() == 244);
static_assert(CountRowsOf(CLSID_KvsRotatedDimension) == 81);
static_assert(CountRowsOf(CLSID_KvsAlignedDimension) == 81);
static_assert(CountRowsOf(CLSID_KvsRadialDimension) == 73);
static_assert(CountRowsOf(CLSID_KvsDiametricDimension) == 76);
static_assert(CountRowsOf(CLSID_KvsAngularDimension) == 57);
static_assert(CountRowsOf(CLSID_KvsArcDimension) == 79);
static_assert(CountRowsOf(CLSID_KvsHugeRadiusDimension) == 38);
static_assert(CountRowsOf(CLSID_KvsOrdinateDimension) == 38);

constexpr std::array<Row, kRowCount> ExpandRows() {
  std::array<Row, kRowCount> rows{};
  std::size_t next = 0;
  ForEachRow([&](const Row& row) { rows[next++] = row; });
  return rows;
}

constexpr std::array<Row, kRowCount> kRows = ExpandRows();

// The getter of row Index.
template <std::size_t Index>
void RowGetter([[maybe_unused]] const AcDbEntity* entity, [[maybe_unused]] KVSVariant& value) {
  constexpr Row row = kRows[Index];
  if constexpr (row.rule != nullptr) row.rule(entity, row.component, value);
}

template <std::size_t... Index>
constexpr std::array<StdPropertyGetter, sizeof...(Index)> MakeGetters(std::index_sequence<Index...>) {
  return {&RowGetter<Index>...};
}

constexpr std::array<StdPropertyGetter, kRowCount> kGetters =
    MakeGetters(std::make_index_sequence<kRowCount>{});

}  // namespace

void RegisterStdPropertyRows() {
  for (const GUID& key : kEmptyEntryKeys) RegisterStdPropertyKey(key);
  for (std::size_t i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    RegisterStdProperty(row.key, row.name, row.nameId, row.suffix, row.categoryId, row.kind, kGetters[i]);
  }
}
