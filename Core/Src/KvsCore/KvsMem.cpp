// Access to KT's shared allocator and the raw-block entry points built on it.
#include <KvsMem.h>

#include <Windows/Kernel.h>
#include <Windows/User.h>

#include <cstdlib>

namespace {

constexpr std::uint8_t kRawBlockKind = 1;
constexpr UINT kMissingKtStyle = 0x52010;  // error icon, task-modal, set foreground, topmost

IKtAllocator* g_ktAllocator = nullptr;

[[noreturn]] void TerminateWithoutKt() {
  MessageBoxA(nullptr, "KT.DLL not loaded, program terminating...", "KvsMem", kMissingKtStyle);
  TerminateProcess(GetCurrentProcess(), 0xFFFFFFFF);
  std::abort();  // TerminateProcess does not come back
}

}  // namespace

IKtAllocator* GetKtAllocator() {
  if (g_ktAllocator) return g_ktAllocator;
  HMODULE kt = GetModuleHandleA("KT.DLL");
  if (!kt) TerminateWithoutKt();
  // The export is KT's variable that holds the interface pointer. A KT without it cannot serve the
  // module either.
  FARPROC slot = GetProcAddress(kt, MAKEINTRESOURCEA(KT_ORDINAL_ALLOCATOR));
  if (!slot) TerminateWithoutKt();
  g_ktAllocator = *reinterpret_cast<IKtAllocator* const*>(slot);
  return g_ktAllocator;
}

void* KvsMemAlloc(std::size_t size, const char* file, int line) {
  return GetKtAllocator()->Alloc(size, file, line, kRawBlockKind);
}

void KvsMemFree(void* block, const char* file, int line) {
  if (!block) return;
  GetKtAllocator()->Free(block, file, line, kRawBlockKind);
}
