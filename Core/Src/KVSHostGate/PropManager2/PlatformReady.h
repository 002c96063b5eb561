// Whether the platform has reported itself ready (its system event 4): palettes notify their platform
// content only after that.
#pragma once

// False from load; the platform events sink sets it on the platform's event 4.
extern bool gbPlatformReady;
