// Test mode, misuse log, reset and end-of-test hooks, and the scratch folder.
#include <Windows/Testing/Testing.h>

#include "TestingSupport.h"

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Script.h>

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace kvs::testing {
namespace {

struct ResetHook {
  ResetOrder order;
  std::string name;
  std::function<void()> reset;
};

struct EndCheck {
  std::string name;
  std::function<std::vector<std::string>()> check;
};

struct State {
  std::vector<std::string> misuseLog;
  std::vector<ResetHook> resets;
  std::vector<EndCheck> endChecks;
  std::filesystem::path scratch;
};

// A hook's code must outlive every run of it: a layer that only modules load (KT, KvTyp, KvxCtl in
// the host program) is unloaded with the last of them, before the end checks run. So the library
// that registers a hook stays loaded for the rest of the process.
void keepLoaded(const void* code) {
  Dl_info info{};
  if (dladdr(code, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0) return;
  dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // the handle is kept for good
}

State& state() {
  static auto* const s = new State();  // never destroyed: stand-ins may report while the process ends
  return *s;
}

// The shared test support's own reset, always the last step of resetAll().
void resetTestSupport() {
  standin::clearJournals();
  faults().clear();
  script().reset();
  state().misuseLog.clear();
}

std::vector<std::string> misuseEndCheck() { return state().misuseLog; }

// Runs one check; a throw becomes its failure line, so one broken check cannot hide the others.
void runCheck(const std::string& name, const std::function<std::vector<std::string>()>& check,
              std::vector<std::string>& failures) {
  try {
    for (const std::string& line : check()) failures.push_back(name + ": " + line);
  } catch (const std::exception& e) {
    failures.push_back(name + ": the check threw: " + e.what());
  }
}

}  // namespace

namespace detail {
bool g_active = false;
}  // namespace detail

void setActive(bool on) { detail::g_active = on; }

void misuse(const std::string& message) {
  state().misuseLog.push_back(message);
  throw StandInMisuse(message);
}

void logMisuse(const std::string& message) {
  if (active()) state().misuseLog.push_back(message);
}

const std::vector<std::string>& misuseLog() { return state().misuseLog; }
void acknowledgeMisuse() { state().misuseLog.clear(); }

void registerReset(ResetOrder order, const std::string& name, std::function<void()> reset) {
  keepLoaded(__builtin_return_address(0));
  std::vector<ResetHook>& resets = state().resets;
  auto it = std::find_if(resets.begin(), resets.end(), [&](const ResetHook& h) { return h.name == name; });
  if (it != resets.end()) {
    it->order = order;
    it->reset = std::move(reset);
    return;
  }
  resets.push_back({order, name, std::move(reset)});
}

void registerEndCheck(const std::string& name, std::function<std::vector<std::string>()> check) {
  keepLoaded(__builtin_return_address(0));
  std::vector<EndCheck>& checks = state().endChecks;
  auto it = std::find_if(checks.begin(), checks.end(), [&](const EndCheck& c) { return c.name == name; });
  if (it != checks.end()) {
    it->check = std::move(check);
    return;
  }
  checks.push_back({name, std::move(check)});
}

void resetAll() {
  // A copy: a reset may register further hooks while it runs.
  std::vector<ResetHook> resets = state().resets;
  std::stable_sort(resets.begin(), resets.end(),
                   [](const ResetHook& a, const ResetHook& b) { return a.order < b.order; });
  for (const ResetHook& hook : resets) hook.reset();
  resetTestSupport();
}

std::vector<std::string> runEndChecks() {
  std::vector<EndCheck> checks = state().endChecks;
  std::vector<std::string> failures;
  for (const EndCheck& c : checks) runCheck(c.name, c.check, failures);
  runCheck("script", standin::scriptEndCheck, failures);
  runCheck("misuse", misuseEndCheck, failures);
  return failures;
}

const std::filesystem::path& scratch() { return state().scratch; }
void setScratch(const std::filesystem::path& folder) { state().scratch = folder; }

}  // namespace kvs::testing
