// One result-buffer item written through a DXF filer's typed writes, shared by the filers that take
// items (the memory filer and the file's stream filer).
#pragma once

#include <Host/AcDbFiler.h>

#include <optional>

namespace kvs::standin::host {

// The item by the value type of its code; nullopt for a code without one, which the filer refuses.
inline std::optional<Acad::ErrorStatus> WriteResbufItem(AcDbDxfFiler& filer, const resbuf& rb) {
  using T = KvsDxfValueType;
  const int code = rb.restype;
  switch (kvsDxfValueType(code)) {
    case T::kText:
    case T::kHandle:
      return filer.writeString(code, rb.resval.rstring);
    case T::kPoint:
      return filer.writePoint3d(code, AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]));
    case T::kReal:
      return filer.writeDouble(code, rb.resval.rreal);
    case T::kInt16:
      return filer.writeInt16(code, rb.resval.rint);
    case T::kInt32:
      return filer.writeInt32(code, rb.resval.rlong);
    case T::kInt64:
      return filer.writeInt64(code, rb.resval.mnInt64);
    case T::kBool:
      return filer.writeBool(code, rb.resval.rint != 0);
    case T::kBinary:
      return filer.writeBChunk(code, rb.resval.rbinary);
    case T::kSoftPointerId:
    case T::kHardPointerId:
    case T::kSoftOwnershipId:
    case T::kHardOwnershipId: {
      AcDbObjectId id;
      id.setFromOldId(rb.resval.rlname[0]);
      return filer.writeObjectId(code, id);
    }
    case T::kNone:
      break;
  }
  return std::nullopt;
}

}  // namespace kvs::standin::host
