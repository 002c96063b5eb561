// The geometry values of both sides: 3D and 2D points and vectors, the 4x4 matrix and the tolerance.
// Host and KvGeL give them their AcGe and KvGe names.
#pragma once

#include <GeoCore/GeMatrix3d.h>
#include <GeoCore/GePoint2d.h>
#include <GeoCore/GePoint3d.h>
#include <GeoCore/GeTol.h>
#include <GeoCore/GeVector2d.h>
#include <GeoCore/GeVector3d.h>
