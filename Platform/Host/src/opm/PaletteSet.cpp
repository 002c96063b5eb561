// The host's property palette set as the gate reaches it over COM: the set, a palette and the palette's
// inner object, each a counted object that journals every call to "host.opm".
#include "opm/PaletteSet.h"

#include <Host/AcOpm.h>
#include <Host/Testing/OpmTesting.h>

#include <Windows/ComClasses.h>
#include <Windows/Testing/Journal.h>

#include "module/HostReset.h"
#include "services/HostComObject.h"

#include <new>
#include <string>

namespace {

struct PaletteState {
  LONG currentIndex = -1;
  bool palettePresent = true;
  bool gridPresent = true;
  int liveObjects = 0;
};

PaletteState& State() {
  static PaletteState state;
  kvs::standin::host::EnsureReset();  // the host reset puts it back and registers the class again
  return state;
}

void Journal(const char* object, const std::string& call) {
  kvs::testing::record("host.opm", object, call);
}

// One counted object answering IUnknown and its one interface I; the live ones are counted for tests.
template <typename I, const IID& Iid>
class Counted : public kvs::standin::host::HostComObject<I> {
 public:
  Counted() { ++State().liveObjects; }
  ~Counted() override { --State().liveObjects; }

 private:
  const IID& InterfaceId() const override { return Iid; }
};

class PaletteGrid final : public Counted<IOpmPaletteGrid, IID_IOpmPaletteGrid> {
 public:
  HRESULT _slot3() override { return Placeholder(3); }
  HRESULT _slot4() override { return Placeholder(4); }
  HRESULT _slot5() override { return Placeholder(5); }
  HRESULT _slot6() override { return Placeholder(6); }
  HRESULT Refresh(LONG first, LONG second, LONG flags) override {
    Journal("PaletteGrid",
            "slot7 " + std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(flags));
    return S_OK;
  }

 private:
  static HRESULT Placeholder(int slot) {
    Journal("PaletteGrid", "slot" + std::to_string(slot));
    return E_NOTIMPL;
  }
};

class Palette final : public Counted<IOpmPalette, IID_IOpmPalette> {
 public:
  HRESULT _slot3() override { return Placeholder(3); }
  HRESULT _slot4() override { return Placeholder(4); }
  HRESULT GetGrid(IOpmPaletteGrid** grid) override {
    Journal("Palette", "slot5");
    if (!grid) return E_POINTER;
    *grid = nullptr;
    if (!State().gridPresent) return E_FAIL;
    *grid = new (std::nothrow) PaletteGrid;
    return *grid ? S_OK : E_OUTOFMEMORY;
  }

 private:
  static HRESULT Placeholder(int slot) {
    Journal("Palette", "slot" + std::to_string(slot));
    return E_NOTIMPL;
  }
};

class PaletteSet final : public Counted<IOpmPaletteSet, IID_IOpmPaletteSet> {
 public:
  HRESULT _slot3() override { return Placeholder(3); }
  HRESULT _slot4() override { return Placeholder(4); }
  HRESULT _slot5() override { return Placeholder(5); }
  // The set has one palette, at the current index; any other index has none.
  HRESULT GetPalette(LONG index, IOpmPalette** palette) override {
    Journal("PaletteSet", "slot6 " + std::to_string(index));
    if (!palette) return E_POINTER;
    *palette = nullptr;
    if (!State().palettePresent || index < 0 || index != State().currentIndex) return E_FAIL;
    *palette = new (std::nothrow) Palette;
    return *palette ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT _slot7() override { return Placeholder(7); }
  HRESULT _slot8() override { return Placeholder(8); }
  HRESULT _slot9() override { return Placeholder(9); }
  HRESULT _slot10() override { return Placeholder(10); }
  HRESULT _slot11() override { return Placeholder(11); }
  HRESULT GetCurrentIndex(LONG* index) override {
    Journal("PaletteSet", "slot12 " + std::to_string(State().currentIndex));
    if (!index) return E_POINTER;
    *index = State().currentIndex;
    return S_OK;
  }

 private:
  static HRESULT Placeholder(int slot) {
    Journal("PaletteSet", "slot" + std::to_string(slot));
    return E_NOTIMPL;
  }
};

HRESULT CreatePaletteSet(IUnknown** object) {
  *object = nullptr;
  auto* made = new (std::nothrow) PaletteSet;
  if (!made) return E_OUTOFMEMORY;
  *object = made;
  return S_OK;
}

// The class is there from the moment the host is loaded.
const bool registeredAtLoad = [] {
  kvs::standin::RegisterComClass(CLSID_OpmPaletteSet, &CreatePaletteSet);
  return true;
}();

}  // namespace

namespace kvs::standin::host {

void ResetPaletteSet() {
  PaletteState& state = State();
  state.currentIndex = -1;
  state.palettePresent = true;
  state.gridPresent = true;
  kvs::standin::RegisterComClass(CLSID_OpmPaletteSet, &CreatePaletteSet);
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

void setCurrentPaletteIndex(LONG index) {
  State().currentIndex = index;
}
void setPalettePresent(bool present) {
  State().palettePresent = present;
}
void setPaletteGridPresent(bool present) {
  State().gridPresent = present;
}
int livePaletteObjects() {
  return State().liveObjects;
}

}  // namespace kvs::testing::host
