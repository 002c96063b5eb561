// Small functions of the entity monitor's unit used across the module: angles, points at an angle, the
// host's integer system variables and a default-parameter record. KvGetSysVarInt and KvGetEntityStyle,
// also of this unit, keep their declarations in Styles/KvGetSysVarInt.h and KVSHostGate/KvGetEntityStyle.h.
#pragma once

#include <KT/KT.h>
#include <KvGeL/KvGe.h>
#include <Windows/Types.h>

#include <cstdint>

// The angle brought into [0, 2pi]: 2pi is taken off while it is above 2pi, then added while it is below 0
// (2pi itself stays 2pi).
double KvNormalizeAngle(double angle);
// Writes value into the host's integer system variable unless its 16-bit value already equals value;
// answers the value read before (0 when the variable cannot be read as an integer).
std::int32_t KvSetSysVarInt(const WCHAR* name, std::int32_t value);
// The direction angle from one point to another in the XY plane, in [-pi, pi].
double KvAngleOfPoints(const KvGePoint3d& from, const KvGePoint3d& to);
// The point at distance from base in the direction angle, in the XY plane (Z 0).
KvGePoint3d KvPointAtAngle(const KvGePoint3d& base, double angle, double distance);

// A platform default parameter's id with its value as a text.
struct KvDefParamValue {
  explicit KvDefParamValue(std::int32_t parameterId) : id(parameterId) {}

  std::int32_t id;
  KvsStringW value;
};
