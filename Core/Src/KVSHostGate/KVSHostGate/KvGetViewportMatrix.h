// The model-to-paper transform of a host viewport, through a replaceable hook: the gate's drawing
// helpers install their own body.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGe.h>

using KvGetViewportMatrixHook = void (*)(const AcDbObjectId& viewportId, AcGeMatrix3d& matrix);

// The transform from the viewport's model view to paper space, through the installed hook.
void KvGetViewportMatrix(const AcDbObjectId& viewportId, AcGeMatrix3d& matrix);
// The default: the viewport opened for read (OpenObject) gives its model-to-paper matrix; the matrix
// stays unchanged when the id opens no viewport.
void KvGetViewportMatrixDefault(const AcDbObjectId& viewportId, AcGeMatrix3d& matrix);
// Installs a body (null: the default); answers the body installed before.
KvGetViewportMatrixHook SetKvGetViewportMatrixHook(KvGetViewportMatrixHook hook);
