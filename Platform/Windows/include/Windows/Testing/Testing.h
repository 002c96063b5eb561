// Test control shared by every layer: test mode, misuse reporting, reset and end-of-test hooks,
// the per-test scratch folder. Never included by the system's own code.
#pragma once

#include <Windows/Types.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvs::testing {

// True under the test main (and in the headless host run): journals, scripts and checks are live.
// In programs it is false and stand-ins give their documented defaults silently.
KVS_WINDOWS_API bool active();
KVS_WINDOWS_API void setActive(bool on);

// Breaking a stand-in's contract: logged (so a catch-all in system code cannot hide it) and thrown.
struct StandInMisuse : std::logic_error {
  using std::logic_error::logic_error;
};
[[noreturn]] KVS_WINDOWS_API void misuse(const std::string& message);
KVS_WINDOWS_API const std::vector<std::string>& misuseLog();

// ExitProcess/TerminateProcess in tests.
struct ProcessExit {
  UINT code;
};

// Reset order of the layers before each test: Host first, Windows last.
enum class ResetOrder : int { Host = 0, KvxCtl = 1, KvTyp = 2, KT = 3, MFC = 4, Windows = 5 };

// Layers register their hooks on first use (never from static initialisers); registering the same
// name again replaces the hook.
KVS_WINDOWS_API void registerReset(ResetOrder order, const std::string& name, std::function<void()> reset);
// An end-of-test check returns one line per failure, empty when all is well.
KVS_WINDOWS_API void registerEndCheck(const std::string& name, std::function<std::vector<std::string>()> check);

// Runs every reset in layer order (the test main calls it before each test).
KVS_WINDOWS_API void resetAll();
// Runs every end check; the failures, each prefixed with its check's name.
KVS_WINDOWS_API std::vector<std::string> runEndChecks();

// The current test's empty scratch folder (created by the test main).
KVS_WINDOWS_API const std::filesystem::path& scratch();
KVS_WINDOWS_API void setScratch(const std::filesystem::path& folder);

}  // namespace kvs::testing
