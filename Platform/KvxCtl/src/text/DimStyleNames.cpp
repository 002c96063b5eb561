// The user-visible names of dimension styles: the test's table, else the system name; each call journaled.
#include <KvxCtl/KvxCtlText.h>
#include <KvxCtl/Testing/KvxCtlTextTesting.h>

#include "testing/KvxCtlAnswers.h"

#include <Windows/Testing/Journal.h>

#include <string>
#include <string_view>

namespace kvs::testing::kvxctl {

DimStyleNameAnswers& dimStyleNameAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<DimStyleNameAnswers>("kvxctl.dimStyleNames");
}

}  // namespace kvs::testing::kvxctl

void KvDimStyleSys2User(const KvsStringW& systemName, KvsStringW& userName) {
  const std::u16string_view system(systemName.GetString(), static_cast<std::size_t>(systemName.GetLength()));
  kvs::testing::record("kvxctl.dimstyles", "KvDimStyleSys2User", kvs::testing::text(system));
  for (const auto& [from, to] : kvs::testing::kvxctl::dimStyleNameAnswers().userNames) {
    if (from != system) continue;
    userName = KvsStringW(to.c_str());
    return;
  }
  userName = systemName;
}
