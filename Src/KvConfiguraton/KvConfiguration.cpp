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

int main(int argc, char** argv) {
  return AfxWinMain(argc, argv);
}
