// The gate's style manager installed for a test, with the standard text style name the platform's
// style answers give ("KvText"); the previous manager and the standard names come back at the end.
#pragma once

#include "EntCvt/EntCvtStyleNames.h"
#include "Styles/CKvStyleManager.h"

namespace kvs::testing::gate {

class StyleManagerScope {
 public:
  explicit StyleManagerScope(const char16_t* standardTextStyle = u"KvText") {
    kvs::gate::StandardNames names = kvs::gate::GetStandardNames();
    names[kvs::gate::kStdLocalStandard] = standardTextStyle;
    kvs::gate::LoadStandardNames(names);
  }
  ~StyleManagerScope() { kvs::gate::ResetStandardNames(); }
  StyleManagerScope(const StyleManagerScope&) = delete;
  StyleManagerScope& operator=(const StyleManagerScope&) = delete;

  CKvStyleManager& manager() { return m_manager; }

 private:
  CKvStyleManager m_manager;
};

}  // namespace kvs::testing::gate
