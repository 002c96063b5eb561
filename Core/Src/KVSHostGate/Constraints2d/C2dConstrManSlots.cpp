// The 2D constraints manager: evaluation, the ids of the binding, the block work set and the unnamed
// slots.
#include "Constraints2d/C2dConstrMan.h"

#include "Constraints2d/ConstraintHelpers.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbLongTransaction.h>
#include <KvsDebug.h>

#include <memory>

// Evaluates within the manager's own sketch when it has one; evaluateDocument below passes a null
// sketch id instead, whatever m_idSketch holds.
HRESULT C2dConstrMan::evaluate(bool flag) {
  return evaluateConstraintGroup(flag ? 1 : 0, m_idDocument, m_idSketch);
}

kvsWorkID C2dConstrMan::getDocumentId() { return m_idDocument; }

// Translates the host id of the group into a platform id. It does not initialise the manager, so a
// scope id that is still null gives the null id.
kvsWorkID C2dConstrMan::getGroupId() {
  kvsWorkID id;
  if (mAcScopeId.isNull() || !gIdsManager.LookupByAcadId(mAcScopeId, id, true)) return s_nullId;
  return id;
}

kvsWorkID C2dConstrMan::getSketchId() { return m_idSketch; }

HRESULT C2dConstrMan::_slot20() { return E_NOTIMPL; }

HRESULT C2dConstrMan::_slot21() { return E_NOTIMPL; }

HRESULT C2dConstrMan::evaluateDocument(bool flag) {
  return evaluateConstraintGroup(flag ? 1 : 0, m_idDocument, s_nullId);
}

HRESULT C2dConstrMan::_slot24() { return E_NOTIMPL; }

HRESULT C2dConstrMan::_slot25() { return E_NOTIMPL; }

HRESULT C2dConstrMan::_slot26() { return E_NOTIMPL; }

HRESULT C2dConstrMan::_slot27() { return E_NOTIMPL; }

// The result tells whether the current document has a long transaction, not whether the set was
// filled: once one is found the answer is true even if it does not open or yields no iterator. A
// null set asks only that question.
bool C2dConstrMan::getBlockWorkSet(KvsHashsetEx<kvsWorkID>* set) {
  try {
    if (set) set->RemoveAll();
    if (m_idDocument.isNull() || gIdsManager.getIdByKvsId(m_idDocument).isNull()) return false;
    // An in-place block edit runs as a long transaction of the current document.
    const AcDbObjectId ltId =
        acapLongTransactionManager ? acapLongTransactionManager->currentLongTransactionFor(acDocManager->curDocument())
                                   : AcDbObjectId();
    if (ltId.isNull()) return false;
    if (!set) return true;
    OpenedObjPtr<AcDbLongTransaction> pLT;
    {
      OpenedObjPtr<AcDbObject> pObj = openObject(ltId);
      pLT = AcDbLongTransaction::cast(pObj.get());
    }
    RETERRIF3(pLT.isNull(), E_FAIL, true);
    AcDbLongTransWorkSetIterator* rawIterator = nullptr;
    // The two false flags leave out objects removed from the work set and secondary objects. The
    // caller owns the iterator, hence the unique_ptr, which deletes it on each way out, exceptions
    // included.
    pLT->newWorkSetIterator(rawIterator, false, false);
    const std::unique_ptr<AcDbLongTransWorkSetIterator> iterator(rawIterator);
    if (!iterator) return true;
    for (iterator->start(); !iterator->done(); iterator->step()) {
      // The work set can still name objects erased during the edit; they get no id in the result.
      if (iterator->curObjectIsErased()) continue;
      set->Add(gIdsManager.getKvsIdByAcadId(iterator->objectId(), true));
    }
    return true;
  } catch (...) {
    // An exception in mid-loop ends here with false, and the set may already hold the ids added
    // before it.
    LOGERR(E_UNEXPECTED);
    return false;
  }
}

kvsWorkID C2dConstrMan::_slot31() {
  ReportWarning(KVS_NO_CODE, u"not implemented", __FILE__, __LINE__);
  return s_nullId;
}

std::int32_t C2dConstrMan::_slot32() { return 1; }
