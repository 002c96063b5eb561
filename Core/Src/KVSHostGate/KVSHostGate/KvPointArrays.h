// Point and point-array conversions between the host's and the platform's 2D forms.
#pragma once

#include <Host/AcGe.h>
#include <Host/AcGeArrays.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>

// The first two coordinates of a host 3D point.
KvGePoint2d KvPoint2dOf(const AcGePoint3d& point);
// A host 2D point array of the platform's 2D points: sized first, then filled from the last element.
void KvToHostPoints(const KvsArray<KvGePoint2d>& points, AcGePoint2dArray& result);
// Platform 3D points (z = 0) of a host 2D point array: sized first, then filled from the last element.
void KvFromHostPoints(const AcGePoint2dArray& points, KvsArray<KvGePoint3d>& result);
