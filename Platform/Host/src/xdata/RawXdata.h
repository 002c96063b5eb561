// Xdata the host itself writes past setXData's rules (test controls only).
#pragma once

namespace kvs::standin::host {

// While it lives, setXData also takes text items whose code is no xdata code (the host keeps some of its
// own data so, as a dynamic block's true name under RTSTR); every other rule stays.
class RawXdataScope {
 public:
  RawXdataScope();
  ~RawXdataScope();
  RawXdataScope(const RawXdataScope&) = delete;
  RawXdataScope& operator=(const RawXdataScope&) = delete;

 private:
  bool m_previous;
};

}  // namespace kvs::standin::host
