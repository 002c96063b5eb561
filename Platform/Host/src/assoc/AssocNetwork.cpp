// Evaluation values, actions and networks.
#include <Host/AcDbAssoc.h>
#include <Host/AcDbDictionary.h>

#include "assoc/AssocSupport.h"
#include "db/ObjectAccess.h"
#include "rx/HostClass.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

using kvs::standin::host::assoc::Peek;

// Holds typed evaluation values, and finds or creates the network that belongs to an owner and
// key. Membership is kept on two sides, the network's list of actions and the action's link to its
// network, and addAction writes both. Each side has its own snapshot, so a rollback restores them
// separately. A new network can also be listed in the top-level network before it is remembered
// for later lookups.
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbAssocAction, AcDbObject)
KVS_HOST_DEFINE_CLASS(AcDbAssocNetwork, AcDbAssocAction, u"ACDBASSOCNETWORK")

// ---- AcDbEvalVariant ----

AcDbEvalVariant AcDbEvalVariant::integer(Type type, Adesk::Int64 value) {
  AcDbEvalVariant made(static_cast<double>(value));
  // Another type is ignored and the value stays the one built from the double, so integer(kText,
  // 5) does not become a text.
  if (type == kInt32 || type == kInt16 || type == kInt8 || type == kInt64) {
    made.m_type = type;
    made.m_integer = value;
  }
  return made;
}

