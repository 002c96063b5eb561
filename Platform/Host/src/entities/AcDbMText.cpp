// The multiline text: its data, filing and the explosion of its lines into fragments.
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcGs.h>
#include <Windows/TextMetric.h>
#include <Windows/Testing/Faults.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbMText, AcDbEntity, u"MTEXT")

namespace {

// A direction lies in the plane when its cosine with the normal is within this.
constexpr double kInPlane = 1e-6;

bool InPlane(const AcGeVector3d& direction, const AcGeVector3d& normal) {
  return std::fabs(direction.normal().dotProduct(normal.normal())) <= kInPlane;
}

bool ValidAttachment(int value) { return value >= AcDbMText::kTopLeft && value <= AcDbMText::kBottomRight; }
bool ValidFlow(int value) { return value >= AcDbMText::kLtoR && value <= AcDbMText::kByStyle; }
bool NonNegative(double value) { return Finite(value) && value >= 0.0; }

// The direction at an angle from the x axis of the normal's plane.
AcGeVector3d DirectionAt(const AcGeVector3d& normal, double rotation) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  return (xAxis * std::cos(rotation) + yAxis * std::sin(rotation)).normal();
}

}  // namespace

ACHAR* AcDbMText::contents() const { return acutNewString(m_data.contents.c_str()); }

Acad::ErrorStatus AcDbMText::setContents(const ACHAR* text) {
  if (!text) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.contents, std::u16string(text));
}

Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& point) {
  return SetIfValid(*this, Finite(point), m_data.location, point);
}

Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  const double angle = rotation();
  assertWriteEnabled();
  m_data.normal = normal.normal();
  m_data.direction = DirectionAt(m_data.normal, angle);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& direction) {
  if (!UsableDirection(direction) || !InPlane(direction, m_data.normal)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.direction, direction.normal());
}

double AcDbMText::rotation() const {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  return std::atan2(m_data.direction.dotProduct(yAxis), m_data.direction.dotProduct(xAxis));
}

Acad::ErrorStatus AcDbMText::setRotation(double rotation) {
  if (!Finite(rotation)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.direction, DirectionAt(m_data.normal, rotation));
}

Acad::ErrorStatus AcDbMText::setTextHeight(double height) {
  return SetIfValid(*this, NonNegative(height), m_data.height, height);
}

Acad::ErrorStatus AcDbMText::setWidth(double width) { return SetIfValid(*this, NonNegative(width), m_data.width, width); }

namespace {

bool ValidFillScale(double scale) { return scale >= 1.0 && scale <= 5.0; }

}  // namespace

Acad::ErrorStatus AcDbMText::setBackgroundFill(bool enable) {
  return SetIfValid(*this, true, m_data.fillOn, enable);
}

Acad::ErrorStatus AcDbMText::setUseBackgroundColor(bool enable) {
  return SetIfValid(*this, true, m_data.useBackgroundColor, enable);
}

Acad::ErrorStatus AcDbMText::getBackgroundFillColor(AcCmColor& color) const {
  color = m_data.fillColor;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setBackgroundFillColor(const AcCmColor& color) {
  return SetIfValid(*this, true, m_data.fillColor, color);
}

Acad::ErrorStatus AcDbMText::getBackgroundScaleFactor(double& scale) const {
  scale = m_data.fillScale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setBackgroundScaleFactor(double scale) {
  return SetIfValid(*this, ValidFillScale(scale), m_data.fillScale, scale);
}

AcCmColor AcDbMText::kvsEffectiveFillColor() const {
  if (!m_data.useBackgroundColor) return m_data.fillColor;
  AcColorSettings colours;
  AcCmColor background;
  if (!acedGetCurrentColors(&colours)) colours.dwGfxModelBkColor = 0;
  const DWORD word = colours.dwGfxModelBkColor;  // 0x00BBGGRR
  background.setRGB(static_cast<Adesk::UInt8>(word & 0xFF), static_cast<Adesk::UInt8>((word >> 8) & 0xFF),
                    static_cast<Adesk::UInt8>((word >> 16) & 0xFF));
  return background;
}

Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint attachment) {
  return SetIfValid(*this, ValidAttachment(attachment), m_data.attachment, attachment);
}

Acad::ErrorStatus AcDbMText::setHeight(double height) {
  return SetIfValid(*this, NonNegative(height), m_data.frameHeight, height);
}

Acad::ErrorStatus AcDbMText::setAttachmentMovingLocation(AttachmentPoint attachment) {
  if (!ValidAttachment(attachment)) return Acad::eInvalidInput;
  AcGePoint3dArray corners;
  getBoundingPoints(corners);
  assertWriteEnabled();
  m_data.attachment = attachment;
  if (corners.length() != 4) return Acad::eOk;
  // Corners: top left, top right, bottom left, bottom right; the attachment's column and row.
  const int column = (attachment - 1) % 3;
  const int row = (attachment - 1) / 3;
  m_data.location = corners[0] + (corners[1] - corners[0]) * (column / 2.0) + (corners[2] - corners[0]) * (row / 2.0);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double factor) {
  return SetIfValid(*this, PositiveLength(factor), m_data.lineSpacing, factor);
}

Acad::ErrorStatus AcDbMText::setFlowDirection(FlowDirection flow) {
  return SetIfValid(*this, ValidFlow(flow), m_data.flow, flow);
}

Acad::ErrorStatus AcDbMText::setLineSpacingStyle(LineSpacingStyle style) {
  return SetIfValid(*this, style == kAtLeast || style == kExactly, m_data.spacingStyle, style);
}

Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style) {
  return SetIfValid(*this, NullOrRecordOf(*this, style, AcDbTextStyleTableRecord::desc()), m_data.style, style);
}

