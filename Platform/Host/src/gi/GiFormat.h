// The canonical text of the recorder's values: numbers "%.6g", points and vectors "x,y,z", ids by
// their journal name, matrices by rows.
#pragma once

#include <Host/AcGi.h>
#include <Host/AcGiTextStyle.h>
#include <Host/Testing/GiRecorder.h>

#include <string>

namespace kvs::standin::host::gi {

std::string Num(double value);
std::string Xyz(double x, double y, double z);
inline std::string Point(const AcGePoint3d& p) { return Xyz(p.x, p.y, p.z); }
inline std::string Vector(const AcGeVector3d& v) { return Xyz(v.x, v.y, v.z); }
std::string Id(const AcDbObjectId& id);
// byLayer, byBlock, aci:<i>, rgb:<r>,<g>,<b>, foreground, none, layerOff.
std::string Colour(const AcCmEntityColor& colour);
// "identity", or the rows joined by ";" (the last only when it is not 0,0,0,1).
std::string Matrix(const AcGeMatrix3d& matrix);
// byLayer, byBlock, alpha:<a>, invalid.
std::string Transparency(const AcCmTransparency& transparency);
// The traits of a primitive's line; thickness and transparency only when set.
std::string Traits(const kvs::testing::host::GiTraits& traits);
// " edgeData=... faceData=... vertexData=... normals=0|1" of a shell or mesh record.
std::string DataText(const kvs::testing::host::GiRecord& record);
// style="<name>" size=<s> xScale=<w> oblique=<o> file="<f>" bigFont="<b>" typeface="<t>" bold=0|1
// italic=0|1 flags=<backward 1 | upside down 2 | vertical 4>.
std::string StyleText(const AcGiTextStyle& style);
// The text quoted, as UTF-8.
std::string Quoted(const ACHAR* text, int length = -1);

}  // namespace kvs::standin::host::gi
