// DXF groups of the single-line and the multiline text. The text style is written by its record's
// name (7), left out without a style; a name the drawing does not hold reads back as no style. A read
// starts from a new entity's values, so a group left out keeps its default; a value the setter would
// refuse makes the groups unreadable.
#include <Host/AcDbText.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"

#include <cmath>

namespace dxf = kvs::standin::host::dxf;
using kvs::standin::host::Finite;
using kvs::standin::host::PositiveLength;
using kvs::standin::host::UsableDirection;

KVS_HOST_DXF_FORM(AcDbText)
KVS_HOST_DXF_FORM(AcDbMText)

namespace {

// The longest piece of a multiline text's contents in one group.
constexpr std::size_t kChunkUnits = 250;

bool NonNegative(double value) { return Finite(value) && value >= 0.0; }

}  // namespace

// ---- Single-line text ----

// 39 thickness, 10 the position and 11 the alignment point (object coordinates of the normal), 40
// height, 1 the text, 50 rotation and 51 oblique angle in degrees, 41 width factor, 7 the style, 71 the
// mirror flags (2 in X, 4 in Y; left out when neither), 72 the horizontal mode, 210 the normal, then a
// second "AcDbText" marker with 73 the vertical mode, as the format places it.
Acad::ErrorStatus AcDbText::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbText");
    filer->writeDouble(AcDb::kDxfThickness, m_data.thickness);
    filer->writePoint3d(10, dxf::WorldToOcs(m_data.position, m_data.normal));
    filer->writeDouble(40, m_data.height);
    filer->writeString(AcDb::kDxfText, m_data.text);
    filer->writeDouble(50, dxf::Degrees(m_data.rotation));
    filer->writeDouble(41, m_data.widthFactor);
    filer->writeDouble(51, dxf::Degrees(m_data.oblique));
    if (const std::u16string style = dxf::RecordName(m_data.style); !style.empty())
      filer->writeString(AcDb::kDxfTextStyleName, style);
    if (const int flags = (m_data.mirroredX ? 2 : 0) | (m_data.mirroredY ? 4 : 0))
      filer->writeInt16(71, static_cast<Adesk::Int16>(flags));
    filer->writeInt16(72, static_cast<Adesk::Int16>(m_data.horizontal));
    filer->writePoint3d(11, dxf::WorldToOcs(m_data.alignment, m_data.normal));
    filer->writeVector3d(AcDb::kDxfNormalX, m_data.normal);
    filer->writeString(AcDb::kDxfSubclass, u"AcDbText");
    filer->writeInt16(73, static_cast<Adesk::Int16>(m_data.vertical));
  });
}

Acad::ErrorStatus AcDbText::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups, second;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbText", groups); status != Acad::eOk)
      return status;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbText", second); status != Acad::eOk)
      return status;
    groups.insert(groups.end(), second.begin(), second.end());
    Data data;
    AcGePoint3d position, alignment;
    Adesk::Int64 horizontal = 0, vertical = 0;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 39: data.thickness = g.real; break;
        case 10: position = g.point; break;
        case 11: alignment = g.point; break;
        case 40: data.height = g.real; break;
        case 1: data.text = g.text; break;
        case 50: data.rotation = dxf::Radians(g.real); break;
        case 41: data.widthFactor = g.real; break;
        case 51: data.oblique = dxf::Radians(g.real); break;
        case 7: data.style = dxf::RecordByName(*filer, *this, &AcDbDatabase::textStyleTableId, g.text); break;
        case 71:
          data.mirroredX = (g.integer & 2) != 0;
          data.mirroredY = (g.integer & 4) != 0;
          break;
        case 72: horizontal = g.integer; break;
        case 73: vertical = g.integer; break;
        case 210: data.normal = g.point.asVector(); break;
      }
    }
    if (!Finite(position) || !Finite(alignment) || horizontal < AcDb::kTextLeft || horizontal > AcDb::kTextFit ||
        vertical < AcDb::kTextBase || vertical > AcDb::kTextTop || !Finite(data.rotation) ||
        !PositiveLength(data.height) || !PositiveLength(data.widthFactor) || !Finite(data.oblique) ||
        !Finite(data.thickness) || !UsableDirection(data.normal))
      return dxf::Unreadable(*filer);
    data.normal = kvs::standin::host::UnitAsFiled(data.normal);
    data.position = dxf::OcsToWorld(position, data.normal);
    data.alignment = dxf::OcsToWorld(alignment, data.normal);
    data.horizontal = static_cast<AcDb::TextHorzMode>(horizontal);
    data.vertical = static_cast<AcDb::TextVertMode>(vertical);
    m_data = std::move(data);
    return Acad::eOk;
  });
}

// ---- Multiline text ----

