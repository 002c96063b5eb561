// The core containers: the growable array and the chained hash containers.
#pragma once

#include <KvsArray.h>
#include <KvsMapEx.h>
