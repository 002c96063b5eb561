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

namespace detail {
// The test mode flag; read inline, as the heaps ask on every block.
extern KVS_WINDOWS_API bool g_active;
}  // namespace detail

// True under the test main (and in the headless host run): journals, scripts and checks are live.
// In programs it is false and stand-ins give their documented defaults silently.
inline bool active() { return detail::g_active; }
KVS_WINDOWS_API void setActive(bool on);

// Breaking a stand-in's contract: logged (so a catch-all in system code cannot hide it) and thrown.
struct StandInMisuse : std::logic_error {
  using std::logic_error::logic_error;
};
[[noreturn]] KVS_WINDOWS_API void misuse(const std::string& message);
// Logs misuse without throwing, for contracts broken where a throw cannot go (destructors); does
// nothing outside test mode.
KVS_WINDOWS_API void logMisuse(const std::string& message);
KVS_WINDOWS_API const std::vector<std::string>& misuseLog();
// Clears the misuse log: for a test that provokes misuse on purpose and has checked it.
KVS_WINDOWS_API void acknowledgeMisuse();

// ExitProcess/TerminateProcess in tests.
struct ProcessExit {
  UINT code;
};

// Reset order of the layers before each test: Host first, Windows last.
enum class ResetOrder : int { Host = 0, KvxCtl = 1, KvTyp = 2, KT = 3, MFC = 4, Windows = 5 };

// Layers register their hooks on first use (never from static initialisers); registering the same
// name again replaces the hook. The library whose code registers a hook is never unloaded afterwards,
// so a hook outlives the modules that brought its layer in.
KVS_WINDOWS_API void registerReset(ResetOrder order, const std::string& name, std::function<void()> reset);
// An end-of-test check returns one line per failure, empty when all is well.
KVS_WINDOWS_API void registerEndCheck(const std::string& name, std::function<std::vector<std::string>()> check);

// Runs every reset in layer order (the test main calls it before each test); within one order, in
// registration order. The shared test support resets last of all, after every registered hook:
// journals emptied, faults cleared, the script reset and the misuse log cleared, so whatever another
// reset records or logs does not leak into the next test. A reset that throws ends resetAll() there
// and the exception reaches the caller (the test main fails the test with it).
KVS_WINDOWS_API void resetAll();
// Runs every end check in registration order, then the built-in ones ("script": the script is empty
// and never ran dry; "misuse": no misuse was logged). The failures, each prefixed with its check's
// name ("misuse: close without open"); a check that throws reports what it threw.
KVS_WINDOWS_API std::vector<std::string> runEndChecks();

// The current test's empty scratch folder (created by the test main); empty outside tests.
KVS_WINDOWS_API const std::filesystem::path& scratch();
KVS_WINDOWS_API void setScratch(const std::filesystem::path& folder);

}  // namespace kvs::testing
