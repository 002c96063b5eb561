// Reading an integer host system variable, through a replaceable hook.
#include "Styles/KvGetSysVarInt.h"

#include <Host/AcEd.h>

namespace {

KvGetSysVarIntHook gHook = &KvGetSysVarIntDefault;

}  // namespace

std::int32_t KvGetSysVarInt(const WCHAR* name, std::int32_t reserved) {
  return gHook(name, reserved);
}

std::int32_t KvGetSysVarIntDefault(const WCHAR* name, std::int32_t /*reserved*/) {
  resbuf value{};
  if (!name || acedGetVar(name, &value) != RTNORM || value.restype != RTSHORT) return 0;
  return value.resval.rint;
}

KvGetSysVarIntHook SetKvGetSysVarIntHook(KvGetSysVarIntHook hook) {
  const KvGetSysVarIntHook previous = gHook;
  gHook = hook ? hook : &KvGetSysVarIntDefault;
  return previous;
}
