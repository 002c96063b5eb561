// The metafile exporter's raster images: the image file stretched into the image's extents.
#include "CodeEmf/CKvEmfExporter.h"

#include "GateUtils/RealToInt.h"

#include <KT/KtImage.h>

#include <Host/AcDbRasterImage.h>

#include <string>

void CKvEmfExporter::DrawRasterImage(const AcDbRasterImage* image) {
  std::u16string file;
  AcDbRasterImageDef* definition = nullptr;
  if (acdbOpenObject(definition, image->imageDefId(), AcDb::kForRead) == Acad::eOk) {
    if (definition->activeFileName()) file = definition->activeFileName();
    definition->close();
  }
  if (file.empty()) return;
  AcDbExtents extents;
  if (image->getGeomExtents(extents) != Acad::eOk) return;
  HBITMAP bitmap = KtLoadImageBitmap(file.c_str());
  if (!bitmap) return;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  const POINT low = Trunc(extents.minPoint()), high = Trunc(extents.maxPoint());
  HDC memory = CreateCompatibleDC(m_hDC);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  StretchBlt(m_hDC, low.x, high.y, high.x - low.x, -(high.y - low.y), memory, 0, 0, size.bmWidth, size.bmHeight,
             SRCCOPY);
  if (previous) SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
}
