// The host's texts: the single-line text (with the attribute and attribute definition derived from it)
// and the multiline text, which hands its lines out as fragments sized by the shared text metric.
//
// Implementation notes:
// - Each class files its data after the entity's common properties; a filed value its setter would
//   refuse makes the record unreadable. A text style id is filed as a soft pointer and not checked on
//   reading (as other filed ids are not).
// - Normals and directions are kept as unit vectors; a zero vector or a value that is not finite is
//   refused (eInvalidInput, nothing changed). Angles are radians.
// - A text style id given to a setter must name a text style record (of the entity's database when it
//   is resident), or be null (no style); eInvalidInput otherwise.
// - Text strings are copied; the getters that answer ACHAR* give a copy on the host heap that the caller
//   frees with acutDelString.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGe.h>

#include <string>

namespace AcDb {
// A text's horizontal alignment. Aligned and fit run the text from its position to its alignment point
// (aligned scales the height with it, fit the width); middle centres it both ways on the alignment point.
enum TextHorzMode : int { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode : int { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
}  // namespace AcDb

// A single-line text. Registered as "AcDbText" (DXF "TEXT"). The position is the start of the
// baseline; every mode other than left on the baseline places the text by its alignment point instead
// (the stand-in keeps both points as set and does not move one to follow the other). A new text is
// left on the baseline, height 1, width factor 1, no oblique, rotation 0, normal z, no style, empty.
class KVS_HOST_API AcDbText : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbText)
  AcDbText() = default;
  // A height not above 0, or a style that is not one, keeps the default.
  AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId::kNull,
           double height = 0.0, double rotation = 0.0);

  AcGePoint3d position() const { return m_data.position; }
  [[nodiscard]] Acad::ErrorStatus setPosition(const AcGePoint3d& position);
  AcGePoint3d alignmentPoint() const { return m_data.alignment; }
  [[nodiscard]] Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);
  // True for left on the baseline: the position alone places the text.
  bool isDefaultAlignment() const;
  AcDb::TextHorzMode horizontalMode() const { return m_data.horizontal; }
  // eInvalidInput for a value outside the enumeration.
  [[nodiscard]] Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
  AcDb::TextVertMode verticalMode() const { return m_data.vertical; }
  [[nodiscard]] Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);

  double rotation() const { return m_data.rotation; }
  [[nodiscard]] Acad::ErrorStatus setRotation(double rotation);
  // Above 0.
  double height() const { return m_data.height; }
  [[nodiscard]] Acad::ErrorStatus setHeight(double height);
  // Above 0.
  double widthFactor() const { return m_data.widthFactor; }
  [[nodiscard]] Acad::ErrorStatus setWidthFactor(double factor);
  // The slant of the characters; finite.
  double oblique() const { return m_data.oblique; }
  [[nodiscard]] Acad::ErrorStatus setOblique(double angle);
  AcGeVector3d normal() const { return m_data.normal; }
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double thickness() const { return m_data.thickness; }
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);
  AcDbObjectId textStyle() const { return m_data.style; }
  [[nodiscard]] Acad::ErrorStatus setTextStyle(AcDbObjectId style);
  // Drawn backwards (mirrored in X) or upside down (mirrored in Y); neither by default.
  bool isMirroredInX() const { return m_data.mirroredX; }
  Acad::ErrorStatus mirrorInX(bool mirror);
  bool isMirroredInY() const { return m_data.mirroredY; }
  Acad::ErrorStatus mirrorInY(bool mirror);

  // For fit and aligned, sizes the text to run from its position to its alignment point by the shared
  // text metric: fit recomputes the width factor at the height, aligned the height at the width factor.
  // Any other mode, an empty text or coinciding points change nothing. The database is not read.
  Acad::ErrorStatus adjustAlignment(const AcDbDatabase* database = nullptr);

  ACHAR* textString() const;
  const ACHAR* textStringConst() const { return m_data.text.c_str(); }
  // eInvalidInput for null.
  [[nodiscard]] Acad::ErrorStatus setTextString(const ACHAR* text);

  // Snap points: see src/entities/EntitySnaps.cpp.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // One text primitive in the text style, at the text's height, width factor and oblique
  // (src/entities/TextDrawing.cpp).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d position, alignment;
    AcDb::TextHorzMode horizontal = AcDb::kTextLeft;
    AcDb::TextVertMode vertical = AcDb::kTextBase;
    double rotation = 0.0, height = 1.0, widthFactor = 1.0, oblique = 0.0, thickness = 0.0;
    AcGeVector3d normal{0, 0, 1};
    AcDbObjectId style;
    std::u16string text;
    bool mirroredX = false, mirroredY = false;
  };
  Data m_data;
};

