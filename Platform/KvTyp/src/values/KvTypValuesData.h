// The storage behind the variant's pointer: its arrays, and which type codes use them.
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

// The type codes whose value is one of those arrays.
inline bool IsVariantArrayType(std::int32_t type) {
  return type == KVSVariant::kKvsIntArray || type == KVSVariant::kKvsRealArray ||
         type == KVSVariant::kKvsStringArray || type == KVSVariant::kKvsBytes;
}

}  // namespace kvs::standin