// 10 the location (world), 40 height, 41 width, 71 attachment, 72 flow direction, the contents in
// pieces of 250 units (3 for each but the last, 1 for the last; a pair of surrogates stays in one
// piece), 7 the style, 210 the normal, 11 the direction (world), 73 the line spacing style (1, at
// least) and 44 the line spacing factor; with a background fill, 90 its flags (kFillOn, kFillWindowColour),
// 63 the fill colour's index or 421 its true colour, and 45 the fill box's scale.
constexpr Adesk::Int32 kFillOn = 1, kFillWindowColour = 2;

Acad::ErrorStatus AcDbMText::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbMText");
    filer->writePoint3d(10, m_data.location);
    filer->writeDouble(40, m_data.height);
    filer->writeDouble(41, m_data.width);
    filer->writeInt16(71, static_cast<Adesk::Int16>(m_data.attachment));
    filer->writeInt16(72, static_cast<Adesk::Int16>(m_data.flow));
    const std::u16string& text = m_data.contents;
    std::size_t start = 0;
    while (text.size() - start > kChunkUnits) {
      std::size_t size = kChunkUnits;
      if (text[start + size - 1] >= 0xD800 && text[start + size - 1] <= 0xDBFF) --size;
      filer->writeString(AcDb::kDxfXTextString0, text.substr(start, size));
      start += size;
    }
    filer->writeString(AcDb::kDxfText, text.substr(start));
    if (const std::u16string style = dxf::RecordName(m_data.style); !style.empty())
      filer->writeString(AcDb::kDxfTextStyleName, style);
    filer->writeVector3d(AcDb::kDxfNormalX, m_data.normal);
    filer->writePoint3d(11, AcGePoint3d::kOrigin + m_data.direction);
    filer->writeInt16(73, 1);
    filer->writeDouble(44, m_data.lineSpacing);
    if (!m_data.fillOn && !m_data.useBackgroundColor) return;
    filer->writeInt32(90, (m_data.fillOn ? kFillOn : 0) | (m_data.useBackgroundColor ? kFillWindowColour : 0));
    const AcCmColor& fill = m_data.fillColor;
    if (fill.isByColor())
      filer->writeInt32(421, (fill.red() << 16) | (fill.green() << 8) | fill.blue());
    else
      filer->writeInt16(63, fill.colorIndex());
    filer->writeDouble(45, m_data.fillScale);
  });
}

Acad::ErrorStatus AcDbMText::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbMText", groups); status != Acad::eOk)
      return status;
    Data data;
    Adesk::Int64 attachment = kTopLeft, flow = kLtoR;
    std::u16string pieces, last;
    bool fillOk = true;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 10: data.location = g.point; break;
        case 40: data.height = g.real; break;
        case 41: data.width = g.real; break;
        case 71: attachment = g.integer; break;
        case 72: flow = g.integer; break;
        case 3: pieces += g.text; break;
        case 1: last = g.text; break;
        case 7: data.style = dxf::RecordByName(*filer, *this, &AcDbDatabase::textStyleTableId, g.text); break;
        case 210: data.normal = g.point.asVector(); break;
        case 11: data.direction = g.point.asVector(); break;
        case 44: data.lineSpacing = g.real; break;
        case 90:
          data.fillOn = (g.integer & kFillOn) != 0;
          data.useBackgroundColor = (g.integer & kFillWindowColour) != 0;
          break;
        case 63:
          fillOk = fillOk && g.integer >= 0 && g.integer <= 256 &&
                   data.fillColor.setColorIndex(static_cast<Adesk::Int16>(g.integer)) == Acad::eOk;
          break;
        case 421:
          fillOk = fillOk && data.fillColor.setRGB(static_cast<Adesk::UInt8>((g.integer >> 16) & 0xFF),
                                                   static_cast<Adesk::UInt8>((g.integer >> 8) & 0xFF),
                                                   static_cast<Adesk::UInt8>(g.integer & 0xFF)) == Acad::eOk;
          break;
        case 45: data.fillScale = g.real; break;
      }
    }
    if (!fillOk || !(data.fillScale >= 1.0 && data.fillScale <= 5.0)) return dxf::Unreadable(*filer);
    const bool inPlane = UsableDirection(data.normal) && UsableDirection(data.direction) &&
                         std::fabs(data.direction.normal().dotProduct(data.normal.normal())) <= 1e-6;
    if (!Finite(data.location) || !inPlane || !NonNegative(data.height) || !NonNegative(data.width) ||
        !PositiveLength(data.lineSpacing) || attachment < kTopLeft || attachment > kBottomRight || flow < kLtoR ||
        flow > kByStyle)
      return dxf::Unreadable(*filer);
    data.normal = kvs::standin::host::UnitAsFiled(data.normal);
    data.direction = kvs::standin::host::UnitAsFiled(data.direction);
    data.attachment = static_cast<AttachmentPoint>(attachment);
    data.flow = static_cast<FlowDirection>(flow);
    data.contents = pieces + last;
    m_data = std::move(data);
    return Acad::eOk;
  });
}