// One line of a multiline text as explodeFragments hands it out. Texts point into storage that lives
// for the callback only.
struct AcDbMTextFragment {
  AcGePoint3d location;   // the left end of the line's baseline
  AcGeVector3d normal;    // the multiline text's normal
  AcGeVector3d direction; // along the line (unit)
  const ACHAR* text = nullptr;     // the line's characters, format codes taken out
  const ACHAR* font = nullptr;     // the style's font file ("" without a style)
  const ACHAR* bigfont = nullptr;  // the style's big-font file
  AcGePoint2d extents;    // the line's width along the direction and its height across it
  double capsHeight = 0;  // the text height used
  double widthFactor = 1;
  double obliqueAngle = 0;
  double trackingFactor = 1;
  // Line styles and stack parts: the shared text metric does not tell them apart, so they stay 0.
  unsigned underlined : 1 = 0;
  unsigned overlined : 1 = 0;
  unsigned stackTop : 1 = 0;
  unsigned stackBottom : 1 = 0;
  AcGePoint3d underPoints[2];  // the baseline's two ends
  AcGePoint3d overPoints[2];   // the line top's two ends
  const ACHAR* fontname = nullptr;  // the style's TrueType typeface ("" for a font file style)
  bool bold = false;
  bool italic = false;
};

// Called once per fragment; an answer of 0 stops the explosion, any other goes on.
using AcDbMTextEnum = int (*)(AcDbMTextFragment* fragment, void* context);

