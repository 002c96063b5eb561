// Database notifications shared by the setters and the test controls: header variables and appends.
#pragma once

#include <Host/AcDb.h>

namespace kvs::standin::host {

// Tells the database's reactors headerSysVarChanged ("headerSysVarChanged db<n> NAME" in host.events),
// unless a HeaderNotificationHold is alive (acedSetVar notifies by itself after the write).
void HeaderVariableChanged(AcDbDatabase& database, const char16_t* name);

class HeaderNotificationHold {
 public:
  HeaderNotificationHold();
  ~HeaderNotificationHold();
  HeaderNotificationHold(const HeaderNotificationHold&) = delete;
  HeaderNotificationHold& operator=(const HeaderNotificationHold&) = delete;
};

// Whether an append marks the object modified, so its close sends objectModified (true but for tests).
bool ModifiedAfterAppend();

}  // namespace kvs::standin::host
