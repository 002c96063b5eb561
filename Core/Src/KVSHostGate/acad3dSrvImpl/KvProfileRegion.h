// The body constructor's profile preparation: the host boolean of a building operation's code, the
// degenerate-profile test, the counter-clockwise orientation and the profile as one host region.
#pragma once

#include <KvTyp/KvTypGeometry.h>

#include <Host/AcDb3dSolid.h>

#include <cstdint>

class AcDbRegion;

// Operation codes of the building operations: 2 intersects, 3 subtracts, every other value adds.
AcDb::BoolOperType KvBoolOperOf(std::int32_t operation);

// True when the profile encloses no area worth building: closed within the 3D site's tolerance,
// without spline segments, with an area A (under the same tolerance) for which 2·e·A >= A, e being
// that tolerance's equal-point value. The area is unsigned, so only a zero area is degenerate.
bool KvIsDegenerateProfile(const kvsPline3d& profile);

// Reverses a profile that runs clockwise about its normal (tolerance gDefPolTol).
void KvOrientProfileCCW(kvsPline3d& profile);

// The profile as one new host region (the caller deletes it), built from one host curve per segment.
// A segment that does not convert is logged and left out. Null, and every region made deleted, unless
// the host made exactly one region.
AcDbRegion* KvProfileToRegion(const kvsPline3d& profile);
