// The value type of each DXF group code: one table of code ranges for the whole layer.
#include <Host/AcDbFiler.h>

#include <algorithm>
#include <array>

namespace {

using T = KvsDxfValueType;

// An inclusive range of codes and its type; the first range holding a code decides (the handle codes
// come before the text range that holds them).
struct CodeRange {
  int first, last;
  T type;
};

constexpr std::array kRanges{
    CodeRange{5, 5, T::kHandle},
    CodeRange{105, 105, T::kHandle},
    CodeRange{0, 9, T::kText},
    CodeRange{10, 18, T::kPoint},
    CodeRange{38, 59, T::kReal},
    CodeRange{60, 79, T::kInt16},
    CodeRange{90, 99, T::kInt32},
    CodeRange{100, 102, T::kText},
    CodeRange{110, 112, T::kPoint},
    CodeRange{140, 149, T::kReal},
    CodeRange{160, 169, T::kInt64},
    CodeRange{170, 179, T::kInt16},
    CodeRange{210, 210, T::kPoint},
    CodeRange{270, 289, T::kInt16},
    CodeRange{290, 299, T::kBool},
    CodeRange{300, 309, T::kText},
    CodeRange{310, 319, T::kBinary},
    CodeRange{320, 329, T::kHandle},
    CodeRange{330, 339, T::kSoftPointerId},
    CodeRange{340, 349, T::kHardPointerId},
    CodeRange{350, 359, T::kSoftOwnershipId},
    CodeRange{360, 369, T::kHardOwnershipId},
    CodeRange{370, 389, T::kInt16},
    CodeRange{390, 399, T::kHardPointerId},
    CodeRange{400, 409, T::kInt16},
    CodeRange{410, 419, T::kText},
    CodeRange{420, 429, T::kInt32},
    CodeRange{430, 439, T::kText},
    CodeRange{440, 459, T::kInt32},
    CodeRange{460, 469, T::kReal},
    CodeRange{470, 479, T::kText},
    CodeRange{480, 481, T::kHardPointerId},
    CodeRange{999, 999, T::kText},
    CodeRange{1004, 1004, T::kBinary},
    CodeRange{1005, 1005, T::kHandle},
    CodeRange{1000, 1003, T::kText},
    CodeRange{1010, 1013, T::kPoint},
    CodeRange{1040, 1042, T::kReal},
    CodeRange{1060, 1070, T::kInt16},
    CodeRange{1071, 1071, T::kInt32},
};

constexpr T FromRanges(int groupCode) {
  for (const CodeRange& range : kRanges) {
    if (groupCode >= range.first && groupCode <= range.last) return range.type;
  }
  return T::kNone;
}

// The ranges resolved for every code up to the last they hold, so a lookup is one index.
constexpr int kLastCode = 1071;
constexpr auto kTypes = [] {
  std::array<T, kLastCode + 1> types{};
  for (int code = 0; code <= kLastCode; ++code) types[static_cast<std::size_t>(code)] = FromRanges(code);
  return types;
}();
static_assert(std::all_of(kRanges.begin(), kRanges.end(), [](const CodeRange& range) {
  return range.first >= 0 && range.last <= kLastCode;
}));

}  // namespace

KvsDxfValueType kvsDxfValueType(int groupCode) {
  if (groupCode < 0 || groupCode > kLastCode) return T::kNone;
  return kTypes[static_cast<std::size_t>(groupCode)];
}
