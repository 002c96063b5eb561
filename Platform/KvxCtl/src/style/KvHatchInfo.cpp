// The description of a hatch parameter text.
#include <KvxCtl/KvxCtl.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>

#include <string>

#include "testing/KvxCtlAnswers.h"

namespace kvs::testing::kvxctl {

HatchAnswers& hatchAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<HatchAnswers>("kvxctl.hatchAnswers");
}

}  // namespace kvs::testing::kvxctl

KvsStringW KvHatchParamGetInfoString(const WCHAR* parameters) {
  const std::u16string text = parameters ? std::u16string(parameters) : std::u16string();
  kvs::testing::record("kvxctl.hatch", "KvHatchParamGetInfoString", kvs::testing::text(text));
  const auto& answer = kvs::testing::kvxctl::hatchAnswers().infoString;
  return KvsStringW(answer ? answer->c_str() : text.c_str());
}
