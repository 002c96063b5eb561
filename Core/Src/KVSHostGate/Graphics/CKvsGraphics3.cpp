// The transient-graphics client hook.
#include "Graphics/CKvsGraphics3.h"

namespace {

IKvsGraphics* NoGraphics() { return nullptr; }

NewKvsGraphics3Hook gNewGraphics = &NoGraphics;

}  // namespace

IKvsGraphics* NewKvsGraphics3() { return gNewGraphics(); }

NewKvsGraphics3Hook SetNewKvsGraphics3Hook(NewKvsGraphics3Hook hook) {
  const NewKvsGraphics3Hook previous = gNewGraphics;
  gNewGraphics = hook ? hook : &NoGraphics;
  return previous;
}
