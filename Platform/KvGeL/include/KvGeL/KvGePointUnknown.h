// A reference point that is not known: all three coordinates the largest double
// (1.7976931348623157e308), as GeoCore's GeUnknownPoint.h writes it.
#pragma once

#include <GeoCore/GeUnknownPoint.h>
#include <KvGeL/KvGe.h>

inline void setPointToUnknown(KvGePoint3d& point) { kvs::standin::GeSetPointToUnknown(point); }
inline bool isPointUnknown(const KvGePoint3d& point) { return kvs::standin::GeIsPointUnknown(point); }
