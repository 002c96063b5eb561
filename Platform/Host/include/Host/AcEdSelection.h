// The host's selection sets, the pick-first (implied) selection and entity names.
//
// Implementation notes:
// - An entity name is {id.asOldId(), 0}; a selection set's name is {serial, 0x5353}, serials counting
//   from 1 for the process. A set holds each entity once, in the order added.
// - The pick-first set and the grip set are one each for the session, emptied by the host reset.
// - Sets not freed by the end of a test fail the end check "host.selection".
// - acedSSGet takes the implied selection ("_I"): a new set holding the pick-first set;
//   RTERROR when the pick-first set is empty or the fault point "host.ssget.implied" fires. Any other
//   mode answers RTERROR. The implied selection runs through the current document's selection filters
//   (below): beginSSGet, ssgetAddFilter with the pick-first set as one batch, endSSGet; the set holds
//   what the filters left (RTERROR and no set when that is nothing).
// - acedSSGet without a mode (null or empty) asks the user: the prompt "Select objects:" goes to
//   "host.prompt" and the script's Select event (Host/Testing/InputTesting.h) gives the entities, run
//   through the selection filters as above (RTNORM and a new set, RTERROR when the filters left
//   nothing); Escape answers RTCAN and calls no filter.
// - A mode of the options ":$" and ":K" (e.g. ":$:K") asks the user as above. ":$" takes the prompt from
//   pt1 (const ACHAR* const[2], the first one shown; null keeps the default prompt). ":K" takes the
//   keyword list ("L1 L2 _ G1 G2") from pt2 and lets the script's SelectKeyword event name a keyword:
//   the host's selection keyword callback gets its global keyword; a callback that answers a result
//   buffer (released here) ends the selection with RTERROR, otherwise the selection goes on. The mode
//   text is journaled to "host.prompt" as "ssget <mode>".
// - acedEntSel asks the user to pick one entity with the script's Pick, PickNothing, EmptyInput, Type,
//   Enter and Escape events; every answer fires endEntsel of the selection filters.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGe.h>

#include <vector>

class AcApDocument;

// An entity or selection-set name.
using ads_name = Adesk::LongPtr[2];

// The second word of a selection set's name.
inline constexpr Adesk::LongPtr kvsSelectionSetTag = 0x5353;

// A new selection set into ss (see the notes). pt1, pt2 and filter are accepted and ignored.
KVS_HOST_API int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
// With sname null: a new set into result, holding ename when it is not null (fault point "host.ssadd",
// which refuses the new set with RTERROR). Otherwise adds ename (when not null) to the set sname and
// copies sname into result. RTERROR for an unknown set, or an entity name of a null, stale or erased
// object.
KVS_HOST_API int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
// Frees the set; RTERROR for an unknown set.
KVS_HOST_API int acedSSFree(const ads_name sname);
// The number of entities of the set; RTERROR for an unknown set or a null length.
KVS_HOST_API int acedSSLength(const ads_name sname, Adesk::Int32* length);
// The entity name at the index; RTERROR for an unknown set or an index outside it.
KVS_HOST_API int acedSSName(const ads_name sname, Adesk::Int32 index, ads_name entity);
// Makes the entities of pickSet the pick-first set and those of gripSet the grip set (a null name
// empties the set). When the pick-first set changes (its ids or their order), the editor reactors get
// pickfirstModified ("pickfirstModified" in "host.events") once. RTERROR, nothing changed, for an
// unknown set.
KVS_HOST_API int acedSSSetFirst(const ads_name pickSet, const ads_name gripSet);

// The entity name of an id: eNullObjectId for the null id.
KVS_HOST_API Acad::ErrorStatus acdbGetAdsName(ads_name& name, AcDbObjectId id);
// The id of an entity name: eNullObjectId for a null name, eInvalidInput for a selection set's name.
KVS_HOST_API Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);

// ---- Entity pick and the selection's keywords -------------------------------------------------------
// Asks for one entity; the prompt (null: "Select object:") is journaled to "host.prompt" as "prompt
// <text>". It consumes acedInitGet's keywords. Answers RTNORM with the entity name and the pick point
// (Pick; a Pick of the null id gives the null name {0, 0}); RTERROR with ERRNO 7 for a pick at nothing
// (PickNothing) or ERRNO 52 for an empty input (EmptyInput, Enter); RTKWORD for a typed keyword, which
// acedGetInput then gives; RTCAN for Escape. A typed word that is no keyword re-prompts. Every answer
// fires endEntsel of the current document's selection filters. entity and point may be null.
KVS_HOST_API int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point);

