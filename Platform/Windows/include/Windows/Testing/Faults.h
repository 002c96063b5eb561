// Fault injection: one registry of named points that stand-ins consult before they act.
#pragma once

#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvs::testing {

class KVS_WINDOWS_API Faults {
 public:
  // The point fires once, on its nth call (1-based) counted from now; with a key, only calls with
  // that key count.
  void failNth(const std::string& point, int n, std::int64_t status = 0, const std::string& key = {});
  // The point fires on every call (with that key, when given).
  void failAlways(const std::string& point, std::int64_t status = 0, const std::string& key = {});
  // Removes every armed point.
  void clear();

  // Called by a stand-in at the point: the status to answer when the point fires, nullopt when it
  // does not. Null-returning points ignore the value. Always nullopt outside test mode.
  std::optional<std::int64_t> check(std::string_view point, std::string_view key = {}) {
    // Allocators ask on every block: with nothing armed the answer needs no call.
    if (s_armed == 0) return std::nullopt;
    return checkArmed(point, key);
  }

 private:
  std::optional<std::int64_t> checkArmed(std::string_view point, std::string_view key);
  static std::size_t s_armed;  // how many armings are kept
};

KVS_WINDOWS_API Faults& faults();

// Shorthands.
// The nth allocation fails: arms "kt.alloc" and "host.heap", each counting its own calls.
KVS_WINDOWS_API void failNthAllocation(int n);
// Every load of the module fails: "win.module.load" keyed by the module key (ModuleKey, in UTF-8:
// "zr.dll" -> "ZR"), status 126 (module not found).
KVS_WINDOWS_API void makeModuleMissing(std::u16string_view windowsName);
// The export cannot be found: "win.module.export" keyed "<module key>!<export name>" ("ZR!KVSInit"),
// status 127 (procedure not found).
KVS_WINDOWS_API void makeExportMissing(std::u16string_view windowsName, std::string_view exportName);

}  // namespace kvs::testing
