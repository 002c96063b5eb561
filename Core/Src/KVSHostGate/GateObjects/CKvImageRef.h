// CKvImageRef: the platform's raster image over a host raster image. It keeps a copy of the image's file
// name, placement, pixel-to-model matrix, clip boundary and display values, makes new host images with
// their definitions, and vectorizes the image through the outside vectorizer module.
//
// Implementation notes: a value holder like every entity wrapper; the host image belongs to the owner
// (the carrying CKvDbEntity) and is opened only for the length of one operation. Clip points are kept in
// pixels and cross to model space through m_pixelToModel, which changes only when a host image or a
// stream is read (the identity until then).
#pragma once

#include <Host/AcGe.h>
#include <Host/AcGeArrays.h>
#include <IKvEntities.h>
#include <KvTyp/KvTypRasterImage.h>
#include <Windows/Types.h>

#include <cstdint>

class AcDbEntity;

class CKvImageRef : public IKvImageRef {
 public:
  CKvImageRef() = default;

  // ---- IKvImageRef ----
  // Runs the vectorizer module (already loaded) over the carrying object's host image; its items are
  // appended to list (kept also on failure). E_FAIL, silent, without a carrier, module or export;
  // E_INVALIDARG (logged, module not called) for null arguments or an option text holding a double
  // quote or a control character; S_OK when the module answers nonzero, else E_FAIL.
  HRESULT vectorize(kvsGeomEntArray* list, const KvVectorizeOptions* options) override;
  HRESULT getTransform(KvGeMatrix3d& matrix) override;
  HRESULT setClipBoundary(bool rectangle, const KvsArray<KvGePoint3d>& points) override;
  HRESULT getClipBoundary(bool& rectangle, KvsArray<KvGePoint3d>& points) override;
  HRESULT setFileName(const WCHAR* name) override;
  KvsStringW getFileName() override { return m_fileName; }
  HRESULT setOrientation(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v) override;
  HRESULT getOrientation(KvGePoint3d& origin, KvGeVector3d& u, KvGeVector3d& v) override;
  // Makes the host image in the block table record on the layer, with its definition found by file name
  // (case ignored) in the image dictionary or made there. Each failure is logged and answers E_FAIL.
  HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) override;

  // ---- Host copy ----
  // Takes the copy from a host raster image (exactly that class) open for read; nothing changes on
  // failure (E_INVALIDARG for another class, E_FAIL when the definition does not open).
  HRESULT readFromImage(AcDbEntity* pEnt);
  // Puts the copy into a host raster image (exactly that class) open for write; E_INVALIDARG otherwise,
  // E_FAIL with the image unchanged when the host refuses a value.
  HRESULT writeToImage(AcDbEntity* pEnt);

  // ---- IKvEntity ----
  // Version 1.1; a read refuses another major, a negative clip point count and one larger than the
  // stream holds (KVS_E_STREAM_FORMAT), and changes nothing on any failure.
  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;

  ~CKvImageRef() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  AcGeMatrix3d m_pixelToModel;
  KvsStringW m_fileName;
  KvGePoint3d m_origin;
  KvGeVector3d m_u{0.0, 0.0, 0.0};
  KvGeVector3d m_v{0.0, 0.0, 0.0};
  std::int32_t m_clipType = kKvImageClipNone;
  AcGePoint2dArray m_clipPoints{0, 8};
  BYTE m_show = 1;
  BYTE m_showUnaligned = 0;
  BYTE m_clip = 0;
  BYTE m_transparent = 0;
  std::int8_t m_brightness = 50;
  std::int8_t m_contrast = 50;
  std::int8_t m_fade = 0;
};

// The reread of a transformed host raster image: a CKvImageRef part reads it again; any other part (or
// none) is left alone (S_FALSE).
HRESULT ReadImagePart(IKvEntity* part, AcDbEntity* entity);

// The CKvImageRef factory: a new object from KT's allocator handed out as its IKvObject part, S_OK;
// E_OUTOFMEMORY with a null output when the allocation fails, E_INVALIDARG for a null output.
HRESULT NewKvImageRef(IKvObject** object);

// The option text of a vectorizing, lengths divided by divisor (by 1 when the divisor is not finite and
// above 0, or would make a length infinite); false (text untouched) when ocr or patterns holds a double
// quote or a control character. Null texts are empty.
bool KvBuildVectorizeOptionText(const KvVectorizeOptions& options, double divisor, KvsStringA& text);
