// The drawing-scale component's entry that makes a scale current, through a replaceable hook (the
// drawing-scale component installs its own; tests record).
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

class KvScale {
 public:
  using Hook = HRESULT (*)(double scale, bool drawing, AcDbDatabase* database);

  // Makes the scale current for the database's drawing, through the installed hook.
  static HRESULT SetCurrentScale(double scale, bool drawing, AcDbDatabase* database);
  // The default hook: nothing to tell, S_OK.
  static HRESULT SetCurrentScaleDefault(double scale, bool drawing, AcDbDatabase* database);
  // Installs a hook (null: the default) and answers the one it replaces.
  static Hook SetHook(Hook hook);
};
