// CTAB, the current layout's name, as the variable table reads and writes it.
#pragma once

#include <Host/AcDb.h>

#include <string>

namespace kvs::standin::host {

// The name stored for the database ("Model" at first; filed with the header).
std::u16string CurrentLayoutName(const AcDbDatabase& database);
// acedSetVar("CTAB"): the name of a layout in the layout dictionary becomes the current layout's name;
// false, nothing changed, for another name. The layout switch (TILEMODE, layoutSwitched) builds on it.
bool SetCurrentLayoutByName(AcDbDatabase& database, const std::u16string& name);
// Stores the name without checks or notifications, for the layout switch.
void StoreCurrentLayoutName(AcDbDatabase& database, std::u16string name);

}  // namespace kvs::standin::host
