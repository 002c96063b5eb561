// Internals of the shared test support that the reset and the built-in end checks reach.
#pragma once

#include <string>
#include <vector>

namespace kvs::standin {

// Empties every journal channel; the channels themselves stay, so references to them remain valid.
void clearJournals();
// The failures of the built-in script check: events left over, or an input that met an empty queue.
std::vector<std::string> scriptEndCheck();

}  // namespace kvs::standin
