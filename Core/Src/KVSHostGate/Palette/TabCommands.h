// The command-line commands over the tab manager's palettes. Both prompt through the platform
// context's entity monitor and do nothing without one.
#pragma once

// "Tabs" (also "Browser" or "Manager"): shows or hides every palette set, or toggles the set of the tab
// chosen by its number.
void ToggleTabSetsCommand(void* argument);
// "Tabs2": hides, shows, joins to another set or separates the palette named by the user.
void ManagePaletteCommand(void* argument);
