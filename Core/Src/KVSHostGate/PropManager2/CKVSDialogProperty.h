// A palette line edited in a dialog: hatch parameters, and text with a dialog function of the platform.
#pragma once

#include "PropManager2/CKVSProperty.h"

class CKVSDialogProperty : public CKVSProperty {
 protected:
  ~CKVSDialogProperty() = default;
};
