// The platform's plane: origin, unit normal and axes (the work plane of a 2D constraints manager).
#pragma once

#include <GeoCore/GePlane.h>
#include <KvGeL/KvGe.h>

using KvGePlane = kvs::standin::GePlane<kvs::standin::KvGeTag>;
