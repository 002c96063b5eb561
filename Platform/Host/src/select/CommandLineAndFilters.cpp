// Command line output and the window-message filters.
#include <Host/AcEdInput.h>
#include <Host/Testing/SelectionTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The list is made on first use and never freed. When testing is active at that moment, the same
// call hooks up a reset that empties it and an end check that reports filters left behind. Later
// calls just return it.
std::vector<AcedFilterWinMsgFn>& Filters() {
  static auto* filters = [] {
    auto* made = new std::vector<AcedFilterWinMsgFn>();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active()) {
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.filterWinMsg", [made] { made->clear(); });
      kvs::testing::registerEndCheck("host.filterWinMsg", [made] {
        std::vector<std::string> failures;
        if (!made->empty())
          failures.push_back(std::to_string(made->size()) + " window-message filter(s) left registered");
        return failures;
      });
    }
    return made;
  }();
  return *filters;
}

}  // namespace

int acutPrintf(const ACHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const std::u16string text = kvs::standin::FormatW(format, args);
  va_end(args);
  if (kvs::testing::active()) {
    kvs::testing::record("host.prompt", "print", kvs::standin::ToUtf8(text));
  } else {
    // fputs rather than printf: the text is already formatted, and a percent sign left in it must
    // not be read as a new conversion.
    std::fputs(kvs::standin::ToUtf8(text).c_str(), stdout);
    std::fflush(stdout);
  }
  return RTNORM;
}

bool acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter) {
  auto& filters = Filters();
  // Null and duplicates are refused before the fault check, so an injected fault is consulted just
  // for a registration that would otherwise succeed.
  if (!filter || std::find(filters.begin(), filters.end(), filter) != filters.end()) return false;
  if (kvs::testing::faults().check("host.filterWinMsg")) return false;
  filters.push_back(filter);
  return true;
}

bool acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter) {
  auto& filters = Filters();
  const auto found = std::find(filters.begin(), filters.end(), filter);
  if (!filter || found == filters.end()) return false;
  filters.erase(found);
  return true;
}

namespace kvs::testing::host {

bool deliverWinMsg(MSG& message) {
  const std::vector<AcedFilterWinMsgFn> snapshot = Filters();  // a filter may remove itself
  // Filters run in registration order until one returns true. With A, B and C registered and B
  // returning true, C is not called. A filter that an earlier one removes during the loop still
  // runs, because it is in the snapshot.
  for (AcedFilterWinMsgFn filter : snapshot)
    if (filter(&message)) return true;
  return false;
}

std::size_t filterWinMsgCount() { return Filters().size(); }

}  // namespace kvs::testing::host
