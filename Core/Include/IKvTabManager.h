// The platform's tab manager of the tool windows, as native gate slot 15 hands it out. Its operations
// come with the tab manager component; so far the type is only passed along.
#pragma once

struct IKvTabManager {
 protected:
  IKvTabManager() = default;
  ~IKvTabManager() = default;
};
