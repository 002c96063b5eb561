// Setting the editor's current user coordinate system; its query, acedGetCurrentUCS, is declared in
// Host/AcEd.h and consults the fault point "host.ucs.get" (status 0: eInvalidInput; the matrix is left
// unchanged).
#pragma once

#include <Host/AcBase.h>
#include <Host/AcGe.h>

// Makes the matrix the session's current user coordinate system (the one acedGetCurrentUCS answers).
// eInvalidInput for a matrix with an entry that is not finite or a zero determinant; the fault point
// "host.ucs.set" answers its status (0: eInvalidInput). Nothing changes on a refusal.
KVS_HOST_API Acad::ErrorStatus acedSetCurrentUCS(const AcGeMatrix3d& matrix);
