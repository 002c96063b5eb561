// The platform's help for placing an angular dimension: from the plane normal, the dimension position
// and two legs, the radius and the arc sector the dimension's arc is placed with.
//
// The rule of this layer:
// - false for an unknown position (GeUnknownPoint.h), a zero normal or a leg of zero length; radius and
//   arc sector are then left as they are;
// - the legs' meeting point is where the two lines cross in the plane, the middle of the two legs'
//   starts for parallel legs;
// - the radius is kept when positive, otherwise it becomes the distance from the meeting point to the
//   position;
// - the arc sector is the quadrant of the position in the oblique frame of the legs' directions d1 and
//   d2 at the meeting point (position - centre = a·d1 + b·d2): 0 for a >= 0 and b >= 0, 1 for a < 0 and
//   b >= 0, 2 for a < 0 and b < 0, 3 for a >= 0 and b < 0; 0 for parallel legs.
//
// Test control: the fault point "kvtyp.dimhlp.angularData" makes it answer false (nothing changed).
// Each call is journaled on "kvtyp.dimhlp" as "getAngularDimData" with "n=<normal> pos=<position>
// legs=<p1>-<p2>,<p3>-<p4> r=<radius in>" (numbers "%.6g", points "(x,y,z)").
#pragma once

#include <KvGeL/KvGe.h>

#include <cstdint>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

// Legs p1 → p2 and p3 → p4 (world coordinates); radius in and out; arcSector out.
KVS_KVTYP_API bool kvDimHlp_getAngularDimData(const KvGeVector3d& normal, const KvGePoint3d& dimPos,
                                              const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& p3,
                                              const KvGePoint3d& p4, double& radius, std::int32_t& arcSector);
