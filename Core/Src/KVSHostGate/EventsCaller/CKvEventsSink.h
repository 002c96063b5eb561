// The module's receiver of the platform's own events: the platform's readiness, its request to convert
// the crossed objects and its request to apply the event bridge's pending object updates.
#pragma once

#include <ikavrix.h>

#include <cstdint>

class CKvEventsSink final : public IKvEventsSink {
 public:
  constexpr CKvEventsSink() = default;

  // Code 4 (the platform is ready): gbPlatformReady set, and the native gate asked to link the host
  // classes registered at run time into the class hierarchy. Code 14: the crossed objects converted.
  // Every code answers 0.
  HRESULT OnSystemEvent(std::int32_t code, KvsEventParam* param, void* extra) override;
  // The event bridge's pending object updates applied now; 0.
  HRESULT ApplyPendingUpdates() override;
};

// The module's one instance, advised to the platform context between start-up and shut-down.
extern CKvEventsSink gKvEventsSink;
