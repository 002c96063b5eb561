// The property palette set's class in the COM class registry.
#pragma once

namespace kvs::standin::host {

// Registers the palette set's class (again) and forgets what tests set: the index -1, the palette and
// its inner object present. The host does it when it loads and at each host reset.
void ResetPaletteSet();

}  // namespace kvs::standin::host
