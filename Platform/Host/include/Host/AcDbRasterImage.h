// The host's raster image and its definition (the image file an image shows, kept in the drawing's image
// dictionary).
//
// Implementation notes:
// - The image frame: pixel (x, y) lies at origin + x·u/W + y·v/H, with W × H the image's size in pixels
//   from its definition. An image without a definition, or whose definition has no size yet (the
//   wipeout), has the frame 1 × 1, so its clip points are in 0..1 in both directions. The pixel-to-model
//   transform is that map, with z along the unit normal of u × v; x grows to the right and y upwards.
// - setClipBoundary: kRect takes two opposite corners or the four corners of a rectangle (both kept as
//   given), kPoly three or more points, kInvalid no points (no clipping); other counts, or points that
//   are not finite, answer eInvalidInput and change nothing. setClipBoundaryToWholeImage sets kRect with
//   the corners (0, 0) and the size; a zero size means the image's size (the frame).
// - setOrientation answers false (and changes nothing) for u or v of zero length, parallel u and v, or
//   values that are not finite.
// - Display options start as kShow only; brightness and contrast start at 50, fade at 0. Each of the
//   three takes 0..100; other values answer eInvalidInput and change nothing.
// - imageSize(false) asks the definition (open for read) and refreshes the cached size; imageSize(true)
//   answers the cached size (taken when the definition id is set or the size last asked). Both are
//   (0, 0) when nothing is known.
// - The definition id, display options, brightness, contrast and fade are filed with the image (the
//   binary record); the DXF form carries the clip boundary and placement only.
// - AcDbRasterImageDef::load takes the pixel size a test gave for the source file name
//   (kvs::testing::host::setImagePixelSize); a file no test named loads with size (0, 0) and succeeds.
// - The image dictionary is the entry "ACAD_IMAGE_DICT" of the named-objects dictionary.
// - suggestName: the file's base name (no folder, no extension; "IMAGE" when empty), with 1, 2, ...
//   appended while the dictionary holds the name (case ignored). eInvalidInput (nothing written) for a
//   null dictionary, path or buffer, or a buffer too small for the name and its end.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGeArrays.h>

#include <cstddef>
#include <string>
#include <vector>

class AcDbDictionary;

class KVS_HOST_API AcDbRasterImage : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRasterImage)
  enum ClipBoundaryType { kInvalid = 0, kRect = 1, kPoly = 2 };
  enum ImageDisplayOpt { kShow = 1, kShowUnAligned = 2, kClip = 4, kTransparent = 8 };

  AcDbRasterImage() = default;

  [[nodiscard]] Acad::ErrorStatus setClipBoundary(ClipBoundaryType type, const AcGePoint2dArray& points);
  ClipBoundaryType clipBoundaryType() const;
  AcGePoint2dArray clipBoundary() const;
  bool isClipped() const { return clipBoundaryType() != kInvalid; }
  // A zero size is replaced by the image's size (and handed back in size).
  [[nodiscard]] Acad::ErrorStatus setClipBoundaryToWholeImage(AcGeVector2d& size);

  [[nodiscard]] Adesk::Boolean setOrientation(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v);
  void getOrientation(AcGePoint3d& origin, AcGeVector3d& u, AcGeVector3d& v) const;

  // The image's definition (an AcDbRasterImageDef); setting it takes the definition's size as cached.
  [[nodiscard]] Acad::ErrorStatus setImageDefId(AcDbObjectId id);
  AcDbObjectId imageDefId() const;
  // The size in pixels (see the notes).
  AcGeVector2d imageSize(bool getCachedValue = false) const;
  // Drawing units per pixel along u and v.
  AcGeVector2d scale() const;
  Adesk::Boolean getPixelToModelTransform(AcGeMatrix3d& transform) const;
  // The outline in drawing coordinates, closed (the first point repeated at the end): the clip boundary
  // (two rectangle corners give four) when the image is clipped, else the frame's four corners.
  Acad::ErrorStatus getVertices(AcGePoint3dArray& vertices) const;
  // One closed lightweight polyline along getVertices, with the image's properties; eNotApplicable for
  // an image that does not lie parallel to the XY plane (and for the wipeout, which stays whole).
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

  void setDisplayOpt(ImageDisplayOpt option, Adesk::Boolean value);
  Adesk::Boolean isSetDisplayOpt(ImageDisplayOpt option) const;
  [[nodiscard]] Acad::ErrorStatus setBrightness(Adesk::Int8 value);
  Adesk::Int8 brightness() const;
  [[nodiscard]] Acad::ErrorStatus setContrast(Adesk::Int8 value);
  Adesk::Int8 contrast() const;
  [[nodiscard]] Acad::ErrorStatus setFade(Adesk::Int8 value);
  Adesk::Int8 fade() const;
  // Test control: the three levels as a damaged drawing may hold them, outside 0..100 too (the getters
  // answer them as signed 8-bit values).
  void kvsSetLevelsUnchecked(Adesk::Int8 brightness, Adesk::Int8 contrast, Adesk::Int8 fade);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  std::function<void()> kvsSnapshot() override;
  // The box of getVertices.
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;

 private:
  // The frame's size: the image size, or 1 × 1 when it has none.
  AcGeVector2d frameSize() const;

  struct Data {
    ClipBoundaryType clipType = kInvalid;
    std::vector<AcGePoint2d> boundary;
    AcGePoint3d origin;
    AcGeVector3d u{1.0, 0.0, 0.0};
    AcGeVector3d v{0.0, 1.0, 0.0};
    AcDbObjectId imageDef;
    Adesk::UInt32 displayOptions = kShow;
    Adesk::Int8 brightness = 50;
    Adesk::Int8 contrast = 50;
    Adesk::Int8 fade = 0;
  } m_data;
  mutable AcGeVector2d m_cachedSize{0.0, 0.0};
};

class KVS_HOST_API AcDbRasterImageDef : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRasterImageDef)
  AcDbRasterImageDef() = default;

  [[nodiscard]] Acad::ErrorStatus setSourceFileName(const ACHAR* path);
  const ACHAR* sourceFileName() const { return m_data.source.c_str(); }
  // The file the image is read from: the source file name as given (the stand-in does not search).
  const ACHAR* activeFileName() const { return m_data.source.c_str(); }
  // Loads the image (see the notes); eOk.
  Acad::ErrorStatus load();
  Acad::ErrorStatus unload();
  Adesk::Boolean isLoaded() const { return m_data.loaded; }
  // The size in pixels; (0, 0) before a load.
  AcGeVector2d size() const { return m_data.size; }

  // The database's image dictionary; null when it has none.
  static AcDbObjectId imageDictionary(AcDbDatabase* database);
  // Makes the image dictionary when missing; its id. eInvalidInput without a database; the named-objects
  // dictionary's failures as they are.
  static Acad::ErrorStatus createImageDictionary(AcDbDatabase* database, AcDbObjectId& dictionaryId);
  static Acad::ErrorStatus suggestName(const AcDbDictionary* dictionary, const ACHAR* path, ACHAR* name,
                                       std::size_t nameSize);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 protected:
  std::function<void()> kvsSnapshot() override;

 private:
  struct Data {
    std::u16string source;
    bool loaded = false;
    AcGeVector2d size{0.0, 0.0};
  } m_data;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbRasterImage*& image, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
