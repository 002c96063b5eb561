// The entity monitor's entity selection: one entity with its pick point, nearest geometry and reference,
// or a set of entities, with the keywords of the keyword setup, the default keyword on empty input and
// the host's pick-first set.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntityMonitor/ActiveMonitors.h>
#include <EntityMonitor/KvInputHooksScope.h>
#include <KVSHostGate/ModuleEntry.h>
#include <Managers/IdLinkMap.h>
#include <Resources/GateStrings.h>

#include <IKvEntities.h>
#include <IKvNativeGate.h>
#include <KvsContext.h>
#include <KvsStrings.h>

#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/AcEdSelection.h>

#include <iterator>

namespace {

constexpr HRESULT kEndedByKeyword = 0x0004BA01;
// ERRNO of a pick at nothing and of an empty input: both count as an empty input.
constexpr int kErrnoPickedNothing = 7;
constexpr int kErrnoEmptyInput = 52;
// The reference kind of a selection result: world coordinates, as the hover's.
constexpr std::int32_t kSelectionReferenceKind = 2;

// Keeps the monitor on top of the active monitors, marked as selecting, for one host selection: the
// event bridge's selection filters act on it only while the mark is set.
class SelectingMonitorEntry {
 public:
  explicit SelectingMonitorEntry(IEntityMonitor* monitor) : m_monitor(monitor) {
    gActiveMonitors.push_back(KvActiveMonitor{monitor, true, nullptr});
  }
  ~SelectingMonitorEntry() {
    for (auto entry = gActiveMonitors.rbegin(); entry != gActiveMonitors.rend(); ++entry) {
      if (entry->monitor != m_monitor) continue;
      gActiveMonitors.erase(std::next(entry).base());
      return;
    }
  }
  SelectingMonitorEntry(const SelectingMonitorEntry&) = delete;
  SelectingMonitorEntry& operator=(const SelectingMonitorEntry&) = delete;

 private:
  IEntityMonitor* m_monitor;
};

// Puts the module's selection keyword callback in place for one host selection and the host's back.
class KeywordCallbackScope {
 public:
  explicit KeywordCallbackScope(AcEdSSGetKwordCallback callback) {
    acedSSGetKwordCallbackPtr(&m_previous);
    acedSSSetKwordCallbackPtr(callback);
  }
  ~KeywordCallbackScope() { acedSSSetKwordCallbackPtr(m_previous); }
  KeywordCallbackScope(const KeywordCallbackScope&) = delete;
  KeywordCallbackScope& operator=(const KeywordCallbackScope&) = delete;

 private:
  AcEdSSGetKwordCallback m_previous = nullptr;
};

// A selection set freed when the scope ends.
class SelectionSet {
 public:
  SelectionSet() = default;
  ~SelectionSet() { free(); }
  SelectionSet(const SelectionSet&) = delete;
  SelectionSet& operator=(const SelectionSet&) = delete;

  Adesk::LongPtr* name() { return m_name; }
  void setValid() { m_valid = true; }
  void free() {
    if (m_valid) acedSSFree(m_name);
    m_valid = false;
  }
  Adesk::Int32 length() const {
    Adesk::Int32 count = 0;
    return m_valid && acedSSLength(m_name, &count) == RTNORM ? count : 0;
  }
  // The host id of entry index; null when it cannot be read.
  AcDbObjectId idAt(Adesk::Int32 index) const {
    ads_name entity = {0, 0};
    AcDbObjectId id;
    if (acedSSName(m_name, index, entity) != RTNORM || acdbGetObjectId(id, entity) != Acad::eOk) return AcDbObjectId();
    return id;
  }

 private:
  ads_name m_name = {0, 0};
  bool m_valid = false;
};

int ReadErrno() {
  resbuf value{};
  if (acedGetVar(u"ERRNO", &value) != RTNORM || value.restype != RTSHORT) return 0;
  return value.resval.rint;
}

// A host entity's platform id, linking a new one when it has none.
kvsWorkID PlatformId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }

