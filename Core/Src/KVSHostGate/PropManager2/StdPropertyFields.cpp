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
// row's getter is RowGetter<index>: it applies the row's value rule with the row's component.
#include "PropManager2/StdPropertyFields.h"

#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityQueries.h"
#include "PropManager2/ArrowNameQueries.h"
#include "PropManager2/BlockUnitQueries.h"
#include "PropManager2/CurveImageQueries.h"
#include "PropManager2/DimensionTextQueries.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"
#include "PropManager2/StdValueRules.h"
#include "PropManager2/StdValueRulesCurves.h"
#include "PropManager2/StdValueRulesDimension.h"
#include "PropManager2/StdValueRulesObjects.h"
#include "PropManager2/StdValueRulesTexts.h"
#include "PropManager2/StyleNameQueries.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbRegion.h>
#include <Host/AcDbText.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbXline.h>
#include <KvsIds.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace {

using enum StdCoordinates;
using namespace stdrule;
using M = StdPropertyMaps;
namespace C = stdcurve;
namespace D = stddim;
namespace O = stdobject;
namespace T = stdtext;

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
    {u"Color", 95, 94, 5, kScalar, Via<&AcDbEntity::color, &CEntCvt::ColorFromAc>},
    {u"Layer", 33120, 94, 7, kScalar, Ask<&GetEntityLayerName>},
    {u"Linetype", 96, 94, 45, kScalar, Ask<&GetEntityLinetypeName>},
    {u"Linetype Scale", 97, 94, 2, kScalar, Get<&AcDbEntity::linetypeScale>},
    {u"Line Weight", 98, 94, 6, kScalar, Via<&AcDbEntity::lineWeight, &CEntCvt::LineWeightFromAc>},
    {u"Transparency", 99, 94, 1, kScalar, Ask<&GetTransparencyText>},
    {u"Hyperlink", 100, 94, 3, kScalar, Ask<&GetEntityHyperlink>},
    {u"Thickness", 183, 94, 2, kScalar, Ask<&GetEntityThickness>},
};
// AcDbLine
constexpr StdField kLineFields[] = {
    {u"Start", 368, 383, 2, kXYZ, Get<&AcDbLine::startPoint>},
    {u"End", 369, 383, 2, kXYZ, Get<&AcDbLine::endPoint>},
    {u"Delta", 370, 383, 2, kXYZ, Ask<&C::LineDelta>},
    {u"Length", 371, 383, 2, kScalar, Ask<&C::LineLength>},
    {u"Angle", 372, 383, 50, kScalar, Ask<&C::LineAngle>},
};
// AcDbArc
constexpr StdField kArcFields[] = {
    {u"Start", 368, 383, 2, kXYZ, Ask<&GetCurveStartPoint>},
    {u"Center", 373, 383, 2, kXYZ, Get<&AcDbArc::center>},
    {u"End", 369, 383, 2, kXYZ, Ask<&GetCurveEndPoint>},
    {u"Radius", 374, 383, 2, kScalar, Get<&AcDbArc::radius>},
    {u"Start angle", 375, 383, 50, kScalar, Via<&AcDbArc::startAngle, &Degrees>},
    {u"End angle", 376, 383, 50, kScalar, Via<&AcDbArc::endAngle, &Degrees>},
    {u"Total angle", 377, 383, 50, kScalar, AskVia<&GetArcTotalAngle, &Degrees>},
    {u"Arc length", 378, 383, 2, kScalar, Ask<&GetCurveLength>},
    {u"Area", 379, 383, 2, kScalar, Ask<&GetCurveArea>},
    {u"Normal", 380, 383, 2, kXYZ, Get<&AcDbArc::normal>},
};
// AcDbCircle
constexpr StdField kCircleFields[] = {
    {u"Center", 373, 383, 2, kXYZ, Get<&AcDbCircle::center>},
    {u"Radius", 374, 383, 2, kScalar, Get<&AcDbCircle::radius>},
    {u"Diameter", 381, 383, 2, kScalar, Via<&AcDbCircle::radius, &C::Twice>},
    {u"Circumference", 382, 383, 2, kScalar, Via<&AcDbCircle::radius, &C::Circumference>},
    {u"Area", 379, 383, 2, kScalar, Ask<&GetCurveArea>},
    {u"Normal", 380, 383, 2, kXYZ, Get<&AcDbCircle::normal>},
};
// AcDbPolyline
constexpr StdField kPolylineFields[] = {
    {u"Global width", 387, 383, 2, kScalar, Checked<&AcDbPolyline::getConstantWidth>},
    {u"Elevation", 388, 383, 2, kScalar, Get<&AcDbPolyline::elevation>},
    {u"Length", 371, 383, 2, kScalar, Ask<&GetCurveLength>},
    {u"Area", 379, 383, 2, kScalar, Ask<&GetCurveArea>},
    {u"Closed", 403, 385, 4, kScalar, Get<&AcDbPolyline::isClosed>},
    {u"Linetype generation", 404, 385, 4, kScalar, Get<&AcDbPolyline::hasPlinegen>},
};
// AcDb2dPolyline
constexpr StdField kPolyline2dFields[] = {
    {u"Global width", 387, 383, 2, kScalar, Ask<&Get2dPolylineGlobalWidth>},
    {u"Elevation", 388, 383, 2, kScalar, Get<&AcDb2dPolyline::elevation>},
    {u"Length", 371, 383, 2, kScalar, Ask<&GetCurveLength>},
    {u"Area", 379, 383, 2, kScalar, Ask<&GetCurveArea>},
    {u"Closed", 403, 385, 4, kScalar, Get<&AcDb2dPolyline::isClosed>},
    {u"Linetype generation", 404, 385, 4, kScalar, Get<&AcDb2dPolyline::isLinetypeGenerationOn>},
};
// AcDbEllipse
constexpr StdField kEllipseFields[] = {
    {u"Start", 368, 383, 2, kXYZ, Ask<&GetCurveStartPoint>},
    {u"Center", 373, 383, 2, kXYZ, Get<&AcDbEllipse::center>},
    {u"End", 369, 383, 2, kXYZ, Ask<&GetCurveEndPoint>},
    {u"Major radius", 389, 383, 2, kScalar, Via<&AcDbEllipse::majorAxis, &C::VectorLength>},
    {u"Minor radius", 390, 383, 2, kScalar, Via<&AcDbEllipse::minorAxis, &C::VectorLength>},
    {u"Radius ratio", 391, 383, 2, kScalar, Get<&AcDbEllipse::radiusRatio>},
    {u"Start angle", 375, 383, 50, kScalar, Via<&AcDbEllipse::startAngle, &Degrees>},
    {u"End angle", 376, 383, 50, kScalar, Via<&AcDbEllipse::endAngle, &Degrees>},
    {u"Major axis vector", 392, 383, 2, kXYZ, Get<&AcDbEllipse::majorAxis>},
    {u"Minor axis vector", 393, 383, 2, kXYZ, Get<&AcDbEllipse::minorAxis>},
    {u"Area", 379, 383, 2, kScalar, Ask<&GetCurveArea>},
};
// AcDbPoint
constexpr StdField kPointFields[] = {
    {u"Position", 394, 383, 2, kXYZ, Get<&AcDbPoint::position>},
};
// AcDbText
constexpr StdField kTextFields[] = {
    {u"Contents", 395, 384, 3, kScalar, Get<&AcDbText::textString>},
    {u"Style", 175, 384, 8, kScalar, Via<&AcDbText::textStyle, &GetTextStyleName>},
    {u"Justify", 397, 384, 22, kScalar, Ask<&T::TextJustifyName>},
    {u"Height", 167, 384, 2, kScalar, Get<&AcDbText::height>},
    {u"Rotation", 437, 384, 50, kScalar, Via<&AcDbText::rotation, &Degrees>},
    {u"Width Factor", 401, 384, 2, kScalar, Get<&AcDbText::widthFactor>},
    {u"Obliquing", 399, 384, 50, kScalar, Via<&AcDbText::oblique, &Degrees>},
    {u"Text alignment", 402, 384, 2, kXYZ, Get<&AcDbText::alignmentPoint>},
    {u"Position", 394, 383, 2, kXYZ, Get<&AcDbText::position>},
    {u"Backward", 405, 385, 4, kScalar, Get<&AcDbText::isMirroredInX>},
    {u"Upside down", 406, 385, 4, kScalar, Get<&AcDbText::isMirroredInY>},
};
// AcDbMText
constexpr StdField kMTextFields[] = {
    {u"Contents", 395, 384, 3, kScalar, Get<&AcDbMText::contents>},
    {u"Style", 175, 384, 8, kScalar, Via<&AcDbMText::textStyle, &GetTextStyleName>},
    {u"Justify", 397, 384, 22, kScalar, Coded<&AcDbMText::attachment, &M::mtextAttachmentNames>},
    {u"Text height", 396, 384, 2, kScalar, Get<&AcDbMText::textHeight>},
    {u"Rotation", 398, 384, 50, kScalar, Via<&AcDbMText::rotation, &Degrees>},
    {u"Line space factor", 411, 384, 2, kScalar, Get<&AcDbMText::lineSpacingFactor>},
    {u"Line space distance", 412, 384, 2, kScalar, Ask<&T::MTextLineSpaceDistance>},
    {u"Defined width", 413, 384, 2, kScalar, Get<&AcDbMText::width>},
    {u"Defined heihgt", 414, 384, 2, kScalar, Get<&AcDbMText::height>},
    {u"Background Mask", 415, 384, 5, kScalar, Ask<&GetMTextBackgroundColor>},
    {u"Background Offset", 416, 384, 2, kScalar, Checked<&AcDbMText::getBackgroundScaleFactor>},
    {u"Linespace style", 417, 384, 22, kScalar,
     Entry<&AcDbMText::lineSpacingStyle, &M::lineSpacingStyleNames, &T::SpacingStyleIndex>},
    {u"Direction", 418, 384, 22, kScalar,
     Entry<&AcDbMText::flowDirection, &M::flowDirectionNames, &T::FlowDirectionIndex>},
    {u"Position", 394, 383, 2, kXYZ, Get<&AcDbMText::location>},
};
// AcDbSpline
constexpr StdField kSplineFields[] = {
    {u"Method", 421, 385, 22, kScalar,
     Entry<&AcDbSpline::hasFitData, &M::splineMethodNames, &C::SplineMethodIndex>},
    {u"Number of fit points", 419, 407, 1, kScalar, Ask<&C::SplineFitPointCount>},
    {u"Number of control points", 410, 407, 1, kScalar, Ask<&C::SplineControlPointCount>},
    {u"Degree", 422, 385, 1, kScalar, Get<&AcDbSpline::degree>},
    {u"Closed", 423, 385, 4, kScalar, Get<&AcDbSpline::isClosed>},
    {u"Periodic", 424, 385, 4, kScalar, Get<&AcDbSpline::isPeriodic>},
    {u"Planar", 425, 385, 4, kScalar, Get<&AcDbSpline::isPlanar>},
    {u"Start tangent vector", 426, 385, 2, kXYZ, Ask<&C::SplineStartTangent>},
    {u"End tangent vector", 429, 385, 2, kXYZ, Ask<&C::SplineEndTangent>},
    {u"Fit tolerance", 432, 385, 2, kScalar, Ask<&C::SplineFitTolerance>},
    {u"Area", 433, 385, 2, kScalar, Ask<&GetCurveArea>},
};
// AcDbRasterImage
constexpr StdField kImageFields[] = {
    {u"Brightness", 434, 408, 1, kScalar, Get<&AcDbRasterImage::brightness>},
    {u"Contrast", 435, 408, 1, kScalar, Get<&AcDbRasterImage::contrast>},
    {u"Fade", 436, 408, 1, kScalar, Get<&AcDbRasterImage::fade>},
    {u"Position", 394, 383, 2, kXYZ, Ask<&GetImagePosition>},
    {u"Rotation", 437, 383, 2, kScalar, AskVia<&GetImageRotation, &Degrees>},
    {u"Width", 430, 383, 2, kScalar, Ask<&GetImageWidth>},
    {u"Height", 441, 383, 2, kScalar, Ask<&GetImageHeight>},
    {u"Image scale", 8535, 383, 2, kScalar, Ask<&GetImageScale>},
    {u"Name", 8516, 385, 3, kScalar, Ask<&GetImageName>},
    {u"Path", 442, 385, 3, kScalar, Ask<&GetImagePath>},
    {u"Show image", 443, 385, 4, kScalar, Ask<&O::ImageOption<AcDbRasterImage::kShow>>},
    {u"Show clipped", 444, 385, 4, kScalar, Ask<&O::ImageOption<AcDbRasterImage::kClip>>},
    {u"Background transparency", 445, 385, 4, kScalar, Ask<&O::ImageOption<AcDbRasterImage::kTransparent>>},
};
// AcDbHatch
constexpr StdField kHatchFields[] = {
    {u"Type", 446, 409, 22, kScalar, Entry<&AcDbHatch::patternType, &M::hatchTypeNames, &Within<2, 2>>},
    {u"Pattern name", 447, 409, 3, kScalar, Get<&AcDbHatch::patternName>},
    {u"Angle", 448, 409, 2, kScalar, Via<&AcDbHatch::patternAngle, &Degrees>},
    {u"Hatch scale", 449, 409, 2, kScalar, Get<&AcDbHatch::patternScale>},
    {u"Origin", 450, 409, 2, kXY, Get<&AcDbHatch::originPoint>},
    {u"Spacing", 452, 409, 2, kScalar, Get<&AcDbHatch::patternSpace>},
    {u"Double", 453, 409, 4, kScalar, Get<&AcDbHatch::patternDouble>},
    {u"Associative", 454, 409, 4, kScalar, Get<&AcDbHatch::associative>},
    {u"Elevation", 388, 383, 2, kScalar, Get<&AcDbHatch::elevation>},
    {u"Area", 379, 383, 2, kScalar, Checked<&AcDbHatch::getArea>},
};
// AcDbWipeout
constexpr StdField kWipeoutFields[] = {
    {u"Position", 394, 383, 2, kXYZ, Ask<&GetImagePosition>},
    {u"Rotation", 437, 383, 2, kScalar, AskVia<&GetImageRotation, &Degrees>},
    {u"Width", 430, 383, 2, kScalar, Ask<&GetImageWidth>},
    {u"Height", 441, 383, 2, kScalar, Ask<&GetImageHeight>},
    {u"Image scale", 8535, 383, 2, kScalar, Ask<&GetImageScale>},
};
// AcDb3dPolyline
constexpr StdField kPolyline3dFields[] = {
    {u"Length", 371, 383, 2, kScalar, Ask<&GetCurveLength>},
    {u"Fit/Smooth", 455, 383, 22, kScalar,
     Entry<&AcDb3dPolyline::polyType, &M::poly3dTypeNames, &Within<3, 0>>},
    {u"Closed", 403, 385, 4, kScalar, Get<&AcDb3dPolyline::isClosed>},
};
// AcDbMline
constexpr StdField kMlineFields[] = {
    {u"Mline style", 456, 383, 3, kScalar, Ask<&GetMlineStyleName>},
    {u"Mline scale", 457, 383, 2, kScalar, Get<&AcDbMline::scale>},
    {u"Mline justification", 458, 383, 22, kScalar,
     Entry<&AcDbMline::justification, &M::mlineJustificationNames, &Within<3, 1>>},
};
// AcDbAttribute
constexpr StdField kAttributeFields[] = {
    {u"Tag", 459, 384, 3, kScalar, Ask<&T::AttributeTag>},
    {u"Prompt", 460, 384, 3, kScalar, Ask<&T::AttributePrompt>},
    {u"Contents", 395, 384, 3, kScalar, Get<&AcDbText::textString>},
    {u"Style", 175, 384, 8, kScalar, Via<&AcDbText::textStyle, &GetTextStyleName>},
    {u"Justify", 397, 384, 22, kScalar, Ask<&T::TextJustifyName>},
    {u"Height", 167, 384, 2, kScalar, Get<&AcDbText::height>},
    {u"Rotation", 398, 384, 50, kScalar, Via<&AcDbText::rotation, &Degrees>},
    {u"Width Factor", 401, 384, 2, kScalar, Get<&AcDbText::widthFactor>},
    {u"Obliquing", 399, 384, 50, kScalar, Via<&AcDbText::oblique, &Degrees>},
    {u"Text alignment", 402, 384, 2, kXYZ, Get<&AcDbText::alignmentPoint>},
    {u"Position", 394, 383, 2, kXYZ, Get<&AcDbText::position>},
    {u"Backward", 405, 385, 4, kScalar, Get<&AcDbText::isMirroredInX>},
    {u"Upside down", 406, 385, 4, kScalar, Get<&AcDbText::isMirroredInY>},
    {u"Invisible", 461, 385, 4, kScalar, Ask<&T::AttributeInvisible>},
    {u"Constant", 462, 385, 4, kScalar, Ask<&T::AttributeConstant>},
    {u"Verify", 463, 385, 4, kScalar, Ask<&T::AttributeVerifiable>},
    {u"Preset", 464, 385, 4, kScalar, Ask<&T::AttributePreset>},
    {u"Lock position", 465, 385, 4, kScalar, Ask<&T::AttributeLockPosition>},
};
// AcDbXline
constexpr StdField kXlineFields[] = {
    {u"Basepoint", 466, 383, 2, kXYZ, Get<&AcDbXline::basePoint>},
    {u"Second point", 467, 383, 2, kXYZ, Ask<&C::XlineSecondPoint>},
    {u"Direction vector", 468, 383, 2, kXYZ, Get<&AcDbXline::unitDir>},
};
// AcDbRay
constexpr StdField kRayFields[] = {
    {u"Basepoint", 466, 383, 2, kXYZ, Get<&AcDbRay::basePoint>},
    {u"Second point", 467, 383, 2, kXYZ, Ask<&C::RaySecondPoint>},
    {u"Direction vector", 468, 383, 2, kXYZ, Get<&AcDbRay::unitDir>},
};
// AcDbRegion
constexpr StdField kRegionFields[] = {
    {u"Area", 379, 383, 2, kScalar, Checked<&AcDbRegion::getArea>},
    {u"Perimeter", 469, 383, 2, kScalar, Checked<&AcDbRegion::getPerimeter>},
};
// AcDbShape
constexpr StdField kShapeFields[] = {
    {u"Name", 8516, 385, 3, kScalar, Get<&AcDbShape::name>},
    {u"Position", 394, 383, 2, kXYZ, Get<&AcDbShape::position>},
    {u"Rotation", 437, 383, 50, kScalar, Via<&AcDbShape::rotation, &Degrees>},
    {u"Size", 439, 383, 2, kScalar, Get<&AcDbShape::size>},
};
// AcDbViewport
constexpr StdField kViewportFields[] = {
    {u"Center", 373, 383, 2, kXYZ, Get<&AcDbViewport::centerPoint>},
    {u"Height", 441, 383, 2, kScalar, Get<&AcDbViewport::height>},
    {u"Width", 430, 383, 2, kScalar, Get<&AcDbViewport::width>},
    {u"On", 470, 385, 4, kScalar, Get<&AcDbViewport::isOn>},
    {u"Display locked", 474, 385, 4, kScalar, Get<&AcDbViewport::isLocked>},
    {u"Standart Scale", 471, 385, 22, kScalar, Ask<&GetViewportScaleName>},
    {u"Custom scale", 472, 385, 2, kScalar, Get<&AcDbViewport::customScale>},
    {u"Clipped", 473, 385, 4, kScalar, Ask<&O::ViewportClipped>},
    {u"Layer property overrides", 475, 385, 4, kScalar, Get<&AcDbViewport::kvsHasLayerOverrides>},
    {u"Shade plot", 476, 385, 22, kScalar, Ask<&GetShadePlotName>},
};
// AcDbBlockReference
constexpr StdField kBlockRefFields[] = {
    {u"Position", 394, 383, 2, kXYZ, Get<&AcDbBlockReference::position>},
    {u"Image scale", 8535, 383, 2, kXYZ, Get<&AcDbBlockReference::scaleFactors>},
    {u"Normal", 380, 383, 2, kXYZ, Get<&AcDbBlockReference::normal>},
    {u"Name", 8516, 385, 3, kScalar, Ask<&GetBlockName>},
    {u"Path", 442, 385, 3, kScalar, Ask<&GetXrefPath>},
    {u"Rotation", 437, 385, 2, kScalar, Get<&AcDbBlockReference::rotation>},
    {u"Block Unit", 258, 385, 3, kScalar, Ask<&GetBlockUnitName>},
    {u"Unit factor", 260, 385, 2, kScalar, Ask<&GetBlockUnitFactor>},
};
// AcDbLeader
constexpr StdField kLeaderFields[] = {
    {u"Dim style", 255, 385, 34, kScalar, Via<&AcDbLeader::dimensionStyle, &GetDimStyleName>},
    {u"Type", 705, 385, 22, kScalar, Ask<&O::LeaderTypeName>},
    {u"Annotative", 615, 0, 4, kScalar, Ask<&IsAnnotative>},
    {u"Arrow", 614, 591, 22, kScalar, Ask<&GetLeaderArrowName>},
    {u"Arrow size", 611, 591, 2, kScalar, Get<&AcDbLeader::dimasz>},
    {u"Dim line lineweight", 601, 591, 6, kScalar, Via<&AcDbLeader::dimlwd, &CEntCvt::LineWeightFromAc>},
    {u"Dim line color", 603, 591, 5, kScalar, Via<&AcDbLeader::dimclrd, &CEntCvt::ColorFromAc>},
    {u"Text offset", 583, 561, 2, kScalar, Get<&AcDbLeader::dimgap>},
    {u"Text pos vert", 570, 561, 22, kScalar, Entry<&AcDbLeader::dimtad, &M::textPosVertNames, kAsIs>},
    {u"Dim scale overall", 557, 547, 2, kScalar, Get<&AcDbLeader::dimscale>},
};
constexpr StdDimensionField kDimensionFields[] = {
    {{u"Dim style", 255, 385, 34, kScalar, Via<&AcDbDimension::dimensionStyle, &GetDimStyleName>},
     kAllDimensionKinds},
    {{u"Associative", 637, 94, 4, kScalar, Ask<&IsDimAssociative>}, kAllDimensionKinds},
    {{u"Annotative", 615, 0, 4, kScalar, Ask<&IsAnnotative>}, kAllDimensionKinds},
    {{u"Arrow", 614, 591, 22, kScalar, Ask<&GetRadialArrowName>}, Only(kDimRadial)},
    {{u"Arrow 1", 613, 591, 22, kScalar, Ask<&GetFirstArrowName>},
     AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Arrow 2", 612, 591, 22, kScalar, Ask<&GetSecondArrowName>},
     AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Arrow size", 611, 591, 2, kScalar, Get<D::DIMASZ>}, kAllDimensionKinds},
    {{u"Center mark", 607, 591, 22, kScalar, Ask<&GetCenterMarkName>}, Only(kDimRadial | kDimDiametric)},
    {{u"Center mark size", 606, 591, 2, kScalar, Via<D::DIMCEN, &Abs>}, Only(kDimRadial | kDimDiametric)},
    {{u"Dim line 1", 605, 591, 4, kScalar, Via<D::DIMSD1, &Not>},
     AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim line 2", 604, 591, 4, kScalar, Via<D::DIMSD2, &Not>},
     AllBut(kDimRadial | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim line color", 603, 591, 5, kScalar, Via<D::DIMCLRD, &CEntCvt::ColorFromAc>}, kAllDimensionKinds},
    {{u"Dim line linetype", 602, 591, 45, kScalar, Via<D::DIMLTYPE, &GetLinetypeDisplayName>},
     kAllDimensionKinds},
    {{u"Dim line lineweight", 601, 591, 6, kScalar, Get<D::DIMLWD>}, kAllDimensionKinds},
    {{u"Dim line ext", 600, 591, 2, kScalar, Get<D::DIMDLE>}, Only(kDimRotated | kDimAligned)},
    {{u"Ext line 1 linetype", 599, 591, 45, kScalar, Via<D::DIMLTEX1, &GetLinetypeDisplayName>},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line 2 linetype", 598, 591, 45, kScalar, Via<D::DIMLTEX2, &GetLinetypeDisplayName>},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line 1", 20137, 591, 4, kScalar, Via<D::DIMSE1, &Not>},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line 2", 20136, 591, 4, kScalar, Via<D::DIMSE2, &Not>},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line fixed", 20135, 591, 4, kScalar, Get<D::DIMFXLENON>},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line fixed length", 20134, 591, 2, kScalar, Get<D::DIMFXLEN>},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Ext line", 597, 591, 4, kScalar, Via<D::DIMSE1, &Not>}, Only(kDimRadial | kDimDiametric)},
    {{u"Ext line color", 596, 591, 5, kScalar, Via<D::DIMCLRE, &CEntCvt::ColorFromAc>},
     AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Ext line lineweight", 595, 591, 6, kScalar, Get<D::DIMLWE>}, AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Ext line linetype", 594, 591, 45, kScalar, Via<D::DIMLTEX1, &GetLinetypeDisplayName>},
     Only(kDimRadial | kDimDiametric)},
    {{u"Ext line ext", 593, 591, 2, kScalar, Get<D::DIMEXE>}, AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Ext line offset", 592, 591, 2, kScalar, Get<D::DIMEXO>}, AllBut(kDimHugeRadius | kDimOrdinate)},
    {{u"Fill color", 590, 561, 5, kScalar, Ask<&GetDimFillColor>}, kAllDimensionKinds},
    {{u"Fractional type", 586, 561, 22, kScalar, Entry<D::DIMFRAC, &M::fractionTypeNames, kAsIs>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Text color", 585, 561, 5, kScalar, Via<D::DIMCLRT, &CEntCvt::ColorFromAc>}, kAllDimensionKinds},
    {{u"Text height", 584, 561, 2, kScalar, Get<D::DIMTXT>}, kAllDimensionKinds},
    {{u"Text offset", 583, 561, 2, kScalar, Get<D::DIMGAP>}, kAllDimensionKinds},
    {{u"Text outside align", 582, 561, 4, kScalar, Get<D::DIMTOH>}, kAllDimensionKinds},
    {{u"Text pos hor", 576, 561, 22, kScalar, Entry<D::DIMJUST, &M::textPosHorNames, kAsIs>},
     Only(kDimRotated | kDimAligned | kDimAngular)},
    {{u"Text pos vert", 570, 561, 22, kScalar, Entry<D::DIMTAD, &M::textPosVertNames, kAsIs>},
     kAllDimensionKinds},
    {{u"Text style", 569, 561, 22, kScalar, Ask<&GetDimTextStyleName>}, kAllDimensionKinds},
    {{u"Text inside align", 568, 561, 4, kScalar, Get<D::DIMTIH>}, kAllDimensionKinds},
    {{u"Text position", 567, 561, 2, kXY, Get<&AcDbDimension::textPosition>}, kAllDimensionKinds},
    {{u"Text rotation", 566, 561, 50, kScalar, Get<&AcDbDimension::textRotation>}, kAllDimensionKinds},
    {{u"Measurement", 562, 561, 2, kScalar, Checked<&AcDbDimension::measurement>},
     AllBut(kDimHugeRadius | kDimOrdinate), 50},
    {{u"Text override", 560, 561, 3, kScalar, Get<&AcDbDimension::dimensionText>}, kAllDimensionKinds},
    {{u"Dim line forced", 559, 547, 4, kScalar, Get<D::DIMTOFL>}, kAllDimensionKinds},
    {{u"Dim line inside", 558, 547, 4, kScalar, Get<D::DIMSOXD>},
     Only(kDimRotated | kDimAligned | kDimAngular | kDimArc)},
    {{u"Dim scale overall", 557, 547, 2, kScalar, Get<D::DIMSCALE>}, kAllDimensionKinds},
    {{u"Fit", 552, 547, 22, kScalar, Entry<D::DIMATFIT, &M::dimFitNames, kAsIs>}, kAllDimensionKinds},
    {{u"Text inside", 551, 547, 4, kScalar, Get<D::DIMTIX>}, kAllDimensionKinds},
    {{u"Text movement", 546, 547, 22, kScalar, Entry<D::DIMTMOVE, &M::textMovementNames, kAsIs>},
     kAllDimensionKinds},
    {{u"Decimal separator", 541, 533, 3, kScalar, Get<D::DIMDSEP>}, kAllDimensionKinds},
    {{u"Dim prefix", 540, 533, 3, kScalar, Via<D::DIMPOST, &D::PostPrefix>}, kAllDimensionKinds},
    {{u"Dim suffix", 539, 533, 3, kScalar, Via<D::DIMPOST, &D::PostSuffix>}, kAllDimensionKinds},
    {{u"Dim roundoff", 538, 533, 2, kScalar, Get<D::DIMRND>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim scale linear", 537, 533, 2, kScalar, Get<D::DIMLFAC>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Dim units", 536, 533, 22, kScalar, Entry<D::DIMLUNIT, &M::linearUnitFormatNames, &Plus<-1>>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Suppress leading zeros", 535, 533, 4, kScalar, Via<D::DIMZIN, &Bit<4>>}, kAllDimensionKinds},
    {{u"Suppress trailing zeros", 534, 533, 4, kScalar, Via<D::DIMZIN, &Bit<8>>}, kAllDimensionKinds},
    {{u"Angle precision", 542, 533, 22, kScalar, Ask<&GetAnglePrecisionName>}, Only(kDimAngular)},
    {{u"Angle format", 528, 533, 22, kScalar, Entry<D::DIMAUNIT, &M::angularUnitFormatNames, kAsIs>},
     Only(kDimAngular)},
    {{u"Suppress zero feet", 527, 533, 4, kScalar, Via<D::DIMZIN, &D::ZeroFeet>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Suppress zero inches", 526, 533, 4, kScalar, Via<D::DIMZIN, &D::ZeroInches>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Precision", 525, 533, 22, kScalar, Ask<&GetDimPrecisionName>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt enabled", 520, 502, 4, kScalar, Get<D::DIMALT>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt format", 519, 502, 22, kScalar, Entry<D::DIMALTU, &M::altUnitFormatNames, &Plus<-1>>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt precision", 510, 502, 22, kScalar, Entry<D::DIMALTD, &M::decimalPrecisionNames, kAsIs>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt round", 509, 502, 2, kScalar, Get<D::DIMALTRND>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt scale factor", 508, 502, 2, kScalar, Get<D::DIMALTF>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress leading zeros", 507, 502, 4, kScalar, Via<D::DIMALTZ, &Bit<4>>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress trailing zeros", 506, 502, 4, kScalar, Via<D::DIMALTZ, &Bit<8>>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress zero feet", 505, 502, 4, kScalar, Via<D::DIMALTZ, &D::ZeroFeet>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suppress zero inches", 504, 502, 4, kScalar, Via<D::DIMALTZ, &D::ZeroInches>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt prefix", 503, 502, 3, kScalar, Via<D::DIMAPOST, &D::PostPrefix>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt suffix", 501, 502, 3, kScalar, Via<D::DIMAPOST, &D::PostSuffix>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Tolerance display", 500, 317, 22, kScalar, Ask<&GetToleranceDisplayName>}, kAllDimensionKinds},
    {{u"Tolerance limit upper", 428, 317, 2, kScalar, Get<D::DIMTP>}, kAllDimensionKinds},
    {{u"Tolerance limit lower", 427, 317, 2, kScalar, Via<D::DIMTM, &D::LowerLimit>}, kAllDimensionKinds},
    {{u"Tolerance pos vert", 420, 317, 22, kScalar, Entry<D::DIMTOLJ, &M::tolerancePosVertNames, kAsIs>},
     kAllDimensionKinds},
    {{u"Tolerance alignment", 329, 317, 22, kScalar, Ask<&GetToleranceAlignmentName>}, kAllDimensionKinds},
    {{u"Tolerance precision", 328, 317, 22, kScalar, Entry<D::DIMTDEC, &M::decimalPrecisionNames, kAsIs>},
     kAllDimensionKinds},
    {{u"Tolerance suppress leading zeros", 327, 317, 4, kScalar, Via<D::DIMTZIN, &Bit<4>>},
     kAllDimensionKinds},
    {{u"Tolerance suppress trailing zeros", 325, 317, 4, kScalar, Via<D::DIMTZIN, &Bit<8>>},
     kAllDimensionKinds},
    {{u"Tolerance suppress zero feet", 324, 317, 4, kScalar, Via<D::DIMTZIN, &D::ZeroFeet>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Tolerance suppress zero inches", 320, 317, 4, kScalar, Via<D::DIMTZIN, &D::ZeroInches>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Tolerance text height", 318, 317, 2, kScalar, Get<D::DIMTFAC>}, kAllDimensionKinds},
    {{u"Alt tolerance precision", 315, 385, 22, kScalar,
     Entry<D::DIMALTTD, &M::decimalPrecisionNames, kAsIs>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress leading zeros", 303, 317, 4, kScalar, Via<D::DIMALTTZ, &Bit<4>>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress trailing zeros", 292, 317, 4, kScalar, Via<D::DIMALTTZ, &Bit<8>>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress zero feet", 638, 317, 4, kScalar, Via<D::DIMALTTZ, &D::ZeroFeet>},
     AllBut(kDimAngular | kDimHugeRadius | kDimOrdinate)},
    {{u"Alt tolerance suppress zero inches", 316, 317, 4, kScalar, Via<D::DIMALTTZ, &D::ZeroInches>},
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
  StdValueRule rule = &StdLeaveValue;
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
  row.rule(entity, row.component, value);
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
