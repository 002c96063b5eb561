// The text, hatch and linetype-shape drawers: journal lines until they draw.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kChannel = "gate.drawers";

std::string Pointer(const void* pointer) { return pointer ? "ptr" : "null"; }

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

void KvDrawText(const KvsEntityGeometry&, AcGiCommonDraw*, DWORD flags, AcDbEntity* entity, AcDbDatabase* database,
                double scale, KVS_STANDARD standard) {
  kvs::testing::record(kChannel, "KvDrawText",
                       Hex(flags) + " " + Pointer(entity) + " " + Pointer(database) + " " + kvs::testing::num(scale) +
                           " " + std::to_string(standard));
}

void KvDrawHatchGeometry(const kvsHatch&, AcGiCommonDraw*, std::int32_t key, KvHatchCache** hatchCache,
                         const KvElementOverride* record, AcDbDatabase* database, AcDbEntity* entity) {
  const std::string override = record ? "record:" + std::to_string(record->key) : "null";
  kvs::testing::record(kChannel, "KvDrawHatchGeometry",
                       std::to_string(key) + " " + Pointer(hatchCache) + " " + override + " " + Pointer(database) +
                           " " + Pointer(entity));
}

void KvDrawLinetypeShapes(const kvsRepeatedShape&, AcGiCommonDraw*, double scale, AcDbEntity* entity,
                          AcDbDatabase* database) {
  kvs::testing::record(kChannel, "KvDrawLinetypeShapes",
                       kvs::testing::num(scale) + " " + Pointer(entity) + " " + Pointer(database));
}
