// The id of a host object as the platform objects keep it: the host id's old-id value. Core headers
// stay free of the host's types; the conversions below are the one place where a host id becomes this
// value and back (its asOldId and setFromOldId), instantiated by the gate, which knows the host's id.
#pragma once

#include <cstdint>

class KvsHostObjectId {
 public:
  KvsHostObjectId() = default;
  // From a host id (anything with asOldId).
  template <class HostId>
    requires requires(const HostId& id) { id.asOldId(); }
  KvsHostObjectId(const HostId& id) : m_oldId(static_cast<std::intptr_t>(id.asOldId())) {}

  // To a host id (anything with setFromOldId).
  template <class HostId>
    requires requires(HostId& id) { id.setFromOldId(std::intptr_t{}); }
  operator HostId() const {
    HostId id;
    id.setFromOldId(m_oldId);
    return id;
  }

  bool isNull() const { return m_oldId == 0; }
  explicit operator bool() const { return m_oldId != 0; }
  std::intptr_t oldId() const { return m_oldId; }

  friend bool operator==(const KvsHostObjectId&, const KvsHostObjectId&) = default;

 private:
  std::intptr_t m_oldId = 0;
};
