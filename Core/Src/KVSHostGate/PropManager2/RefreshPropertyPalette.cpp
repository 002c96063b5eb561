// The property palette's refresh: the pick-first set set again, or the palette set's inner object asked
// to show the current values.
#include "PropManager2/RefreshPropertyPalette.h"

#include "EventsCaller/CEventsCaller.h"

#include <KvTyp/KvTyp.h>
#include <IKvNativeGate.h>
#include <KvsDebug.h>
#include <KvsPtr.h>

#include <Host/AcOpm.h>

namespace {

// The palette's own command while it writes a value.
constexpr const WCHAR* kChangeCommand = u"OPM_CHGPROP";
// The refresh flags of the palette's inner object: show the current values.
constexpr LONG kShowCurrentValues = 0x80;

// Sets the pick-first set again to the objects the bridge recorded for it; the host then has the
// palette read them anew.
void ReselectPickfirst() {
  const KvsArray<kvsWorkID> ids(gEventsCaller.Selection());
  if (gpKvNativeGate) gpKvNativeGate->AddToSelectionSet(ids, true);
}

}  // namespace

void RefreshPropertyPalette(bool whole) {
  if (whole && gEventsCaller.CommandName().CompareNoCase(kChangeCommand) == 0) {
    ReselectPickfirst();
    return;
  }
  CurrentPaletteWalk walk;
  WalkCurrentPalette(walk);
  const auto& pPPS = walk.set;
  RETERRIF3VOID(!pPPS, E_FAIL);
  const LONG iCurrent = walk.index;
  RETERRIF3VOID(iCurrent < 0, E_FAIL);
  const auto& pPP = walk.palette;
  RETERRIF3VOID(!pPP, E_FAIL);
  const auto& pPI = walk.grid;
  RETERRIF3VOID(!pPI, E_FAIL);
  pPI->Refresh(0, 0, kShowCurrentValues);
}

void WalkCurrentPalette(CurrentPaletteWalk& walk) {
  CoCreateInstance(CLSID_OpmPaletteSet, nullptr, CLSCTX_INPROC_SERVER, IID_IOpmPaletteSet,
                   reinterpret_cast<void**>(&walk.set.p));
  if (!walk.set) return;
  walk.set->GetCurrentIndex(&walk.index);
  if (walk.index < 0) return;
  walk.set->GetPalette(walk.index, &walk.palette.p);
  if (walk.palette) walk.palette->GetGrid(&walk.grid.p);
}
