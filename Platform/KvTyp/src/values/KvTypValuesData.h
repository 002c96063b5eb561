// The storage behind the variant's pointer: its arrays.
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

}  // namespace kvs::standin
