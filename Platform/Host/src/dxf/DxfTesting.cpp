// The DXF check: a DXF file the host wrote, opened and audited by Debian's python3-ezdxf.
#include <Host/Testing/DxfTesting.h>

#include "CheckScriptRun.h"

namespace kvs::testing::host {

// The path is handed over twice: as the file being checked and, in text form, as the script's
// argument.
DxfCheck checkDxfFile(const std::filesystem::path& file) {
  return kvs::standin::host::RunCheckScript<DxfCheck>("dxf check", file, {KVS_DXF_CHECK_SCRIPT, file.string()});
}

// Replays one recorded group through the typed write that fits it. The statuses of the writes are
// dropped, so a caller that cares must ask the filer for its status afterwards.
void writeDxfItem(AcDbDxfFiler& to, const AcDbMemoryDxfFiler::Item& item) {
  switch (item.type) {
    case KvsDxfValueType::kText: to.writeString(item.code, item.text); break;
    case KvsDxfValueType::kPoint:
      // Keeps a two-coordinate point as one; writePoint3d would add a third coordinate to the
      // group.
      if (item.twoD)
        to.writePoint2d(item.code, AcGePoint2d(item.coords[0], item.coords[1]), item.precision);
      else
        to.writePoint3d(item.code, AcGePoint3d(item.coords[0], item.coords[1], item.coords[2]), item.precision);
      break;
    case KvsDxfValueType::kReal: to.writeDouble(item.code, item.coords[0], item.precision); break;
    // The item holds its integers in one wide field, so they are narrowed here to the width of
    // their type.
    case KvsDxfValueType::kInt16: to.writeInt16(item.code, static_cast<Adesk::Int16>(item.integer)); break;
    case KvsDxfValueType::kInt32: to.writeInt32(item.code, static_cast<Adesk::Int32>(item.integer)); break;
    case KvsDxfValueType::kInt64: to.writeInt64(item.code, item.integer); break;
    case KvsDxfValueType::kBool: to.writeBool(item.code, item.integer != 0); break;
    case KvsDxfValueType::kBinary: to.writeBinaryChunk(item.code, item.bytes.data(), item.bytes.size()); break;
    case KvsDxfValueType::kHandle: to.writeAcDbHandle(item.code, item.handle); break;
    case KvsDxfValueType::kNone: break;
    // What remains are the id kinds, which share one write because the group code decides the
    // kind.
    default: to.writeObjectId(item.code, item.id); break;
  }
}

}  // namespace kvs::testing::host
