// The circle request: DrawCircle starts the host's circle command, and the end of that command gives
// the new circle the request's properties.
#include "ConstructionLine/CKvConstructionLine.h"

#include "KVSHostGate/ModuleSlot.h"
#include "Managers/IdLinkMap.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <Windows/Strings.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>
#include <Host/AcEdEntLast.h>

extern IdLinkMap& gIdsManager;

namespace {

ModuleSlot<ConstructionCircleRequest> gCircleSlot;

// The work id of the working drawing's last entity (linked when it has none); null without one.
kvsWorkID LastEntityId() {
  ads_name name = {0, 0};
  AcDbObjectId id;
  if (acdbEntLast(name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) return kvsWorkID();
  return gIdsManager.getKvsIdByAcadId(id, true);
}

// The current document; with none, the first open one, activated.
AcApDocument* TargetDocument() {
  if (!acDocManager) return nullptr;
  if (AcApDocument* current = acDocManager->curDocument()) return current;
  AcApDocumentIterator* iterator = acDocManager->newAcApDocumentIterator();
  if (!iterator) return nullptr;
  AcApDocument* first = iterator->done() ? nullptr : iterator->document();
  delete iterator;
  if (first) acDocManager->activateDocument(first);
  return first;
}

}  // namespace

constinit ConstructionCircleRequest& gConstructionCircle = gCircleSlot.m_object;

void MakeConstructionCircleRequest() { gCircleSlot.Make(); }
void DestroyConstructionCircleRequest() { gCircleSlot.Destroy(); }

HRESULT CKvConstructionLine::DrawCircle(const WCHAR* layer, std::int32_t colour, std::int32_t lineWeight,
                                        std::int32_t linetype) {
  ConstructionCircleRequest& request = gConstructionCircle;
  request.m_layer = KvsStringW(layer ? layer : u"");
  request.m_colour = colour;
  request.m_lineWeight = lineWeight;
  request.m_linetype = linetype;
  request.m_pending = true;
  request.m_lastBefore = LastEntityId();
  if (AcApDocument* document = TargetDocument())
    acDocManager->sendStringToExecute(document, u"_.circle\n", true, false, true);
  // The platform's window takes the focus back, so the host's command line gets the input.
  const HWND mainWindow = gpKvContext ? gpKvContext->GetMainWnd() : nullptr;
  for (int i = 0; i < 2; ++i) {
    PostMessageW(mainWindow, WM_NULL, 0, 0);
    SetFocus(mainWindow);
  }
  return S_OK;
}

void FinishKvConstructionCircle(const WCHAR* commandName, int flag) {
  ConstructionCircleRequest& request = gConstructionCircle;
  if (!request.m_pending || flag != 0 || !commandName || lstrcmpiW(commandName, u"circle") != 0) return;
  request.m_pending = false;
  const kvsWorkID last = LastEntityId();
  if (last == request.m_lastBefore || !gpKvObjManager) return;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(last, &object) != S_OK || !object) return;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object);
  object->Release();
  if (!entity) return;
  entity->setColor(static_cast<DWORD>(request.m_colour));
  entity->setLayer(request.m_layer);
  entity->setLineWeight(request.m_lineWeight);
  entity->setLinetype(request.m_linetype);
}
