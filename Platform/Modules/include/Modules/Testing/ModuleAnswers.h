// Test control of the outside modules: the script event that answers a scripted export.
#pragma once

#include <Windows/Testing/Script.h>

#include <cstdint>
#include <string>
#include <utility>

namespace kvs::testing {

// The answer of the next scripted export call; call names it as "<module>!<export>" ("zr!ZRF01").
// A call whose next event names another export is misuse.
struct ModuleAnswer : ScriptEvent {
  std::string call;
  std::int64_t answer = 0;
  ModuleAnswer() = default;
  ModuleAnswer(std::string c, std::int64_t a) : call(std::move(c)), answer(a) {}
  const char* kind() const override { return "ModuleAnswer"; }
};

}  // namespace kvs::testing
