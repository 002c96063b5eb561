// The host callbacks of a custom entity's grips: operation status, tooltip, click, right-click menu and
// its command. The input point and the glyph have files of their own.
#include "kvsBaseObject/GripCallbacks.h"
#include "kvsBaseObject/GripState.h"

#include "Managers/OpenedObject.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvEntities.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsPtr.h>
#include <KvxCtl/KvGripData.h>
#include <KvxCtl/KvxImages.h>
#include <Windows/GdiPlus.h>
#include <Windows/ImageList.h>
#include <Windows/Menus.h>

namespace {

// The common image list's icon of an item whose icon index is -1.
constexpr int kDefaultMenuIcon = 62;

bool IsInvalidPtr(const void* pointer) { return pointer == nullptr; }

// The platform grip of a grip data; null for none.
KvGripData* PlatformGrip(const AcDbGripData* grip) {
  return grip ? static_cast<KvGripData*>(grip->appData()) : nullptr;
}

// A GDI+ bitmap of the common image list's icon at the index; the icon taken from the list is destroyed
// again. Null when the list has no such icon.
Gdiplus::Bitmap* MenuItemBitmap(std::int32_t iconIndex) {
  const HICON icon =
      ImageList_GetIcon(GetCommonImageList16x16(), iconIndex == -1 ? kDefaultMenuIcon : iconIndex, ILD_NORMAL);
  if (!icon) return nullptr;
  Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromHICON(icon);
  DestroyIcon(icon);
  return bitmap;
}

using EntityPtr = MComQIPtr<IKvEntity, &IID_IKvEntity>;

// The platform entity of the carrier of the id: its platform object's sink as IKvEntity; null without
// one. The carrier is opened for read and closed again.
EntityPtr PlatformEntityOf(const AcDbObjectId& id) {
  EntityPtr pEnt;
  const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
  const kvsDbObject* carrier = entity ? kvsDbObject::cast(entity.get()) : nullptr;
  IKvDbObject* platform = carrier ? carrier->dbObject() : nullptr;
  if (platform && platform->m_pSink.p)
    KvsQueryInterface(static_cast<IKvObject*>(platform->m_pSink.p), IID_IKvEntity, pEnt);
  return pEnt;
}

}  // namespace

void KvGripOpStatusCallback(AcDbGripData* pThis, const AcDbObjectId&, AcDbGripOperations::GripStatus status) {
  RETERRIF3VOID(IsInvalidPtr(pThis), E_FAIL);
  KvGripData* grip = PlatformGrip(pThis);
  if (!grip) return;
  if (status >= AcDbGripOperations::kGripStart && status <= AcDbGripOperations::kPopUpMenu) grip->onGripStatus(status);
}

const ACHAR* KvGripToolTipCallback(AcDbGripData* pThis) {
  RETERRIF3(IsInvalidPtr(pThis), E_FAIL, u"");
  KvGripData* pGD = PlatformGrip(pThis);
  RETERRIF3(IsInvalidPtr(pGD), E_FAIL, u"");
  return pGD->m_toolTip.GetString();
}

AcDbGripOperations::ReturnValue KvGripHotGripCallback(AcDbGripData* pThis, const AcDbObjectId& entity, int) {
  RETERRIF3(IsInvalidPtr(pThis) || IsInvalidPtr(pThis->appData()), E_FAIL, AcDbGripOperations::eFailure);
  if (pThis->isTriggerGrip()) {
    if (gpKvObjManager) gpKvObjManager->OnGripTrigger();
    PlatformGrip(pThis)->runCommand(0);
    if (gpKvObjManager) gpKvObjManager->Flush();
    if (const OpenedObject<AcDbEntity> opened(entity, AcDb::kForRead); opened) opened->highlight();
    return AcDbGripOperations::eGetNewGripPoints;
  }
  if (!gSelectedGrips.Remove(pThis)) gSelectedGrips.Add(pThis);
  return AcDbGripOperations::eOk;
}

HMENU BuildGripMenu(const KvsArray<KvGripMenuItem>& items) {
  if (items.GetSize() == 0) return nullptr;
  const HMENU menu = CreatePopupMenu();
  for (int i = 0; i < items.GetSize(); ++i) {
    const KvGripMenuItem& item = items[i];
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    if (item.m_text.IsEmpty()) {
      info.fMask = MIIM_FTYPE;
      info.fType = MFT_SEPARATOR;
    } else {
      info.fMask = MIIM_STRING;
      info.dwTypeData = const_cast<LPWSTR>(item.m_text.GetString());
      info.cch = static_cast<UINT>(item.m_text.GetLength() + 1);
      if (item.m_subItems.GetSize() > 0) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = BuildGripMenu(item.m_subItems);
      } else {
        info.fMask |= MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_BITMAP;
        info.fType = MFT_OWNERDRAW;
        info.wID = static_cast<UINT>(item.m_commandId);
        info.fState = item.m_checked ? MFS_CHECKED : 0;
        info.hbmpItem = MenuItemBitmap(item.m_icon);
      }
    }
    InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &info);
  }
  return menu;
}

AcDbGripOperations::ReturnValue KvGripRtClickHandler(AcDbGripDataArray& hotGrips, const AcDbObjectIdArray& entities,
                                                     ACHAR*& menuName, HMENU& menu,
                                                     ContextMenuItemIndexPtr& callback) {
  menuName = nullptr;
  menu = nullptr;
  if (hotGrips.length() != 1 || entities.length() != 1) return AcDbGripOperations::eFailure;
  gpHotGrip = PlatformGrip(hotGrips[0]);
  // The platform entity serves only this test.
  const EntityPtr pEnt = PlatformEntityOf(entities[0]);
  RETERRIF3(IsInvalidPtr(gpHotGrip) || !pEnt.p, E_FAIL, AcDbGripOperations::eFailure);
  KvsArray<KvGripMenuItem> items;
  RETERRIF3(S_OK != gpHotGrip->GetMenu(items) || !items.GetSize(), E_FAIL, AcDbGripOperations::eFailure);
  menu = BuildGripMenu(items);
  callback = &KvGripMenuCommandCallback;
  return AcDbGripOperations::eOk;
}

void KvGripMenuCommandCallback(unsigned commandId) {
  RETERRIF3VOID(IsInvalidPtr(gpHotGrip), E_FAIL);
  gpHotGrip->runCommand(static_cast<std::int32_t>(commandId));
}
