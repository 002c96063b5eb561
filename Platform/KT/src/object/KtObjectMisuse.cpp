// Misuse of KT's counted objects, logged without throwing.
#include "object/KtObjectMisuse.h"

#include <Windows/Testing/Testing.h>

namespace kvs::standin::kt {

void ReportObjectMisuse(const std::string& message) {
  if (!kvs::testing::active()) return;
  try {
    kvs::testing::misuse(message);
  } catch (const kvs::testing::StandInMisuse&) {
    // Logged; a release runs in destructors, where a throw would end the process.
  }
}

}  // namespace kvs::standin::kt
