// A palette line that picks a drawing scale among the style manager's scale names.
#pragma once

#include "PropManager2/CKVSProperty.h"

class CKVSScaleProperty : public CKVSProperty {
 protected:
  ~CKVSScaleProperty() = default;
};
