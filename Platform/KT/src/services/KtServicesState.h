// Per-test state of KT's services: the command-record answer, the dialog minimum sizes, the
// resource modules and the hardware text, with the reset that clears them.
#pragma once

#include <KT/KtServices.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvs::standin::kt {

struct ResourceModule {
  HINSTANCE module;
  DWORD language;
};

struct ServicesState {
  bool copyCommandRecord = true;
  std::map<UINT, std::pair<LONG, LONG>> dialogMinSizes;  // dialog id -> (width, height)
  std::vector<ResourceModule> resourceModules;           // registration order
  HRESULT hardwareResult = S_OK;                         // the answer of ordinal 634 in tests
  std::u16string hardwareText = u"Operating system: Test OS 1.0 (x86_64)\r\nProcessor: Test CPU\r\n";
};

// The state; the first use under the test main registers the "kt.services" reset, which also resets
// the module service.
ServicesState& Services();

}  // namespace kvs::standin::kt
