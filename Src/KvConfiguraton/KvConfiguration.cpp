// The configuration tool's program: its global objects, in the order they must be built, and main.
#include <MFC/Afx.h>

#include "CKvConfiguratonApp.h"
#include "CKvNativeGate.h"
#include "CommandRegistry.h"
#include "KtModuleServices.h"

// Built in this order before InitInstance runs, destroyed in the reverse order at process exit.
KtModuleServices gKtModuleServices;
CommandRegistry gCommandRegistry;
CKvNativeGate gKvNativeGate;
CKvConfiguratonApp theApp;

#if defined(__SANITIZE_ADDRESS__)
// As in the host program: without the runtime's hook on the C library's TLS lookup, which misreads some
// loaded modules' thread-local blocks and crashes the leak scan at exit. ASAN_OPTIONS overrides it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  return AfxWinMain(argc, argv);
}
