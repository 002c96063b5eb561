// The editing context of a kvsDbObject's grip moves and transform: the steps that bring the platform
// object up to date and guard it while the platform changes it.
#pragma once

#include "Documents/CDefParamDocumentGuard.h"
#include "IGate/GateFlags.h"
#include "Managers/CHeldOpenObject.h"

#include <IKvDocuments.h>

#include <optional>

class IKvDbObject;
class kvsDbObject;

// Built in this order: the host write check (undo recording and modification marking on); with
// kDocument, the default parameters pointed at the entity's platform document; the entity held open;
// bit 0x2 set in the platform object's status; the platform object synchronised from the entity; with
// kSuspendRefresh, gCanRefreshDisplay cleared. The guards end in reverse order on every path, an
// exception included (also one thrown while the context is built).
class GripEditContext {
 public:
  enum Steps : unsigned { kDocument = 0x1, kSuspendRefresh = 0x2 };

  GripEditContext(kvsDbObject& entity, IKvDbObject& platform, unsigned steps);
  GripEditContext(const GripEditContext&) = delete;
  GripEditContext& operator=(const GripEditContext&) = delete;

 private:
  IKvDocumentPtr m_document;
  std::optional<CDefParamDocumentGuard> m_parameters;
  std::optional<CHeldOpenObject> m_held;
  std::optional<RefreshDisplaySuspension> m_refresh;
};

// The platform document of the entity: the current document for an entity without an object id, else
// the document of its database (made when missing). Null without one.
IKvDocumentPtr GripEntityDocument(const kvsDbObject& entity);
