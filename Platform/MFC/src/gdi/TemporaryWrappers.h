// The handle slot of the drawing wrappers: attach and detach, and the temporary wrappers answered by
// FromHandle (one per handle and wrapper class, never owning).
#pragma once

#include <Windows/Testing/Testing.h>
#include <Windows/Types.h>

#include <map>
#include <memory>
#include <string>

namespace kvs::standin::mfc {

// Puts a handle into an empty slot; FALSE when the slot is taken or the handle is null.
template <typename Handle>
BOOL AttachHandle(Handle& slot, Handle handle) {
  if (slot || !handle) return FALSE;
  slot = handle;
  return TRUE;
}

// Empties the slot and answers what it held.
template <typename Handle>
Handle DetachHandle(Handle& slot) {
  const Handle held = slot;
  slot = nullptr;
  return held;
}

// The temporary wrapper of a handle (null for a null handle). The MFC reset detaches and frees every
// one of a class; `name` names that reset.
template <typename Wrapper, typename Handle>
Wrapper* TemporaryWrapper(Handle handle, const char* name) {
  using Map = std::map<Handle, std::unique_ptr<Wrapper>>;
  static Map* wrappers = [name] {
    auto* made = new Map();  // never destroyed: wrappers may be asked for while the process ends
    kvs::testing::registerReset(kvs::testing::ResetOrder::MFC, name, [made] {
      for (auto& [held, wrapper] : *made) wrapper->Detach();
      made->clear();
    });
    return made;
  }();
  if (!handle) return nullptr;
  std::unique_ptr<Wrapper>& slot = (*wrappers)[handle];
  if (!slot) {
    slot = std::make_unique<Wrapper>();
    slot->Attach(handle);
  }
  return slot.get();
}

}  // namespace kvs::standin::mfc
