// Misuse of KT's counted objects, logged without throwing.
#include "object/KtObjectMisuse.h"

#include <Windows/Testing/Testing.h>

namespace kvs::standin::kt {

// Logged, not thrown: a release runs in destructors, where a throw would end the process.
void ReportObjectMisuse(const std::string& message) { kvs::testing::logMisuse(message); }

}  // namespace kvs::standin::kt
