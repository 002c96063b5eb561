// The description of a hatch parameter text, and its editor.
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/KvxHatchEdit.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/WindowPos.h>

#include <string>

#include "testing/KvxCtlAnswers.h"

namespace kvs::testing::kvxctl {

// Answers the hatch calls with values a test supplies: the description from a per-test record, the
// editor from the script's queued answers. Both journal what they were given under the same
// channel.
HatchAnswers& hatchAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<HatchAnswers>("kvxctl.hatchAnswers");
}

}  // namespace kvs::testing::kvxctl

KvsStringW KvHatchParamGetInfoString(const WCHAR* parameters) {
  const std::u16string text = parameters ? std::u16string(parameters) : std::u16string();
  kvs::testing::record("kvxctl.hatch", "KvHatchParamGetInfoString", kvs::testing::text(text));
  const auto& answer = kvs::testing::kvxctl::hatchAnswers().infoString;
  // Without a set answer the parameter text comes back as its own description; null gives an empty
  // one.
  return KvsStringW(answer ? answer->c_str() : text.c_str());
}

int KvHatchParamEdit(KvsStringW& text, HWND parent) {
  // With no test active nothing is journalled or taken from the script.
  if (!kvs::testing::active()) return 1;
  kvs::testing::record("kvxctl.hatch", "KvHatchParamEdit",
                       kvs::testing::text(text.GetString()) + "|" + kvs::standin::WindowLabel(parent));
  const auto answer = kvs::testing::script().take<kvs::testing::KvxAnswer>();
  kvs::testing::record("kvxctl.hatch", "answer", std::to_string(answer.answer) + " " + kvs::testing::text(answer.text));
  // A nonzero answer leaves the caller's text untouched.
  if (answer.answer != 0) return answer.answer;
  text = answer.text.c_str();
  return 0;
}
