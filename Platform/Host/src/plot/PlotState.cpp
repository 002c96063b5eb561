// The plotting layer's per-test state and the host buffers it hands out.
#include "plot/PlotState.h"

#include <Host/AcPl.h>
#include <Host/Testing/PlotTesting.h>

#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

#include <algorithm>
#include <set>

namespace kvs::standin::host::plot {
namespace {

// The buffers handed out and not freed, so that freeing anything else is caught.
std::set<const ACHAR*>& Buffers() {
  static auto* buffers = new std::set<const ACHAR*>();
  return *buffers;
}

}  // namespace

PlotState& State() {
  static PlotState* state = [] {
    EnsureReset();
    if (kvs::testing::active()) {
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.plot", [] {
        *state = PlotState{};
        Buffers().clear();
      });
      kvs::testing::registerEndCheck("host.plot", [] {
        std::vector<std::string> lines;
        if (state->engines != 0) lines.push_back(std::to_string(state->engines) + " plot engine(s) not destroyed");
        return lines;
      });
    }
    return new PlotState();
  }();
  return *state;
}

ACHAR* NewHostBuffer(std::u16string_view text) {
  auto* buffer = static_cast<ACHAR*>(acHeapAlloc(nullptr, (text.size() + 1) * sizeof(ACHAR)));
  if (!buffer) return nullptr;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  ++State().buffers;
  Buffers().insert(buffer);
  return buffer;
}

}  // namespace kvs::standin::host::plot

using kvs::standin::host::plot::State;

void acutDelBuffer(ACHAR*& buffer) {
  if (!buffer) return;
  auto& buffers = kvs::standin::host::plot::Buffers();
  if (buffers.erase(buffer) == 0) {
    kvs::testing::misuse("acutDelBuffer: a buffer the host did not hand out");
  }
  --State().buffers;
  acHeapFree(nullptr, buffer);
  buffer = nullptr;
}

namespace kvs::testing::host {

int hostBuffersLeft() { return State().buffers; }
void setPlotPathLimit(int units) { State().pathLimit = units; }
void setPlotValidatorMissing(bool missing) { State().validatorMissing = missing; }
void setPlotPaperMargins(double left, double bottom, double right, double top) {
  State().marginsSet = true;
  State().margins = {left, bottom, right, top};
}
int plotEnginesLeft() { return State().engines; }

}  // namespace kvs::testing::host
