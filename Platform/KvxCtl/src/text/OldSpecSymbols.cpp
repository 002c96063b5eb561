// The old special-symbol conversion: the test's replacement table, each text journaled.
#include <KvxCtl/KvxCtlText.h>
#include <KvxCtl/Testing/KvxCtlTextTesting.h>

#include "testing/KvxCtlAnswers.h"

namespace kvs::testing::kvxctl {

OldSymbolAnswers& oldSymbolAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<OldSymbolAnswers>("kvxctl.oldSymbols");
}

}  // namespace kvs::testing::kvxctl

void ConvertOldSpecSymbols(KvsStringW& text) {
  auto& answers = kvs::testing::kvxctl::oldSymbolAnswers();
  answers.texts.emplace_back(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  for (const auto& [from, to] : answers.replacements)
    if (!from.empty()) text.Replace(from.c_str(), to.c_str());
}
