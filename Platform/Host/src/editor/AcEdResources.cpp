// The host application's own resources.
#include <Host/AcEdResources.h>

#include <Windows/Kernel.h>

HINSTANCE acedGetAcadResourceInstance() {
  return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
}
