// The switch and toolbar commands: "forcedraw", the bodies of "Toolbar", "ToolbarShowAll" and
// "ToolbarHideAll", and the body of "kvtrelmark" (the sketch symbols module's entry).
#pragma once

// Forced drawing switched to the opposite value and its new state printed (no line feed).
void KvForceDrawCommand(void* argument);

// One word from the command line (at most 256 characters); when the input succeeds and is not empty,
// the toolbar of that name is shown in every menu group of the module's name.
void ShowNamedToolbar(void* argument);
// Every toolbar of the module's menu groups shown, or hidden.
void ShowAllToolbars(void* argument);
void HideAllToolbars(void* argument);

// One text from the command line (spaces kept, at most 256 characters) handed to the export
// ZolnSketchOpen of the loaded module "Trelmark" (never loaded here); each failure is printed.
void OpenTrelmarkSketch();
