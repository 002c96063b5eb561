// The drawing-scale component's entry that makes a scale current for a drawing's variables, through a
// replaceable hook (tests record).
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

class KvScale {
 public:
  using Hook = HRESULT (*)(double scale, bool drawing, AcDbDatabase* database);

  // Makes the scale current for the database's drawing, through the installed hook.
  static HRESULT SetCurrentScale(double scale, bool drawing, AcDbDatabase* database);
  // The default hook: under the drafting-standard rules (drawing) the database's DIMSCALE, CELTSCALE,
  // TEXTSIZE, HPSPACE and HPSCALE follow the scale, each when its default parameter is on and its value
  // differs; S_OK, also when nothing changes. E_FAIL (reported) for a null database.
  static HRESULT SetCurrentScaleDefault(double scale, bool drawing, AcDbDatabase* database);
  // Installs a hook (null: the default) and answers the one it replaces.
  static Hook SetHook(Hook hook);
};
