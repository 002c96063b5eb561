// Common-control initialisation: the built-in controls need none, so both calls only succeed.
#include <Windows/User.h>

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init ? TRUE : FALSE;
}
