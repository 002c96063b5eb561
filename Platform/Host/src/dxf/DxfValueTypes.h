// The value type of each DXF group code: one table of code ranges for the whole layer, resolved at
// compile time so that a filer's check of a code is one index.
#pragma once

#include <Host/AcDbFiler.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace kvs::standin::host::dxf_types {

// An inclusive range of codes and its type; the first range holding a code decides (the handle codes
// come before the text range that holds them).
struct CodeRange {
  int first, last;
  KvsDxfValueType type;
};

inline constexpr std::array kRanges{
    CodeRange{5, 5, KvsDxfValueType::kHandle},
    CodeRange{105, 105, KvsDxfValueType::kHandle},
    CodeRange{0, 9, KvsDxfValueType::kText},
    CodeRange{10, 18, KvsDxfValueType::kPoint},
    CodeRange{38, 59, KvsDxfValueType::kReal},
    CodeRange{60, 79, KvsDxfValueType::kInt16},
    CodeRange{90, 99, KvsDxfValueType::kInt32},
    CodeRange{100, 102, KvsDxfValueType::kText},
    CodeRange{110, 112, KvsDxfValueType::kPoint},
    CodeRange{140, 149, KvsDxfValueType::kReal},
    CodeRange{160, 169, KvsDxfValueType::kInt64},
    CodeRange{170, 179, KvsDxfValueType::kInt16},
    CodeRange{210, 210, KvsDxfValueType::kPoint},
    CodeRange{270, 289, KvsDxfValueType::kInt16},
    CodeRange{290, 299, KvsDxfValueType::kBool},
    CodeRange{300, 309, KvsDxfValueType::kText},
    CodeRange{310, 319, KvsDxfValueType::kBinary},
    CodeRange{320, 329, KvsDxfValueType::kHandle},
    CodeRange{330, 339, KvsDxfValueType::kSoftPointerId},
    CodeRange{340, 349, KvsDxfValueType::kHardPointerId},
    CodeRange{350, 359, KvsDxfValueType::kSoftOwnershipId},
    CodeRange{360, 369, KvsDxfValueType::kHardOwnershipId},
    CodeRange{370, 389, KvsDxfValueType::kInt16},
    CodeRange{390, 399, KvsDxfValueType::kHardPointerId},
    CodeRange{400, 409, KvsDxfValueType::kInt16},
    CodeRange{410, 419, KvsDxfValueType::kText},
    CodeRange{420, 429, KvsDxfValueType::kInt32},
    CodeRange{430, 439, KvsDxfValueType::kText},
    CodeRange{440, 459, KvsDxfValueType::kInt32},
    CodeRange{460, 469, KvsDxfValueType::kReal},
    CodeRange{470, 479, KvsDxfValueType::kText},
    CodeRange{480, 481, KvsDxfValueType::kHardPointerId},
    CodeRange{999, 999, KvsDxfValueType::kText},
    CodeRange{1004, 1004, KvsDxfValueType::kBinary},
    CodeRange{1005, 1005, KvsDxfValueType::kHandle},
    CodeRange{1000, 1003, KvsDxfValueType::kText},
    CodeRange{1010, 1013, KvsDxfValueType::kPoint},
    CodeRange{1040, 1042, KvsDxfValueType::kReal},
    CodeRange{1060, 1070, KvsDxfValueType::kInt16},
    CodeRange{1071, 1071, KvsDxfValueType::kInt32},
};

constexpr KvsDxfValueType FromRanges(int groupCode) {
  for (const CodeRange& range : kRanges) {
    if (groupCode >= range.first && groupCode <= range.last) return range.type;
  }
  return KvsDxfValueType::kNone;
}

// The ranges resolved for every code up to the last they hold, so a lookup is one index.
inline constexpr int kLastCode = 1071;
inline constexpr auto kTypes = [] {
  std::array<KvsDxfValueType, kLastCode + 1> types{};
  for (int code = 0; code <= kLastCode; ++code) types[static_cast<std::size_t>(code)] = FromRanges(code);
  return types;
}();
static_assert(std::all_of(kRanges.begin(), kRanges.end(), [](const CodeRange& range) {
  return range.first >= 0 && range.last <= kLastCode;
}));

}  // namespace kvs::standin::host::dxf_types

namespace kvs::standin::host {

// The value type a group of the code holds; kNone for a code the format does not use.
inline KvsDxfValueType DxfValueType(int groupCode) {
  if (groupCode < 0 || groupCode > dxf_types::kLastCode) return KvsDxfValueType::kNone;
  return dxf_types::kTypes[static_cast<std::size_t>(groupCode)];
}

}  // namespace kvs::standin::host