namespace {

// The lines of a multiline text as explodeFragments and getBoundingPoints place them.
struct LineBlock {
  kvs::standin::TextExtents measured;
  double height = 0.0, widthFactor = 1.0;
  double width = 0.0, depth = 0.0;  // the block's size along the direction and across it
  AcGePoint3d topLeft;
  AcGeVector3d along, up;
};

// The text height used (the text's, else the style's size when above 0, else its prior size) and the
// style's width factor; the block of lines (widest line by first line's top to last line's bottom) sits
// on the location by the attachment's column (left, centre, right) and row (top, middle, bottom).
LineBlock LayOutLines(const std::u16string& contents, double ownHeight, double lineSpacing, int attachment,
                             const AcGePoint3d& location, const AcGeVector3d& direction, const AcGeVector3d& normal,
                             const AcDbTextStyleTableRecord* style) {
  LineBlock block;
  block.height = ownHeight;
  if (style && !(block.height > 0.0)) block.height = style->textSize() > 0.0 ? style->textSize() : style->priorSize();
  block.widthFactor = style ? style->xScale() : 1.0;
  block.measured = kvs::standin::MeasureText(contents, block.height, block.widthFactor, lineSpacing,
                                             kvs::standin::TextCodes::Format);
  block.along = direction;
  block.up = normal.crossProduct(direction).normal();
  if (!block.measured.fragments.empty()) {
    block.width = block.measured.width;
    block.depth = block.measured.fragments.back().offset + block.height;
  }
  const int column = (attachment - 1) % 3;
  const int row = (attachment - 1) / 3;
  block.topLeft = location - block.along * (block.width * column / 2.0) + block.up * (block.depth * row / 2.0);
  return block;
}

}  // namespace

void AcDbMText::explodeFragments(AcDbMTextEnum callback, void* context) const {
  if (!callback) return;
  // What the style gives: the fall-back height, the width factor, the slant and the font names.
  const auto* style = AcDbTextStyleTableRecord::cast(Resident(m_data.style));
  const ACHAR *font = u"", *bigfont = u"", *typeface = u"";
  bool bold = false, italic = false;
  if (style) {
    int charset = 0, pitchAndFamily = 0;
    style->fileName(font);
    style->bigFontFileName(bigfont);
    style->font(typeface, bold, italic, charset, pitchAndFamily);
  }
  const LineBlock block = LayOutLines(m_data.contents, m_data.height, m_data.lineSpacing, m_data.attachment,
                                      m_data.location, m_data.direction, m_data.normal, style);
  const int column = (m_data.attachment - 1) % 3;
  const double height = block.height;
  const AcGeVector3d& along = block.along;
  const AcGeVector3d& up = block.up;

  // Each line sits left, centred or right in the block as the attachment's column says.
  for (const kvs::standin::TextFragment& line : block.measured.fragments) {
    if (line.text.empty()) continue;
    AcDbMTextFragment fragment;
    const double x = (block.width - line.width) * column / 2.0;
    const double baseline = -line.offset - height;
    fragment.location = block.topLeft + along * x + up * baseline;
    fragment.normal = m_data.normal;
    fragment.direction = along;
    fragment.text = line.text.c_str();
    fragment.font = font;
    fragment.bigfont = bigfont;
    fragment.extents = AcGePoint2d(line.width, height);
    fragment.capsHeight = height;
    fragment.widthFactor = block.widthFactor;
    fragment.obliqueAngle = style ? style->obliquingAngle() : 0.0;
    fragment.underPoints[0] = fragment.location;
    fragment.underPoints[1] = fragment.location + along * line.width;
    fragment.overPoints[0] = fragment.underPoints[0] + up * height;
    fragment.overPoints[1] = fragment.underPoints[1] + up * height;
    fragment.fontname = typeface;
    fragment.bold = bold;
    fragment.italic = italic;
    if (callback(&fragment, context) == 0) return;
  }
}

void AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const {
  points.setLogicalLength(0);
  if (kvs::testing::faults().check("host.mtext.boundingPoints")) return;
  const auto* style = AcDbTextStyleTableRecord::cast(Resident(m_data.style));
  const LineBlock block = LayOutLines(m_data.contents, m_data.height, m_data.lineSpacing, m_data.attachment,
                                      m_data.location, m_data.direction, m_data.normal, style);
  const AcGeVector3d across = block.along * block.width;
  const AcGeVector3d down = block.up * -block.depth;
  points.append(block.topLeft);
  points.append(block.topLeft + across);
  points.append(block.topLeft + down);
  points.append(block.topLeft + across + down);
}

Acad::ErrorStatus AcDbMText::kvsHostGeomExtents(AcDbExtents& extents) const {
  AcGePoint3dArray corners;
  getBoundingPoints(corners);
  // Without a line (or when the corners are refused) there is nothing to measure.
  if (corners.isEmpty() || corners[0] == corners[3]) return Acad::eInvalidExtents;
  AcDbExtents box;
  for (int i = 0; i < corners.length(); ++i) box.addPoint(corners[i]);
  extents = box;
  return Acad::eOk;
}

// Filed by the entity's dwgOutFields after the common properties (the data hook).
Acad::ErrorStatus AcDbMText::kvsHostDwgOutFields(AcDbDwgFiler* filer) const {
  filer->writePoint3d(m_data.location);
  filer->writeVector3d(m_data.normal);
  filer->writeVector3d(m_data.direction);
  for (double value : {m_data.height, m_data.width, m_data.lineSpacing}) filer->writeDouble(value);
  filer->writeInt16(static_cast<Adesk::Int16>(m_data.attachment));
  filer->writeInt16(static_cast<Adesk::Int16>(m_data.flow));
  filer->writeSoftPointerId(m_data.style);
  filer->writeString(m_data.contents.c_str());
  filer->writeBool(m_data.fillOn);
  filer->writeBool(m_data.useBackgroundColor);
  filer->writeUInt32(m_data.fillColor.color());
  filer->writeDouble(m_data.fillScale);
  return filer->filerStatus();
}

// Read inside the entity's dwgInFields, which puts the whole object back when this fails.
Acad::ErrorStatus AcDbMText::kvsHostDwgInFields(AcDbDwgFiler* filer) {
  Data data;
  Adesk::Int16 attachment = 0, flow = 0;
  filer->readPoint3d(&data.location);
  filer->readVector3d(&data.normal);
  filer->readVector3d(&data.direction);
  for (double* value : {&data.height, &data.width, &data.lineSpacing}) filer->readDouble(value);
  filer->readInt16(&attachment);
  filer->readInt16(&flow);
  filer->readSoftPointerId(&data.style);
  filer->readString(data.contents);
  Adesk::UInt32 fillColor = 0;
  filer->readBool(&data.fillOn);
  filer->readBool(&data.useBackgroundColor);
  filer->readUInt32(&fillColor);
  filer->readDouble(&data.fillScale);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (data.fillColor.setColor(fillColor) != Acad::eOk || !ValidFillScale(data.fillScale)) return Unreadable(*filer);
  if (!Finite(data.location) || !UsableDirection(data.normal) || !UsableDirection(data.direction) ||
      !InPlane(data.direction, data.normal) || !NonNegative(data.height) || !NonNegative(data.width) ||
      !PositiveLength(data.lineSpacing) || !ValidAttachment(attachment) || !ValidFlow(flow))
    return Unreadable(*filer);
  data.normal = UnitAsFiled(data.normal);
  data.direction = UnitAsFiled(data.direction);
  data.attachment = static_cast<AttachmentPoint>(attachment);
  data.flow = static_cast<FlowDirection>(flow);
  m_data = std::move(data);
  return Acad::eOk;
}

std::function<void()> AcDbMText::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbMText*& mtext, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(mtext, id, mode, openErased);
}
