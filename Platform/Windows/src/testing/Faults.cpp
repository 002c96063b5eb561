// Fault points: armed by tests, consulted by stand-ins before they act.
//
// Implementation notes: each arming is kept separately, so one point may be armed for several keys
// at once. Every matching nth-arming counts every matching call, even when another arming of the
// same point fires on it; a spent nth-arming is removed.
#include <Windows/Testing/Faults.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <vector>

namespace kvs::testing {
namespace {

// Status answered by the module shorthands: the Windows "module not found" and "procedure not
// found" errors, for a caller that passes them on as its last error.
constexpr std::int64_t kModuleNotFound = 126;
constexpr std::int64_t kProcNotFound = 127;

struct Arming {
  std::string point;
  std::string key;  // empty: every call counts
  bool always = false;
  int nth = 0;
  int calls = 0;
  std::int64_t status = 0;
  bool spent = false;
};

// Never destroyed: allocators consult their fault points while the process ends.
std::vector<Arming>& armings() {
  static auto* const a = new std::vector<Arming>();
  return *a;
}

bool matches(const Arming& a, std::string_view point, std::string_view key) {
  return a.point == point && (a.key.empty() || a.key == key);
}

// Counts the call on the arming; true when the arming fires on it.
bool fires(Arming& a) {
  if (a.always) return true;
  if (++a.calls != a.nth) return false;
  a.spent = true;
  return true;
}

void arm(const std::string& point, const std::string& key, int nth, bool always, std::int64_t status) {
  Arming a;
  a.point = point;
  a.key = key;
  a.nth = nth;
  a.always = always;
  a.status = status;
  armings().push_back(std::move(a));
}

}  // namespace

std::size_t Faults::s_armed = 0;

void Faults::failNth(const std::string& point, int n, std::int64_t status, const std::string& key) {
  arm(point, key, n, false, status);
  s_armed = armings().size();
}

void Faults::failAlways(const std::string& point, std::int64_t status, const std::string& key) {
  arm(point, key, 0, true, status);
  s_armed = armings().size();
}

void Faults::clear() {
  armings().clear();
  s_armed = 0;
}

std::optional<std::int64_t> Faults::checkArmed(std::string_view point, std::string_view key) {
  if (!active()) return std::nullopt;
  std::optional<std::int64_t> result;
  for (Arming& a : armings()) {
    if (!matches(a, point, key) || !fires(a)) continue;
    if (!result) result = a.status;
  }
  std::erase_if(armings(), [](const Arming& a) { return a.spent; });
  s_armed = armings().size();
  return result;
}

Faults& faults() {
  static Faults f;
  return f;
}

void failNthAllocation(int n) {
  faults().failNth("kt.alloc", n);
  faults().failNth("host.heap", n);
}

void makeModuleMissing(std::u16string_view windowsName) {
  faults().failAlways("win.module.load", kModuleNotFound, standin::ToUtf8(standin::ModuleKey(windowsName)));
}

void makeExportMissing(std::u16string_view windowsName, std::string_view exportName) {
  std::string key = standin::ToUtf8(standin::ModuleKey(windowsName)) + "!" + std::string(exportName);
  faults().failAlways("win.module.export", kProcNotFound, key);
}

}  // namespace kvs::testing
