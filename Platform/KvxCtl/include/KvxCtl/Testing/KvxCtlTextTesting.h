// Test control of the control library's text conversions. Never included by the system's own code.
#pragma once

#include <KvxCtl/KvxCtlText.h>

#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::kvxctl {

// ConvertOldSpecSymbols: each text it was given (before conversion) in texts; replacements are applied
// in order, each to every occurrence of its first text. Both empty before each test.
struct OldSymbolAnswers {
  std::vector<std::u16string> texts;
  std::vector<std::pair<std::u16string, std::u16string>> replacements;
};
KVS_KVXCTL_API OldSymbolAnswers& oldSymbolAnswers();

// KvDimStyleSys2User: system name to user-visible name. Empty before each test.
struct DimStyleNameAnswers {
  std::vector<std::pair<std::u16string, std::u16string>> userNames;
};
KVS_KVXCTL_API DimStyleNameAnswers& dimStyleNameAnswers();

}  // namespace kvs::testing::kvxctl
