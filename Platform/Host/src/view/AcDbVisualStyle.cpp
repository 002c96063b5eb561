// Visual style objects: a type and the face and edge traits, with their filing.
#include <Host/AcDbVisualStyle.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

// Holds a visual style as one record with a type, a face style and an edge style, and files four
// numbers from it. The setters test the new value with the range helpers below and pass the
// verdict to SetIfValid along with the member to change. Filing in reads the numbers in the order
// in which filing out wrote them, after the parent's data, and applies the same range helpers
// before it touches the record.
KVS_HOST_DEFINE_CLASS(AcDbVisualStyle, AcDbObject, u"VISUALSTYLE")

namespace {

bool ValidType(long type) { return (type >= 0 && type <= 10) || type == 26 || type == 27; }
bool ValidLighting(long model) { return model >= 0 && model <= 3; }
bool ValidEdgeModel(long model) { return model >= 0 && model <= 2; }
// Takes any mix of the low four bits: 0x05 leaves nothing under the mask and passes, 0x10 leaves
// 0x10 and fails.
bool ValidEdgeStyles(unsigned long styles) { return (styles & ~0x0FUL) == 0; }

}  // namespace

Acad::ErrorStatus AcDbVisualStyle::setType(AcGiVisualStyle::Type type) {
  return SetIfValid(*this, ValidType(type), m_data.type, type);
}

Acad::ErrorStatus AcDbVisualStyle::setFaceStyle(const AcGiFaceStyle& face) {
  return SetIfValid(*this, ValidLighting(face.lightingModel()), m_data.face, face);
}

Acad::ErrorStatus AcDbVisualStyle::setEdgeStyle(const AcGiEdgeStyle& edge) {
  return SetIfValid(*this, ValidEdgeModel(edge.edgeModel()) && ValidEdgeStyles(edge.edgeStyles()), m_data.edge,
                    edge);
}

Acad::ErrorStatus AcDbVisualStyle::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbObject::dwgOutFields(filer); }, [&] {
    // Order and width must match dwgInFields, three signed values and then one unsigned; a change
    // on one side alone shifts what the other reads.
    filer->writeInt32(static_cast<Adesk::Int32>(m_data.type));
    filer->writeInt32(static_cast<Adesk::Int32>(m_data.face.lightingModel()));
    filer->writeInt32(static_cast<Adesk::Int32>(m_data.edge.edgeModel()));
    filer->writeUInt32(static_cast<Adesk::UInt32>(m_data.edge.edgeStyles()));
  });
}

Acad::ErrorStatus AcDbVisualStyle::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbObject::dwgInFields(filer); }, [&] {
    Adesk::Int32 type = 0, lighting = 0, edgeModel = 0;
    Adesk::UInt32 edgeStyles = 0;
    filer->readInt32(&type);
    filer->readInt32(&lighting);
    filer->readInt32(&edgeModel);
    filer->readUInt32(&edgeStyles);
    // Tested before the ranges, because the locals start at 0 and four zeros would pass as a valid
    // style.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    // All four are checked before the first assignment, so a bad number leaves the record as it
    // was.
    if (!ValidType(type) || !ValidLighting(lighting) || !ValidEdgeModel(edgeModel) || !ValidEdgeStyles(edgeStyles))
      return Unreadable(*filer);
    m_data.type = static_cast<AcGiVisualStyle::Type>(type);
    m_data.face.setLightingModel(static_cast<AcGiFaceStyle::LightingModel>(lighting));
    m_data.edge.setEdgeModel(static_cast<AcGiEdgeStyle::EdgeModel>(edgeModel));
    m_data.edge.setEdgeStyles(edgeStyles);
    return Acad::eOk;
  });
}

std::function<void()> AcDbVisualStyle::kvsSnapshot() {
  // Copies the data now and puts it back when the function is called; it holds a plain this, so
  // the object must still exist then.
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbVisualStyle*& style, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(style, id, mode, openErased);
}
