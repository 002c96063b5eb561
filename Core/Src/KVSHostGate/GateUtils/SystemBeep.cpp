// The system beep setting.
#include "GateUtils/SystemBeep.h"

#include <Windows/UserSystem.h>

BOOL SetSystemBeep(BOOL on) {
  BOOL previous = TRUE;
  SystemParametersInfoW(SPI_GETBEEP, 0, &previous, 0);
  SystemParametersInfoW(SPI_SETBEEP, on ? 1 : 0, nullptr, 0);
  return previous;
}
