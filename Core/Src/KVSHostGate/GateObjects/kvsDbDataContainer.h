// The host object that holds a document's named binary blob in the drawing.
#pragma once

#include <KvsArray.h>

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>

#include <Windows/Types.h>

#include <functional>

// A byte blob as a database object (base AcDbObject); made and freed on the host heap. Its DWG record
// is the version 1, the 32-bit length and the raw bytes; its DXF record the class name and the version
// alone (the bytes do not go to DXF).
class kvsDbDataContainer : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(kvsDbDataContainer)
  kvsDbDataContainer() = default;
  ~kvsDbDataContainer() override;

  // Registers the class with the host through the module's routine and rebuilds the hierarchy (once; the
  // module entry and tests call it); deletes it again and clears its descriptor cache.
  static void rxInit();
  static void rxUninit();
  // The pseudo-constructor the host is given.
  static AcRxObject* pseudoConstructor();

  // The blob; needs read access.
  const KvsArray<BYTE>& data() const;
  // Replaces the blob with a copy of size bytes; needs write access (eNotOpenForWrite otherwise);
  // eOutOfMemory when the copy cannot be made (the blob is then unchanged).
  Acad::ErrorStatus setData(const void* bytes, DWORD size);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  // A version other than 1, a length that is negative, above KVS_DATA_CONTAINER_MAX or not matched by
  // the bytes that follow answers 301 and leaves the object unchanged.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  // 52 when the class's subclass marker is missing; 301 when the record ends there or its first item
  // is not the version 1 (group 90). A refused record leaves the object as it was.
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsSnapshot() override;

  KvsArray<BYTE> m_data;
};

// The largest blob a container files in (bytes).
inline constexpr std::int32_t KVS_DATA_CONTAINER_MAX = 0x4000000;
