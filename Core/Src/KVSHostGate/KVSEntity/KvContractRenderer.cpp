// The renderer's defaults until the full renderer is installed: geometry lists and outlines drawn with
// the host's primitives.
#include "KVSEntity/EntityGeometryHooks.h"

HRESULT DrawEntityGeometryDefault(AcGiCommonDraw* /*draw*/, const kvsGeomEntArray& /*list*/, DWORD /*flags*/,
                                  std::int32_t /*styleCode*/, const KvsArray<KvElementOverride>& /*overrides*/,
                                  KvHatchCache** /*hatchCache*/, AcDbEntity* /*entity*/, AcDbDatabase* /*database*/,
                                  const KvsEntityGeometry* /*extra*/, double /*scale*/) {
  return S_OK;
}

void DrawOutlineDefault(const KvsEntityGeometry& /*outline*/, AcGiCommonDraw* /*draw*/) {}
