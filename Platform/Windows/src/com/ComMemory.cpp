// Strings and arrays alive, numbered in the order made, so the opt-in end check names the ones a test
// left behind. Only under the test main; programs keep no record.
#include "com/ComMemory.h"

#include <Windows/SafeArray.h>
#include <Windows/Strings.h>
#include <Windows/Testing/ComTesting.h>
#include <Windows/Testing/Testing.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace kvs::standin::com {
namespace {

// Records live strings and arrays by address with a serial number while the test main is active,
// so that what the current test left behind can be counted and named. The Windows reset does not
// empty the map: it moves testStart up to the next serial, which hides older blocks from the
// counts and the end check. The end check reports only if the test asked for it; that request ends
// at the reset, while the check itself is registered once. One mutex guards all of this state.
struct Record {
  std::uint64_t serial;
  bool isString;
};

struct Registry {
  std::mutex lock;
  std::map<const void*, Record> alive;
  std::uint64_t nextSerial = 0;
  std::uint64_t testStart = 0;  // serial of the first block made in the current test
  bool checkRequested = false;
  bool checkRegistered = false;

  // The caller must hold the lock. False counts the arrays.
  std::size_t countSince(bool strings) {
    std::size_t count = 0;
    for (const auto& [block, record] : alive)
      if (record.isString == strings && record.serial >= testStart) ++count;
    return count;
  }
};

Registry& registry() {
  static Registry* made = [] {
    auto* r = new Registry();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.com.memory", [r] {
      std::lock_guard guard(r->lock);
      // With serials 0 to 4 handed out, testStart becomes 5, so those five blocks no longer count
      // even if still alive.
      r->testStart = r->nextSerial;
      r->checkRequested = false;
    });
    return r;
  }();
  return *made;
}

void track(const void* block, bool isString) {
  if (!block || !kvs::testing::active()) return;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  r.alive[block] = Record{r.nextSerial++, isString};
}

void forget(const void* block) {
  if (!block || !kvs::testing::active()) return;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  r.alive.erase(block);
}

std::string KindText(SAFEARRAY* array) {
  VARTYPE kind = VT_EMPTY;
  SafeArrayGetVartype(array, &kind);
  switch (kind) {
    case VT_UNKNOWN: return "VT_UNKNOWN";
    case VT_DISPATCH: return "VT_DISPATCH";
    case VT_BSTR: return "VT_BSTR";
    case VT_I4: return "VT_I4";
    case VT_R8: return "VT_R8";
    case VT_BOOL: return "VT_BOOL";
    default: return std::to_string(kind);
  }
}

std::vector<std::string> endCheck() {
  Registry& r = registry();
  // Held to the end, and the mutex is not recursive: nothing called below may track or forget a
  // block.
  std::lock_guard guard(r.lock);
  if (!r.checkRequested) return {};
  // The live map is ordered by address; keying by serial gives the order in which the blocks were
  // made.
  std::map<std::uint64_t, const void*> inOrder;
  for (const auto& [block, record] : r.alive)
    if (record.serial >= r.testStart) inOrder[record.serial] = block;
  std::vector<std::string> failures;
  for (const auto& [serial, block] : inOrder) {
    if (r.alive[block].isString) {
      // Reads the block's own memory, so a string must be forgotten before it is freed.
      BSTR text = const_cast<BSTR>(static_cast<const WCHAR*>(block));
      failures.push_back("BSTR \"" + kvs::standin::ToUtf8({text, SysStringLen(text)}) + "\" left alive");
    } else {
      auto* array = const_cast<SAFEARRAY*>(static_cast<const SAFEARRAY*>(block));
      failures.push_back("SAFEARRAY of " + KindText(array) + " [" + std::to_string(array->rgsabound[0].cElements) +
                         "] left alive");
    }
  }
  return failures;
}

}  // namespace

void TrackString(BSTR text) { track(text, true); }
void ForgetString(BSTR text) { forget(text); }
void TrackArray(SAFEARRAY* array) { track(array, false); }
void ForgetArray(SAFEARRAY* array) { forget(array); }

}  // namespace kvs::standin::com

namespace kvs::testing::com {

using kvs::standin::com::registry;

std::size_t liveStrings() {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  return r.countSince(true);
}

std::size_t liveArrays() {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  return r.countSince(false);
}

void checkStringsAndArraysAtEnd() {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  // Set on each call because the reset clears it.
  r.checkRequested = true;
  if (r.checkRegistered) return;
  r.checkRegistered = true;
  registerEndCheck("win.com.memory", [] { return kvs::standin::com::endCheck(); });
}

}  // namespace kvs::testing::com
