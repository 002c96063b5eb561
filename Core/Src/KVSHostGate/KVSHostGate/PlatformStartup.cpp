// The platform start-up exports and the parser functions.
#include "KVSHostGate/PlatformStartup.h"

void KVSInit() {}

void KVSReInit() {}

HRESULT KVSUnInit() { return S_OK; }

int EnableORTOMode(int*, void*) { return 0; }

int SaveORTOMode(int*, void*) { return 1; }

int RestoreORTOMode(int*, void*) { return 1; }
