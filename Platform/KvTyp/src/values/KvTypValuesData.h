// The storage behind the value types' pointers: variant arrays, geometry payloads and properties, and
// the complex id's chain.
#pragma once

#include <KvTyp/KvTypValues.h>

namespace kvs::standin {

// The arrays of a variant; only the one of the variant's code is in use.
struct KvVariantArrays {
  KvsArray<std::int32_t> ints;
  KvsArray<double> reals;
  KvsArray<KvsStringW> strings;
  KvsArray<BYTE> bytes;
};

// The payload of a geometry item. Only point items carry one so far.
struct KvGeomPayload {
  KvGePoint3d point;
};

// One extended property: its number and the value of its kind (integers below 512, reals below 768,
// texts above).
struct KvGeomProperty {
  std::int32_t id = 0;
  std::int32_t integer = 0;
  double real = 0.0;
  KvsStringW text;
};

}  // namespace kvs::standin

template <>
struct KvsIsRawMovable<kvs::standin::KvGeomProperty> : std::true_type {};

namespace kvs::standin {

struct KvGeomPropertySet {
  KvsArray<KvGeomProperty> items;
};

struct KvComplexIdData {
  KvsArray<kvsWorkID> chain;
};

}  // namespace kvs::standin