// The selection keyword callback: gets the global keyword entered at a ":K" selection; a result
// buffer answered ends that selection (the host releases the buffer), null lets it go on.
using AcEdSSGetKwordCallback = resbuf* (*)(const ACHAR* keyword);
// Replaces the host's callback (null: none). RTNORM. The host reset sets none.
KVS_HOST_API int acedSSSetKwordCallbackPtr(AcEdSSGetKwordCallback callback);
// The current callback into callback; RTERROR for a null argument.
KVS_HOST_API int acedSSGetKwordCallbackPtr(AcEdSSGetKwordCallback* callback);

// ---- Selection filters ----------------------------------------------------------------------------
namespace Acad {
// The outcome of a selection or pick passed to the input-context notifications.
enum PromptStatus : int { eNone = RTNONE, eNormal = RTNORM, eError = RTERROR, eCancel = -5002 };
}  // namespace Acad

// The selection a filter is called for. In ssgetAddFilter, remove(index) takes entry index out of the
// batch being added; in ssgetRemoveFilter it cancels the removal of entry index of the selection.
// Removals asked for during one filter's call are applied when that call returns, so the indices a
// filter sees stay valid throughout its call; the next filter sees the result.
class KVS_HOST_API AcEdSelectionSetService {
 public:
  // eInvalidInput for an index outside the batch (add) or not being removed (remove); eNotApplicable
  // outside a filter call.
  Acad::ErrorStatus remove(int index);

 private:
  friend struct kvsSelectionFilterAccess;
  int m_mode = 0;                   // 0 none, 1 add, 2 remove
  int m_size = 0;                   // add: the batch's length
  const AcDbIntArray* m_pRemovals = nullptr;  // remove: the indices being removed
  std::vector<int> m_removed;       // the indices remove took, in order
};

// Input-context notifications of a document's selections and picks; every member does nothing unless
// overridden. Each is journaled to "host.events" before the filters are called (over a snapshot):
// "beginSSGet <flags>", "endSSGet <status> <flags> <ids>", "endEntsel <status> <id> <x,y,z>" (ids as
// ObjectAccess names, blank-separated; none: "-").
class KVS_HOST_API AcEdInputContextReactor {
 public:
  virtual ~AcEdInputContextReactor() = default;
  virtual void beginSSGet(const ACHAR* /*prompt*/, int /*initialFlags*/, int& /*newFlags*/,
                          AcEdSelectionSetService& /*service*/) {}
  virtual void endSSGet(Acad::PromptStatus /*status*/, int /*flags*/, AcEdSelectionSetService& /*service*/,
                        const AcDbObjectIdArray& /*selection*/) {}
  virtual void endEntsel(Acad::PromptStatus /*status*/, const AcDbObjectId& /*picked*/,
                         const AcGePoint3d& /*point*/, AcEdSelectionSetService& /*service*/) {}
};

// A selection filter: sees each batch added to a selection ("ssgetAddFilter <flags> <ids>") and each
// removal from it ("ssgetRemoveFilter <flags> <ids> <indices>"); it edits them through the service
// (or the removal indices directly).
class KVS_HOST_API AcEdSSGetFilter : public AcEdInputContextReactor {
 public:
  virtual void ssgetAddFilter(int /*flags*/, AcEdSelectionSetService& /*service*/,
                              const AcDbObjectIdArray& /*selection*/, const AcDbObjectIdArray& /*subSelection*/) {}
  virtual void ssgetRemoveFilter(int /*flags*/, AcEdSelectionSetService& /*service*/,
                                 const AcDbObjectIdArray& /*selection*/, const AcDbObjectIdArray& /*subSelection*/,
                                 AcDbIntArray& /*removeIndexes*/, AcArray<AcDbIntArray>& /*removeSubentIndexes*/) {}
};

// Registers the filter with an open document (flags are kept with it; the system passes 15); only the
// filters of the document that selects are called, in the order registered. Adding one twice keeps
// one entry; removing one that is not there does nothing. Journaled to "host.reactors" as
// "add ssgetFilter <file> <flags>" and "remove ssgetFilter <file>". eInvalidInput for a null filter or a
// null or closed document. A document's filters go with it when it closes.
KVS_HOST_API Acad::ErrorStatus addSSgetFilterInputContextReactor(AcApDocument* document, AcEdSSGetFilter* filter,
                                                                 int flags = 15);
KVS_HOST_API Acad::ErrorStatus removeSSgetFilterInputContextReactor(AcApDocument* document, AcEdSSGetFilter* filter);
