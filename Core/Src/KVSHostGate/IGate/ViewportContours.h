// What the native gate's viewport slots share: a contour's centre and size, the platform polyline
// object that carries a contour as a viewport's clip boundary, and the change mark of a refitted
// viewport's platform object.
#pragma once

#include <Host/AcDb.h>
#include <IKvGeometry.h>
#include <IKvObjects.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsPtr.h>

// The centre, width and height of a contour's orthogonal bound block.
struct KvContourFrame {
  KvGePoint3d center;
  double width = 0.0;
  double height = 0.0;
};
KvContourFrame KvFrameOf(const kvsPline3d& contour);

// A new platform polyline object (IKvPolyline) holding the contour, on the unplotted layer; with
// styled also line code 2 and the style manager's colour and lineweight for that code under the
// standard 32768. E_FAIL (logged as "RETERRIF marco, expr: !pPoly.p ") when none can be made; the
// polyline's own failure to take the contour is logged and answered.
HRESULT KvMakeClipPolyline(const kvsPline3d& contour, bool styled,
                           MObjPtr<IKvPolyline, &IID_IKvPolyline>& pPoly);

// The host entity of a platform object; null when it has none.
AcDbObjectId KvHostIdOf(IKvObject* object);

// Sets the change bit 0x100 on the platform object the object manager holds for the id (none: nothing).
void KvMarkViewportChanged(const kvsWorkID& id);
