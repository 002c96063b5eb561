// Keys the keyboard hook hands to the running monitor: Tab cycles the hovered object, digits and the
// decimal point go to the hovered object's input fields.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <GraphicsManager/KvGraphicsContainerManager.h>

#include <KvsHostBridge.h>
#include <KvsHostState.h>

#include <Host/AcAp.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <vector>

namespace {

// The character a key gives to a hovered object's field; 0 for keys that give none.
WCHAR FieldCharacter(UINT key) {
  if (key >= '0' && key <= '9') return static_cast<WCHAR>(key);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return static_cast<WCHAR>(u'0' + (key - VK_NUMPAD0));
  if (key == VK_DECIMAL || MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) == '.') return u'.';
  return 0;
}

// Whether some field takes typed keys.
bool HasKeyField(IKvDisplayedObject* object) {
  KvsArray<KvsDisplayField> fields;
  object->GetInputFields(fields);
  for (int i = 0; i < fields.GetSize(); ++i)
    if (!(fields[i].flags & KVS_FIELD_NO_KEYS)) return true;
  return false;
}

}  // namespace

void CUniEntityMonitor::RefreshHoveredObject() {
  m_hoveredObject.Release();
  if (m_pSink) KvsQueryInterface(m_pSink->GetHoverObject(), IID_IKvDisplayedObject, m_hoveredObject);
  if (!gpKvGraphicsContainerManager) return;
  if (m_hoveredObject) {
    gpKvGraphicsContainerManager->SetObjectItem(m_objectItemId, m_hoveredObject.p);
  } else {
    gpKvGraphicsContainerManager->RemoveItem(m_objectItemId);
    m_objectItemId = 0;
  }
}

bool CUniEntityMonitor::OnKeyPressed(UINT key) {
  if (!m_pSink || !m_hoveredObject) return false;
  if (key == VK_TAB) {
    m_pSink->OnTab();
    RefreshHoveredObject();
    return false;
  }
  if (!HasKeyField(m_hoveredObject.p)) return false;
  const WCHAR character = FieldCharacter(key);
  if (!character) return false;
  KvsArray<kvsWorkID> ids;
  std::vector<EM_Entity> entities;
  const std::int32_t answer = m_hoveredObject->OnInputKey(character, adsw_acadMainWnd(), ids, entities);
  if (answer < 0) return false;
  if (answer == 0 && ids.GetSize() > 0) {
    // The sink gets as many entities as there are ids; missing ones are empty records.
    entities.resize(static_cast<std::size_t>(ids.GetSize()));
    if (m_pSink->OnObjectKey(ids.GetData(), entities.data(), ids.GetSize()) == S_OK) {
      m_keyAccepted = true;
      PostMessageW(GetHostDocWindow(), WM_KEYDOWN, VK_RETURN, 0);
    }
    RefreshHoveredObject();
  }
  return true;
}