Acad::ErrorStatus AcDbEvalVariant::getValue(double& value) const {
  if (m_type == kReal) {
    value = m_real;
    return Acad::eOk;
  }
  if (!isNumeric()) return Acad::eInvalidInput;
  // Integers beyond 2^53 can lose their last digits in a double.
  value = static_cast<double>(m_integer);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEvalVariant::getValue(std::u16string& text) const {
  if (m_type != kText) return Acad::eInvalidInput;
  text = m_text;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEvalVariant::getValue(Adesk::Int32& value) const {
  if (m_type != kInt32 && m_type != kInt16 && m_type != kInt8 && m_type != kInt64) return Acad::eInvalidInput;
  // A wide value is clamped, not wrapped: 3000000000 answers 2147483647. Reals are refused above
  // rather than rounded.
  value = static_cast<Adesk::Int32>(std::clamp<Adesk::Int64>(m_integer, INT32_MIN, INT32_MAX));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEvalVariant::getValue(AcGePoint2d& point) const {
  if (m_type != kPoint2d) return Acad::eInvalidInput;
  point = AcGePoint2d(m_point.x, m_point.y);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEvalVariant::getValue(AcGePoint3d& point) const {
  if (m_type != kPoint3d) return Acad::eInvalidInput;
  point = m_point;
  return Acad::eOk;
}

int AcDbEvalVariant::restype() const {
  switch (m_type) {
    case kReal: return kResReal;
    case kInt32: return kResInt32;
    case kInt16: return kResInt16;
    case kInt8: return kResInt8;
    case kInt64: return kResInt64;
    case kText: return kResText;
    case kPoint2d: return kResPoint2d;
    case kPoint3d: return kResPoint3d;
    case kNone: break;
  }
  return kResNone;
}

bool AcDbEvalVariant::operator==(const AcDbEvalVariant& other) const {
  // The type counts too, so a real 1 and an integer 1 differ.
  if (m_type != other.m_type) return false;
  if (m_type == kPoint2d || m_type == kPoint3d)
    return m_point.x == other.m_point.x && m_point.y == other.m_point.y && m_point.z == other.m_point.z;
  // Two NaN values count as equal here, unlike with plain ==, so a value always equals its own
  // copy.
  if (m_type == kReal) return m_real == other.m_real || (std::isnan(m_real) && std::isnan(other.m_real));
  if (m_type == kText) return m_text == other.m_text;
  return m_integer == other.m_integer;
}

// ---- AcDbAssocAction ----

AcDbObjectId AcDbAssocAction::owningNetwork() const {
  assertReadEnabled();
  return m_owningNetwork;
}

Acad::ErrorStatus AcDbAssocAction::transformActionBy(const AcGeMatrix3d&) { return Acad::eNotImplemented; }

std::function<void()> AcDbAssocAction::kvsSnapshot() {
  return [this, network = m_owningNetwork]() { m_owningNetwork = network; };
}

// ---- AcDbAssocNetwork ----

AcDbObjectId AcDbAssocNetwork::getInstanceFromObject(const AcDbObjectId& owner, bool createIfDoesNotExist,
                                                     bool addToTopLevelNetwork, const ACHAR* dictionaryKey) {
  AcDbObject* ownerObject = Peek(owner);
  if (!ownerObject) return AcDbObjectId();
  // A null key and an empty key name the same network.
  const std::u16string key = dictionaryKey ? dictionaryKey : u"";
  const AcDbObjectId known = kvs::standin::host::assoc::FindNetwork(owner, key);
  // The table can still hold the id of a network erased or undone since; Peek rejects it, and a
  // new network then takes over the entry.
  if (Peek(known)) return known;
  if (!createIfDoesNotExist) return AcDbObjectId();

  AcDbDatabase* database = owner.database();
  // The top-level network is the network of the named-objects dictionary; it is listed nowhere.
  const AcDbObjectId dictionaryId = database->namedObjectsDictionaryId();
  AcDbObjectId topId;
  // The top-level network must not be listed in itself, hence the owner test. The recursive call
  // passes false, so it goes one level deep. It also runs before the new network is made, so its
  // failure leaves nothing to clean up.
  if (addToTopLevelNetwork && owner != dictionaryId) {
    topId = getInstanceFromObject(dictionaryId, true, false, u"");
    if (topId.isNull()) return AcDbObjectId();
  }
  auto* network = new AcDbAssocNetwork();
  if (!network) return AcDbObjectId();
  AcDbObjectId networkId;
  if (database->addAcDbObject(networkId, network) != Acad::eOk) {
    delete network;
    return AcDbObjectId();
  }
  network->setOwnerId(owner);
  network->close();
  if (!topId.isNull()) {
    const Acad::ErrorStatus added = kvs::standin::host::assoc::WithWriteAccess(topId, [&](AcDbObject& top) {
      // Added as not owned, so the network keeps the owner set above instead of passing to the
      // top-level network.
      return static_cast<AcDbAssocNetwork&>(top).addAction(networkId, false);
    });
    if (added != Acad::eOk) {
      // The network is in the database by now, so it is erased rather than deleted. It was never
      // remembered, so the next call starts afresh.
      kvs::standin::host::assoc::SetErased(networkId, true);
      return AcDbObjectId();
    }
  }
  kvs::standin::host::assoc::RememberNetwork(owner, key, networkId);
  return networkId;
}

AcDbObjectId AcDbAssocNetwork::getInstanceFromDatabase(AcDbDatabase* database, bool createIfDoesNotExist,
                                                       const ACHAR* dictionaryKey) {
  if (!database) return AcDbObjectId();
  // Passing false means a keyed network of the dictionary is not listed in the top-level one,
  // which is the dictionary's network under the empty key.
  return getInstanceFromObject(database->namedObjectsDictionaryId(), createIfDoesNotExist, false, dictionaryKey);
}

Acad::ErrorStatus AcDbAssocNetwork::addAction(const AcDbObjectId& actionId, bool ownsAction) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (actionId.isNull()) return Acad::eNullObjectId;
  if (m_actions.contains(actionId)) return Acad::eAlreadyInDb;
  // A network cannot contain itself, and links never cross databases.
  if (actionId == objectId() || actionId.database() != database()) return Acad::eInvalidInput;
  const AcDbObjectId self = objectId();
  return kvs::standin::host::assoc::WithWriteAccess(actionId, [&](AcDbObject& object) {
    auto* action = AcDbAssocAction::cast(&object);
    if (!action) return Acad::eNotThatKindOfClass;
    // An action belongs to one network at a time; one already linked to this network but missing
    // from the list is accepted.
    if (!action->m_owningNetwork.isNull() && action->m_owningNetwork != self) return Acad::eInvalidInput;
    // Variable names are unique within a network: a second "d1" is refused. Unnamed variables are
    // exempt, and erased members do not block a name because Peek skips them.
    if (const auto* variable = AcDbAssocVariable::cast(action); variable && *variable->name()) {
      for (int i = 0; i < m_actions.length(); ++i) {
        const auto* other = AcDbAssocVariable::cast(Peek(m_actions[i]));
        if (other && other != variable && std::u16string(other->name()) == variable->name())
          return Acad::eDuplicateRecordName;
      }
    }
    action->assertWriteEnabled();
    // Both sides change only after the last check, so a refusal alters neither the action nor the
    // list.
    action->m_owningNetwork = self;
    if (ownsAction) action->setOwnerId(self);
    assertWriteEnabled();
    m_actions.append(actionId);
    return Acad::eOk;
  });
}

const AcDbObjectIdArray& AcDbAssocNetwork::getActions() const {
  assertReadEnabled();
  return m_actions;
}

std::function<void()> AcDbAssocNetwork::kvsSnapshot() {
  // Restores this network's list only; the link inside an added action comes back through that
  // action's own snapshot.
  return [this, parent = AcDbAssocAction::kvsSnapshot(), actions = m_actions]() {
    parent();
    m_actions = actions;
  };
}
