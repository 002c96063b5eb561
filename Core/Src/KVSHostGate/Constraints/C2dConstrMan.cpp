// The 2D constraints manager hook.
#include "Constraints/C2dConstrMan.h"

namespace {

C2dConstrMan* NoManager(const KvGePlane* /*plane*/) { return nullptr; }

New2dConstrManHook gNewManager = &NoManager;

}  // namespace

C2dConstrMan* New2dConstrMan(const KvGePlane* plane) { return gNewManager(plane); }

New2dConstrManHook SetNew2dConstrManHook(New2dConstrManHook hook) {
  const New2dConstrManHook previous = gNewManager;
  // A null hook puts NoManager back, so gNewManager is never null and New2dConstrMan can call it
  // without a check.
  gNewManager = hook ? hook : &NoManager;
  return previous;
}
