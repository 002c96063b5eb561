// Reporting misuse of KT's counted objects from places that must not throw (Release).
#pragma once

#include <string>

namespace kvs::standin::kt {

// In tests: logs the misuse (the end-of-test check then fails the test) without throwing it.
// In programs: nothing.
void ReportObjectMisuse(const std::string& message);

}  // namespace kvs::standin::kt
