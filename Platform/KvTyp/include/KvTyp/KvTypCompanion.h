// A platform object's companion: a second platform object that an object holds through its platform
// base (the 3D server reads it before it copies the host body of an object shown as a host solid).
//
// Implementation notes: the platform base is a plain interface reached by a cross-cast from the object's
// IKvObject part, so any object class may add it without an interface id of its own; the object keeps
// the companion alive as long as it lives itself.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <Windows/Types.h>

// Bits of a companion's flag byte.
inline constexpr BYTE KVS_COMPANION_REFRESH_PENDING = 0x01;  // its data wait for a refresh

class IKvCompanion {
 public:
  // The companion's platform id; null when it has none yet.
  virtual kvsWorkID companionId() = 0;
  // The flag byte (KVS_COMPANION_REFRESH_PENDING).
  virtual BYTE companionFlags() = 0;
  // Brings the companion's data up to date and clears KVS_COMPANION_REFRESH_PENDING.
  virtual void refresh() = 0;

 protected:
  ~IKvCompanion() = default;
};

// The platform base through which an object holds its companion.
class IKvCompanionBase {
 public:
  // The object's companion (owned by the object); null when it carries none.
  virtual IKvCompanion* companion() = 0;

 protected:
  ~IKvCompanionBase() = default;
};

// The companion of an object; null for a null object, an object without the platform base and an object
// that carries none.
inline IKvCompanion* KvsCompanionOf(IKvObject* object) {
  auto* base = dynamic_cast<IKvCompanionBase*>(object);
  return base ? base->companion() : nullptr;
}