// A multiline text. Registered as "AcDbMText" (DXF "MTEXT"). The contents keep their format codes.
// The direction is the text's x axis in its plane (its rotation included): rotation() is the
// direction's angle from the x axis of the normal's plane (the arbitrary-axis rule) and setRotation
// turns the direction to that angle. Changing the normal keeps the rotation. A new multiline text has
// height 0 (the style's size), width 0 (no wrapping; the stand-in never wraps), attachment top left,
// line spacing 1, flow left to right, normal z, direction x, no style, empty contents.
class KVS_HOST_API AcDbMText : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMText)
  enum AttachmentPoint : int {
    kTopLeft = 1, kTopCenter = 2, kTopRight = 3,
    kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
    kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9,
  };
  enum FlowDirection : int { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };

  AcDbMText() = default;

  ACHAR* contents() const;
  const ACHAR* kvsContents() const { return m_data.contents.c_str(); }
  // eInvalidInput for null.
  [[nodiscard]] Acad::ErrorStatus setContents(const ACHAR* text);

  AcGePoint3d location() const { return m_data.location; }
  [[nodiscard]] Acad::ErrorStatus setLocation(const AcGePoint3d& point);
  AcGeVector3d normal() const { return m_data.normal; }
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  AcGeVector3d direction() const { return m_data.direction; }
  // eInvalidInput also for a direction not at right angles to the normal (|cos| above 1e-6).
  [[nodiscard]] Acad::ErrorStatus setDirection(const AcGeVector3d& direction);
  double rotation() const;
  [[nodiscard]] Acad::ErrorStatus setRotation(double rotation);

  // 0 or above: 0 takes the style's size when the fragments are made.
  double textHeight() const { return m_data.height; }
  [[nodiscard]] Acad::ErrorStatus setTextHeight(double height);
  // 0 or above.
  double width() const { return m_data.width; }
  [[nodiscard]] Acad::ErrorStatus setWidth(double width);
  // The frame height the text was given (0 or above; 0 at first). Kept with the object, not filed.
  double height() const { return m_data.frameHeight; }
  [[nodiscard]] Acad::ErrorStatus setHeight(double height);
  AttachmentPoint attachment() const { return m_data.attachment; }
  // eInvalidInput outside kTopLeft..kBottomRight.
  [[nodiscard]] Acad::ErrorStatus setAttachment(AttachmentPoint attachment);
  // Sets the attachment and moves the location to that attachment's point of the block of lines, so
  // the text stays where it is (a text without a line keeps its location).
  [[nodiscard]] Acad::ErrorStatus setAttachmentMovingLocation(AttachmentPoint attachment);
  // Above 0.
  double lineSpacingFactor() const { return m_data.lineSpacing; }
  [[nodiscard]] Acad::ErrorStatus setLineSpacingFactor(double factor);
  FlowDirection flowDirection() const { return m_data.flow; }
  // eInvalidInput outside kLtoR..kByStyle.
  [[nodiscard]] Acad::ErrorStatus setFlowDirection(FlowDirection flow);
  // How the line spacing applies: at least (1, the default) or exactly (2); kept in memory, not filed.
  enum LineSpacingStyle { kAtLeast = 1, kExactly = 2 };
  LineSpacingStyle lineSpacingStyle() const { return m_data.spacingStyle; }
  // eInvalidInput for any other value.
  [[nodiscard]] Acad::ErrorStatus setLineSpacingStyle(LineSpacingStyle style);
  AcDbObjectId textStyle() const { return m_data.style; }
  [[nodiscard]] Acad::ErrorStatus setTextStyle(AcDbObjectId style);

  // Background fill behind the text: off by default; the fill colour (by layer until set) or, with
  // the background colour in use, the drawing's background (the model-space display colour); the
  // scale of the fill box around the text, 1 to 5 (1.5 by default; eInvalidInput outside, unchanged).
  // All of it is filed with the text.
  bool backgroundFillOn() const { return m_data.fillOn; }
  Acad::ErrorStatus setBackgroundFill(bool enable);
  bool useBackgroundColorOn() const { return m_data.useBackgroundColor; }
  Acad::ErrorStatus setUseBackgroundColor(bool enable);
  Acad::ErrorStatus getBackgroundFillColor(AcCmColor& color) const;
  [[nodiscard]] Acad::ErrorStatus setBackgroundFillColor(const AcCmColor& color);
  Acad::ErrorStatus getBackgroundScaleFactor(double& scale) const;
  [[nodiscard]] Acad::ErrorStatus setBackgroundScaleFactor(double scale);
  // The colour the fill is drawn in: the drawing's background as a true colour while the background
  // colour is in use (black when the display colours cannot be read), the fill colour otherwise.
  AcCmColor kvsEffectiveFillColor() const;

  // Hands each non-empty line of the contents to the callback, first line first, until it answers 0.
  // Lines are measured by the shared text metric (format codes stripped) at the text height (else the
  // style's text size when above 0, else its prior size), the style's width factor (1 without a style)
  // and the line spacing factor; the block of lines (widest line by first line's top to last line's
  // bottom) is placed on the location by the attachment, and each line sits left, centred or right in
  // it as the attachment's column says. The flow direction does not change the layout.
  void explodeFragments(AcDbMTextEnum callback, void* context) const;

  // The corners of the block of lines that explodeFragments lays out, in world coordinates: top left,
  // top right, bottom left, bottom right (along the direction and across it in the normal's plane).
  // Text without a line gives the location four times. In a database or not. The fault point
  // "host.mtext.boundingPoints" leaves the array empty.
  void getBoundingPoints(AcGePoint3dArray& points) const;

  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // The multiline text's data hook: it files its data after the entity's common properties, moves by a
  // similarity (uniform scale; eCannotScaleNonUniformly otherwise), measures the box of its bounding
  // points (eInvalidExtents without a line) and draws one text primitive per fragment
  // (src/entities/TextDrawing.cpp). A subclass keeps all of it through the entity-level calls.
  Acad::ErrorStatus kvsHostDwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus kvsHostDwgInFields(AcDbDwgFiler* filer) override;
  [[nodiscard]] Acad::ErrorStatus kvsHostTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus kvsHostGeomExtents(AcDbExtents& extents) const override;
  Adesk::Boolean kvsHostWorldDraw(AcGiWorldDraw* draw) override;

 private:
  struct Data {
    AcGePoint3d location;
    AcGeVector3d normal{0, 0, 1};
    AcGeVector3d direction{1, 0, 0};
    double height = 0.0, width = 0.0, lineSpacing = 1.0, frameHeight = 0.0;
    AttachmentPoint attachment = kTopLeft;
    FlowDirection flow = kLtoR;
    LineSpacingStyle spacingStyle = kAtLeast;
    AcDbObjectId style;
    std::u16string contents;
    bool fillOn = false, useBackgroundColor = false;
    AcCmColor fillColor;
    double fillScale = 1.5;
  };
  Data m_data;
};

// Typed opens: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbText*& text, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbMText*& mtext, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);

// The attribute classes derive from the text; included here so that code naming them through this
// header keeps building.
#include <Host/AcDbAttribute.h>
