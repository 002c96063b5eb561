// The transformation of a paper-space viewport: model points to where the sheet shows them.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGe.h>

// The viewport's model-to-paper matrix: model points in the view's axes around the view target, turned
// by the twist, the view centre moved onto the viewport's centre point and scaled by height / view
// height, with the perspective projection in between while the viewport's perspective is on. The
// viewport is opened for read and closed again; the matrix stays unchanged when the id opens no
// viewport, and when the viewport's height, view height or (in perspective) lens length is not
// positive or too small to give a finite matrix.
void KvGetViewportMatrix(const AcDbObjectId& viewportId, AcGeMatrix3d& matrix);

// Whether a viewport's custom scale (height over view height) can divide sizes: finite and above a
// small positive bound. A damaged drawing can drive the ratio to 0 or to infinity.
bool KvUsableCustomScale(double scale);
