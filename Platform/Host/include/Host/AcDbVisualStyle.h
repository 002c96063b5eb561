// Visual styles: how a graphics view shades faces and draws edges. A view names its style by the id of
// an AcDbVisualStyle object (AcGsView::visualStyle).
#pragma once

#include <Host/AcDb.h>

// How faces are lit.
class KVS_HOST_API AcGiFaceStyle {
 public:
  enum LightingModel : int { kInvisible = 0, kConstant = 1, kPhong = 2, kGooch = 3 };
  LightingModel lightingModel() const { return m_lighting; }
  void setLightingModel(LightingModel model) { m_lighting = model; }
  bool operator==(const AcGiFaceStyle&) const = default;

 private:
  LightingModel m_lighting = kPhong;
};

// Which edges are drawn (the model) and how (the style bits).
class KVS_HOST_API AcGiEdgeStyle {
 public:
  enum EdgeModel : int { kNoEdges = 0, kIsolines = 1, kFacetEdges = 2 };
  enum EdgeStyle : unsigned long {
    kNoEdgeStyle = 0x00,
    kVisible = 0x01,
    kSilhouette = 0x02,
    kObscured = 0x04,
    kIntersection = 0x08,
  };
  EdgeModel edgeModel() const { return m_model; }
  void setEdgeModel(EdgeModel model) { m_model = model; }
  unsigned long edgeStyles() const { return m_styles; }
  void setEdgeStyles(unsigned long styles) { m_styles = styles; }
  bool operator==(const AcGiEdgeStyle&) const = default;

 private:
  EdgeModel m_model = kIsolines;
  unsigned long m_styles = kVisible;
};

// The kinds of visual style.
class KVS_HOST_API AcGiVisualStyle {
 public:
  enum Type : int {
    kFlat = 0,
    kFlatWithEdges = 1,
    kGouraud = 2,
    kGouraudWithEdges = 3,
    k2DWireframe = 4,
    k3DWireframe = 5,
    kHidden = 6,
    kBasic = 7,
    kRealistic = 8,
    kConceptual = 9,
    kCustom = 10,
    kShadedWithVisibleEdges = 26,
    kShaded = 27,
  };
};

// A visual style object (DXF "VISUALSTYLE"): its type and its face and edge traits. The enumerations
// have a fixed underlying type, so any integer a caller or a damaged record gives can be checked. A new style is of
// type kCustom, lighting kPhong, edge model kIsolines, edge styles kVisible. Setters need a write open
// once the style is in a database. A type from 0 to 10, 26 or 27, a lighting model from 0 to 3, an
// edge model from 0 to 2 and edge styles within 0x0F are accepted; other values answer eInvalidInput and
// change nothing. "Cannot be read" is an open that fails (kvs::testing::host::failOpen).
class KVS_HOST_API AcDbVisualStyle : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbVisualStyle)
  AcGiVisualStyle::Type type() const { return m_data.type; }
  [[nodiscard]] Acad::ErrorStatus setType(AcGiVisualStyle::Type type);
  const AcGiFaceStyle& faceStyle() const { return m_data.face; }
  [[nodiscard]] Acad::ErrorStatus setFaceStyle(const AcGiFaceStyle& face);
  const AcGiEdgeStyle& edgeStyle() const { return m_data.edge; }
  [[nodiscard]] Acad::ErrorStatus setEdgeStyle(const AcGiEdgeStyle& edge);

  // After the object's fields: type, lighting model, edge model, edge styles; a value the setters
  // refuse makes the record unreadable.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsSnapshot() override;

 private:
  struct Data {
    AcGiVisualStyle::Type type = AcGiVisualStyle::kCustom;
    AcGiFaceStyle face;
    AcGiEdgeStyle edge;
  } m_data;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a visual style.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbVisualStyle*& style, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
