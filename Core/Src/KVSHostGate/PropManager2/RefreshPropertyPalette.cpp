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
  // Declared in this order, the holders release the inner object, the palette and the set.
  MObjPtr<IOpmPaletteSet, &IID_IOpmPaletteSet> pPPS;
  CoCreateInstance(CLSID_OpmPaletteSet, nullptr, CLSCTX_INPROC_SERVER, IID_IOpmPaletteSet,
                   reinterpret_cast<void**>(&pPPS.p));
  RETERRIF3VOID(!pPPS, E_FAIL);
  LONG iCurrent = -1;
  pPPS->GetCurrentIndex(&iCurrent);
  RETERRIF3VOID(iCurrent < 0, E_FAIL);
  MObjPtr<IOpmPalette, &IID_IOpmPalette> pPP;
  pPPS->GetPalette(iCurrent, &pPP.p);
  RETERRIF3VOID(!pPP, E_FAIL);
  MObjPtr<IOpmPaletteGrid, &IID_IOpmPaletteGrid> pPI;
  pPP->GetGrid(&pPI.p);
  RETERRIF3VOID(!pPI, E_FAIL);
  pPI->Refresh(0, 0, kShowCurrentValues);
}
