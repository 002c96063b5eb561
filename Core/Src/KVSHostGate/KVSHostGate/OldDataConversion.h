// Whether old tables and old arc dimensions of drawings are converted: decided at the module's
// initialisation from the host release, a marker file and an environment variable.
#pragma once

struct OldDataConversion {
  bool tables = false;
  bool arcDimensions = false;
};

// By release: tables below 16.1, arc dimensions below 16.2. Both when "kvsConvert.dat" lies in the
// platform folder of kind 4 (the file is deleted then; a failed deletion is not reported), and both when
// the environment variable "KvConvertOldObjects" is defined with any value.
OldDataConversion DecideOldDataConversion();