// The reference and the nearest geometry element of a platform entity at the pick point.
void FillEntityOutputs(const kvsWorkID& id, const KvGePoint3d& pickPoint, KvsEntityGeometry* geometry,
                       KvGeometryParam* reference) {
  if ((!geometry && !reference) || !gpKvObjManager) return;
  IKvObject* found = nullptr;
  if (gpKvObjManager->GetObjectByID(id, &found) != S_OK || !found) return;
  MObjPtr<IKvEntity> entity;
  KvsQueryInterface(found, IID_IKvEntity, entity);
  found->Release();
  if (!entity) return;
  const kvsGeomEntArray& list = entity->covering();
  const int nearest = list.getNearestEnt(pickPoint);
  if (reference) {
    KvGePoint3d closest = pickPoint;
    if (nearest >= 0)
      if (const KvGeCurve3d* curve = list[nearest].asCurve()) closest = curve->evalPoint(curve->paramOf(pickPoint));
    kvsComplexWorkID path;
    path.append(id);
    reference->init(path, closest, kvsWorkID(), kSelectionReferenceKind);
  }
  if (geometry && nearest >= 0) *geometry = list[nearest];
}

}  // namespace

resbuf* CUniEntityMonitor::SelectionKeywordCallback(const ACHAR* keyword) {
  gCapturedSelectionKeyword = keyword ? keyword : u"";
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return nullptr;
  resbuf* answer = acutNewRb(RTENAME);
  if (!answer) return nullptr;
  ads_name name = {0, 0};
  acdbGetAdsName(name, database->currentSpaceId());
  answer->resval.rlname[0] = name[0];
  answer->resval.rlname[1] = name[1];
  return answer;
}

HRESULT CUniEntityMonitor::SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint,
                                        KvsEntityGeometry* geometry, KvGeometryParam* reference) {
  KvsArray<kvsWorkID> ids;
  const HRESULT hr = PickAndSelect(ids, true, prompt, pickPoint, geometry, reference);
  id = ids.GetSize() > 0 ? ids[0] : kvsWorkID();
  return hr;
}

HRESULT CUniEntityMonitor::SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint,
                                        KvsEntityGeometry* geometry) {
  return SelectEntity(prompt, id, pickPoint, geometry, nullptr);
}

HRESULT CUniEntityMonitor::SelectEntities(const WCHAR* prompt, KvsArray<kvsWorkID>& ids) {
  return PickAndSelect(ids, false, prompt, nullptr, nullptr, nullptr);
}

