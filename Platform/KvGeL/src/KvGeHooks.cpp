// The library's hook variables.
#include <KvGeL/KvGeHooks.h>

KvExternalSurfCurveIntersectionProcType pExternalSurfCurveIntersectionProc = nullptr;
