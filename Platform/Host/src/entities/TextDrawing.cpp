// How the texts draw themselves: text primitives in the drawing text style of their text style record,
// with the traits as the host set them from the entity. No font is read (Host/AcGiTextStyle.h).
#include <Host/AcDbText.h>
#include <Host/AcGi.h>
#include <Host/AcGiTextStyle.h>

#include <cmath>

#include "entities/EntitySupport.h"

using namespace kvs::standin::host;

namespace {

// The drawing style of the record, or an empty one for a null id or a record that does not open.
AcGiTextStyle StyleOf(const AcDbObjectId& record) {
  AcGiTextStyle style;
  if (!record.isNull()) fromAcDbTextStyle(style, record);
  return style;
}

struct FragmentDraw {
  AcGiGeometry& geometry;
  AcGiTextStyle style;
};

// One fragment: its characters, format codes already taken out, at its own height and width factor.
int DrawFragment(AcDbMTextFragment* fragment, void* context) {
  auto& draw = *static_cast<FragmentDraw*>(context);
  draw.style.setTextSize(fragment->capsHeight);
  draw.style.setXScale(fragment->widthFactor);
  draw.style.setObliquingAngle(fragment->obliqueAngle);
  draw.geometry.text(fragment->location, fragment->normal, fragment->direction, fragment->text, -1,
                     Adesk::kTrue, draw.style);
  return 1;
}

}  // namespace

// The text at its position (the start of its baseline in every alignment), along its rotation in the
// plane of its normal; the style's size, width factor and obliquing are the text's own.
Adesk::Boolean AcDbText::subWorldDraw(AcGiWorldDraw* draw) {
  AcGiTextStyle style = StyleOf(m_data.style);
  style.setTextSize(m_data.height);
  style.setXScale(m_data.widthFactor);
  style.setObliquingAngle(m_data.oblique);
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  const AcGeVector3d direction = xAxis * std::cos(m_data.rotation) + yAxis * std::sin(m_data.rotation);
  draw->geometry().text(m_data.position, m_data.normal, direction, m_data.text.c_str(), -1, Adesk::kFalse,
                        style);
  return Adesk::kTrue;
}

// One text primitive per line, as explodeFragments lays the lines out.
Adesk::Boolean AcDbMText::kvsHostWorldDraw(AcGiWorldDraw* draw) {
  FragmentDraw fragments{draw->geometry(), StyleOf(m_data.style)};
  explodeFragments(&DrawFragment, &fragments);
  return Adesk::kTrue;
}
