// The layer's scripted answer records: one per kind, put back to its defaults before each test.
#pragma once

#include <Windows/Testing/Testing.h>

namespace kvs::standin::kvxctl {

// The one record of a kind; under the test main the KvxCtl reset (registered on first use under name)
// puts it back to a default-made record before each test.
template <class Answers>
Answers& PerTestAnswers(const char* name) {
  static Answers answers;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvxCtl, name, [] { answers = Answers(); });
  }
  return answers;
}

}  // namespace kvs::standin::kvxctl
