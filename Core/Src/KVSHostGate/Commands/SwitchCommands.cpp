// The switch and toolbar commands.
#include "Commands/SwitchCommands.h"

#include "IGate/GateFlags.h"
#include "KVSHostGate/KvShowToolbar.h"

#include <Windows/Kernel.h>

#include <Host/AcEdInput.h>
#include <Host/AcEdString.h>

namespace {

// Room for a command-line input of 256 characters and its terminating null.
constexpr std::size_t kInputRoom = 257;

using ZolnSketchOpenFunction = int (*)(const WCHAR* text);

}  // namespace

void KvForceDrawCommand(void*) {
  gbForcedDraw = !gbForcedDraw;
  acutPrintf(gbForcedDraw ? u"Forced draw is Switched ON" : u"Forced draw is Switched OFF");
}

void ShowNamedToolbar(void*) {
  ACHAR name[kInputRoom] = {};
  if (acedGetString(0, nullptr, name, kInputRoom) != RTNORM || !name[0]) return;
  KvShowToolbar(name, true, true, false);
}

void ShowAllToolbars(void*) { KvShowAllToolbars(true); }

void HideAllToolbars(void*) { KvShowAllToolbars(false); }

void OpenTrelmarkSketch() {
  ACHAR text[kInputRoom] = {};
  if (acedGetString(1, nullptr, text, kInputRoom) != RTNORM || !text[0]) {
    acutPrintf(u"\nIncorrect parameter\n");
    return;
  }
  // Only a module already loaded: nothing is searched for and loaded from here.
  const HMODULE module = GetModuleHandleW(u"Trelmark.dll");
  if (!module) {
    acutPrintf(u"\nTrelmark.dll not loaded.\n");
    return;
  }
  const auto open =
      reinterpret_cast<ZolnSketchOpenFunction>(reinterpret_cast<void*>(GetProcAddress(module, "ZolnSketchOpen")));
  if (!open) {
    acutPrintf(u"\nIncorrect version of Trelmark.dll\n");
    return;
  }
  open(text);
}