HRESULT CUniEntityMonitor::PickAndSelect(KvsArray<kvsWorkID>& ids, bool single, const WCHAR* prompt,
                                         KvGePoint3d* pickPoint, KvsEntityGeometry* geometry,
                                         KvGeometryParam* reference) {
  // 1. Outputs emptied, the prompt and keyword list built without direction keywords.
  if (geometry) geometry->setNull();
  if (reference) reference->purge();
  ids.RemoveAll();
  KvsStringW rawPrompt(prompt ? prompt : u"");
  if (rawPrompt.IsEmpty())
    rawPrompt = LoadModuleString(single ? kvs::gate::IDS_SELECT_OBJECT : kvs::gate::IDS_SELECT_OBJECTS).GetString();
  BuildPrompt(m_prompt, m_keywordList, rawPrompt, false);
  m_keywordText.Empty();
  m_lastKeywordId = -1;
  gCapturedSelectionKeyword.Empty();

  int result = RTERROR;
  SelectionSet set;
  AcDbObjectId picked;
  KvGePoint3d point;
  bool fromPickFirst = false;

  // 2. The pick-first set, unless a pick point is asked for.
  if (!pickPoint) {
    {
      SelectingMonitorEntry active(this);
      if (acedSSGet(u"_I", nullptr, nullptr, nullptr, set.name()) == RTNORM) set.setValid();
    }
    const Adesk::Int32 count = set.length();
    if (single ? count == 1 : count >= 1) {
      acutPrintf(u"%s", m_prompt.GetString());
      acedSSSetFirst(nullptr, nullptr);
      fromPickFirst = true;
      result = RTNORM;
      if (single) picked = set.idAt(0);
    } else {
      set.free();
    }
  }

  // 3. The passes.
  if (!fromPickFirst) {
    const bool threeDimensional = (m_options.mode & EM_MODE_3D) != 0;
    m_state = 1;
    for (;;) {
      // A keyword of an earlier pass is never taken for this one.
      gCapturedSelectionKeyword.Empty();
      gCapturedMenuText.Empty();
      KvInputHooksScope hooks(false);
      if (single) {
        if (!m_keywordList.IsEmpty()) acedInitGet(0, m_keywordList);
        ads_name entity = {0, 0};
        ads_point at = {0.0, 0.0, 0.0};
        result = acedEntSel(m_prompt, entity, at);
        if (result == RTERROR) {
          const int error = ReadErrno();
          if (error == kErrnoPickedNothing || error == kErrnoEmptyInput) result = RTNONE;
        }
        if (result == RTNORM) {
          point = KvGePoint3d(at[0], at[1], threeDimensional ? at[2] : 0.0);
          if (acdbGetObjectId(picked, entity) != Acad::eOk) picked = AcDbObjectId();
        }
      } else {
        KvsStringW mode(u":$");
        if (!m_keywordList.IsEmpty()) mode += u":K";
        const ACHAR* prompts[2] = {m_prompt.GetString(), m_prompt.GetString()};
        KeywordCallbackScope callback(&CUniEntityMonitor::SelectionKeywordCallback);
        {
          SelectingMonitorEntry active(this);
          result = acedSSGet(mode, prompts, m_keywordList.IsEmpty() ? nullptr : m_keywordList.GetString(), nullptr,
                             set.name());
        }
        if (result == RTNORM) set.setValid();
        if (result == RTERROR) result = gCapturedSelectionKeyword.IsEmpty() ? RTNONE : RTKWORD;
      }

      bool again = false;
      if (result == RTKWORD) {
        if (gCapturedSelectionKeyword.IsEmpty()) {
          WCHAR input[kvsGetInputSize] = {};
          if (acedGetInput(input) == RTNORM) gCapturedSelectionKeyword = input;
        }
        int index = -1;
        if (!gCapturedSelectionKeyword.IsEmpty()) {
          // A keyword picked from the context menu is known by the text it showed.
          if (!gCapturedMenuText.IsEmpty() && FindStringNoCase(m_localKeywords, gCapturedMenuText, index))
            gCapturedSelectionKeyword = m_globalKeywords[index];
          if (FindStringNoCase(m_globalKeywords, gCapturedSelectionKeyword, index)) {
            m_keywordText = m_globalKeywords[index];
            m_lastKeywordId = m_keywordIds[index];
            again = NotifyFromPass(m_lastKeywordId);
          }
        }
      } else if (result == RTNONE && m_defaultKeywordId != -1) {
        m_keywordText = GetKeywordText(m_defaultKeywordId, false);
        m_lastKeywordId = m_defaultKeywordId;
        again = NotifyFromPass(m_lastKeywordId);
        if (!again) result = RTKWORD;
      }
      if (!again) break;
      m_keywordText.Empty();
      m_lastKeywordId = -1;
    }
    m_state = 0;
  }

  // 4. The ids of the result.
  if (result == RTNORM && single) {
    if (picked.isNull()) {
      result = RTERROR;
    } else {
      const kvsWorkID id = PlatformId(picked);
      ids.Add(id);
      if (pickPoint) *pickPoint = point;
      FillEntityOutputs(id, point, geometry, reference);
    }
  } else if (result == RTNORM) {
    const Adesk::Int32 count = set.length();
    for (Adesk::Int32 i = 0; i < count; ++i) {
      const AcDbObjectId id = set.idAt(i);
      if (!id.isNull()) ids.Add(PlatformId(id));
    }
    if (ids.GetSize() == 0) result = RTERROR;
  }

  // 5. Drawing order, and the keyword setup consumed.
  if (ids.GetSize() > 1 && gpKvNativeGate) gpKvNativeGate->SortByDrawOrder(ids);
  if (!(m_inputFlags & kKeepKeywordSetup)) ClearKeywordSetup();

  // 6.
  switch (result) {
    case RTKWORD:
      return kEndedByKeyword;
    case RTNONE:
      return S_FALSE;
    case RTNORM:
      return S_OK;
    default:
      ids.RemoveAll();
      return E_FAIL;
  }
}

bool CUniEntityMonitor::NotifyFromPass(std::int32_t id) {
  // No host input runs while the sink decides: Stop must not post an Escape that a later input would take.
  m_state = 0;
  const bool again = NotifyKeyword(id);
  m_state = 1;
  return again;
}
