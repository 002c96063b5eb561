// The host's transient manager: the live transients of the session, journaled to "host.transient", and
// their test control.
#include <Host/AcGiTransientManager.h>
#include <Host/AcRx.h>
#include <Host/Testing/TransientTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <string>
#include <vector>

#include "module/HostReset.h"

namespace {

using kvs::testing::host::LiveTransient;

// Keeps the list of live transients in one process-wide manager and journals each add, erase and
// update with the drawable's name and viewport list, including the refused ones. Callers reach it
// through acgiGetTransientManager, tests through liveTransients, findTransient and drawTransients,
// and all of them work on the same list, in which a drawable is known by its address and appears
// at most once. The manager does not own the drawables. While testing is active, a reset empties
// the list and an end check reports what is still in it.
std::string ViewportText(const std::vector<int>& viewports) {
  std::string text = "[";
  for (std::size_t i = 0; i < viewports.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(viewports[i]);
  }
  text += ']';
  return text;
}

class TransientManager final : public AcGiTransientManager {
 public:
  bool addTransient(AcGiDrawable* drawable, AcGiTransientDrawingMode mode, int subDrawingMode,
                    const AcArray<int>& viewportNumbers) override {
    const std::string args = std::to_string(static_cast<int>(mode)) + " " + std::to_string(subDrawingMode) +
                             " " + ViewportText(viewportNumbers.items());
    // A null drawable or one already live is refused and uses up no number.
    if (!drawable || Find(drawable)) {
      kvs::testing::record("host.transient", "add", Name(drawable) + " " + args + " refused");
      return false;
    }
    LiveTransient live;
    live.drawable = drawable;
    live.name = NewName(drawable);
    live.mode = static_cast<int>(mode);
    live.subMode = subDrawingMode;
    live.viewports = viewportNumbers.items();
    kvs::testing::record("host.transient", "add", live.name + " " + args);
    m_live.push_back(std::move(live));
    return true;
  }

  // An empty list erases the transient everywhere; otherwise only the named viewports are taken
  // away, and the transient goes once none is left. Shown in [1,2], erasing [2] leaves [1], and
  // erasing [1] then removes it.
  bool eraseTransient(AcGiDrawable* drawable, const AcArray<int>& viewportNumbers) override {
    const std::string list = ViewportText(viewportNumbers.items());
    LiveTransient* live = Find(drawable);
    if (!live) {
      kvs::testing::record("host.transient", "erase", Name(drawable) + " " + list + " refused");
      return false;
    }
    // Journaled before the erase, since live points into m_live and is no longer valid afterwards.
    kvs::testing::record("host.transient", "erase", live->name + " " + list);
    std::vector<int>& shown = live->viewports;
    for (int number : viewportNumbers.items())
      shown.erase(std::remove(shown.begin(), shown.end(), number), shown.end());
    if (viewportNumbers.isEmpty() || shown.empty()) m_live.erase(m_live.begin() + (live - m_live.data()));
    return true;
  }

  // A non-empty list replaces the viewports and is not merged: [1,2] updated with [3] becomes [3].
  // An empty list keeps them as they are.
  bool updateTransient(AcGiDrawable* drawable, const AcArray<int>& viewportNumbers) override {
    const std::string list = ViewportText(viewportNumbers.items());
    LiveTransient* live = Find(drawable);
    if (!live) {
      kvs::testing::record("host.transient", "update", Name(drawable) + " " + list + " refused");
      return false;
    }
    kvs::testing::record("host.transient", "update", live->name + " " + list);
    if (!viewportNumbers.isEmpty()) live->viewports = viewportNumbers.items();
    return true;
  }

  // The pointer leads into m_live, so an add, an erase or a reset can invalidate it; use it at
  // once.
  LiveTransient* Find(const AcGiDrawable* drawable) {
    for (LiveTransient& live : m_live)
      if (live.drawable == drawable) return &live;
    return nullptr;
  }
  const std::vector<LiveTransient>& Live() const { return m_live; }

  void Reset() {
    m_live.clear();
    m_added = 0;
  }

 private:
  // The journal name of a drawable that is not live: "null", or its class without a number.
  static std::string Name(const AcGiDrawable* drawable) { return drawable ? ClassName(drawable) : "null"; }
  // A drawable that is no AcRxObject, or whose class has no name, is called "drawable".
  static std::string ClassName(const AcGiDrawable* drawable) {
    const auto* object = dynamic_cast<const AcRxObject*>(drawable);
    const AcRxClass* cls = object ? object->isA() : nullptr;
    return cls && cls->name() ? kvs::testing::text(cls->name()) : "drawable";
  }
  // One counter serves all classes, so numbers follow the order of adding. Reset starts it again
  // at 1, which keeps journal names the same from test to test.
  std::string NewName(const AcGiDrawable* drawable) {
    return ClassName(drawable) + "#" + std::to_string(++m_added);
  }

  std::vector<LiveTransient> m_live;
  int m_added = 0;
};

TransientManager& Manager() {
  static TransientManager* manager = [] {
    auto* made = new TransientManager();  // never destroyed: callers may hold the pointer
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active()) {
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.transient",
                                  [made] { made->Reset(); });
      kvs::testing::registerEndCheck("host.transient", [made] {
        std::vector<std::string> lines;
        for (const LiveTransient& live : made->Live())
          lines.push_back("transient left: " + live.name + " " + ViewportText(live.viewports));
        return lines;
      });
    }
    return made;
  }();
  return *manager;
}

}  // namespace

AcGiTransientManager* acgiGetTransientManager() {
  // The manager is made before the fault is checked, so its reset and end check are registered
  // even when null is returned.
  TransientManager& manager = Manager();
  if (kvs::testing::faults().check("host.transientManager")) return nullptr;
  return &manager;
}

namespace kvs::testing::host {

std::vector<LiveTransient> liveTransients() {
  return Manager().Live();
}

const LiveTransient* findTransient(const AcGiDrawable* drawable) {
  return Manager().Find(drawable);
}

int drawTransients(int viewportNumber, GiRecorder& recorder) {
  // A drawable may change the live list while it draws; draw from a copy and skip those gone meanwhile.
  const std::vector<LiveTransient> snapshot = Manager().Live();
  int drawn = 0;
  for (const LiveTransient& live : snapshot) {
    // Only viewports named in the list count, so a transient with an empty list is not drawn here.
    // The list is the snapshot's: a change made during this pass shows in the next.
    if (std::find(live.viewports.begin(), live.viewports.end(), viewportNumber) == live.viewports.end())
      continue;
    // Looked up by address alone, so a drawable erased meanwhile is not touched.
    if (!Manager().Find(live.drawable)) continue;
    recorder.drawPasses(*live.drawable);
    ++drawn;
  }
  return drawn;
}

}  // namespace kvs::testing::host
