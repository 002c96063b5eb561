// The traits of a body's capture: each setter keeps its value for its getter; the selection marker picks
// the image a primitive lands in.
#pragma once

#include <Host/AcCm.h>
#include <Host/AcGi.h>

class KvsGiSubEntityTraits : public AcGiSubEntityTraits {
 public:
  ACRX_DECLARE_MEMBERS(KvsGiSubEntityTraits)
  // Marker 0; true colour blue (0, 0, 255) by colour, and the colour index it gives; null layer and
  // linetype; lineweight by default; fill always; linetype scale and thickness 1.
  KvsGiSubEntityTraits();

  void setColor(Adesk::UInt16 color) override { m_color = color; }
  void setTrueColor(const AcCmEntityColor& color) override { m_trueColor = color; }
  void setLayer(AcDbObjectId layerId) override { m_layerId = layerId; }
  void setLineType(AcDbObjectId linetypeId) override { m_linetypeId = linetypeId; }
  void setSelectionMarker(Adesk::LongPtr marker) override { m_marker = marker; }
  void setFillType(AcGiFillType fillType) override { m_fillType = fillType; }
  void setLineWeight(AcDb::LineWeight lineWeight) override { m_lineWeight = lineWeight; }
  void setLineTypeScale(double scale = 1.0) override { m_linetypeScale = scale; }
  void setThickness(double thickness) override { m_thickness = thickness; }

  Adesk::UInt16 color() const override { return m_color; }
  AcCmEntityColor trueColor() const override { return m_trueColor; }
  AcDbObjectId layerId() const override { return m_layerId; }
  AcDbObjectId lineTypeId() const override { return m_linetypeId; }
  AcGiFillType fillType() const override { return m_fillType; }
  AcDb::LineWeight lineWeight() const override { return m_lineWeight; }
  double lineTypeScale() const override { return m_linetypeScale; }
  double thickness() const override { return m_thickness; }

  // The marker the primitives drawn next carry (the host has no getter for it).
  Adesk::LongPtr selectionMarker() const { return m_marker; }

 private:
  Adesk::LongPtr m_marker = 0;
  Adesk::UInt16 m_color = 0;
  AcCmEntityColor m_trueColor;
  AcDbObjectId m_layerId;
  AcDbObjectId m_linetypeId;
  AcDb::LineWeight m_lineWeight = AcDb::kLnWtByLwDefault;
  AcGiFillType m_fillType = kAcGiFillAlways;
  double m_linetypeScale = 1.0;
  double m_thickness = 1.0;
};
