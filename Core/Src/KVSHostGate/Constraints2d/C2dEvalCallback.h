// The 2D constraints manager's evaluation callback: the host callback with empty operations, and the
// state an evaluation of the manager's group would keep (an error flag, the actions seen, the objects
// touched). No evaluation is handed it yet; it lives and dies with its manager.
#pragma once

#include "IGate/GateIdHash.h"

#include <Host/AcDbAssoc.h>
#include <KvsArray.h>
#include <KvsMapEx.h>

// The host callback with every operation an empty body, for callbacks that override only some.
class DumbAcDbAssocEvaluationCallback : public AcDbAssocEvaluationCallback {
 public:
  void beginActionEvaluation(AcDbAssocAction* /*action*/) override {}
  void endActionEvaluation(AcDbAssocAction* /*action*/) override {}
  bool cancelActionEvaluation() override { return false; }
};

class C2dEvalCallback : public DumbAcDbAssocEvaluationCallback {
 public:
  C2dEvalCallback() = default;
  ~C2dEvalCallback() override = default;

 protected:
  bool m_bError = false;
  // Host action id → whether its evaluation failed.
  KvsMapEx<AcDbObjectId, const AcDbObjectId&, bool, bool> m_actions;
  KvsArray<AcDbObjectId> m_objectIds;
};
