// Setting a host colour by its colour method code.
#pragma once

#include <Host/AcCm.h>

#include <cstdint>

// Codes 192 (by layer), 193 (by block), 197 (foreground), 198 (layer off) and 200 (none) set the
// colour's method; any other code leaves the colour unchanged.
void SetColorMethod(AcCmColor& color, std::int32_t method);
void SetEntityColorMethod(AcCmEntityColor& color, std::int32_t method);
