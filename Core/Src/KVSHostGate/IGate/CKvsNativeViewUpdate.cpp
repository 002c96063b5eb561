// CKvsNativeView: the graphics item that shows what the platform's painters draw in the document window.
#include "IGate/CKvsNativeView.h"

#include "GraphicsManager/KvGraphicsContainerManager.h"

#include <KvsDebug.h>
#include <KvTyp/KvTypPainter.h>

#include <Host/AcAp.h>
#include <Host/AcEd.h>

HRESULT CKvsNativeView::update() {
  kvsGeomEntArray list;
  try {
    IKvPainter::getEntitiesToDraw(adsw_acadDocWnd(), list);
  } catch (KvsThrowCode code) {
    return code;
  }
  KvGraphicsContainerManager* manager = gpKvGraphicsContainerManager;
  if (!manager) return E_FAIL;
  if (list.GetSize() > 0) {
    ERRRET2(manager->SetGeometryItem(m_itemId, list));
  } else {
    if (m_itemId == 0) return S_OK;
    ERRRET2(manager->RemoveItem(m_itemId));
    m_itemId = 0;
  }
  acedUpdateDisplay();
  return S_OK;
}
