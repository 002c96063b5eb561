// The layout manager's operations on the working drawing: the current layout (CTAB), switching it and
// deleting a paper layout, with their notifications.
#include "layout/LayoutManager.h"

#include "db/CurrentLayout.h"
#include "db/ObjectAccess.h"
#include "db/SystemVariables.h"
#include "docs/DocumentList.h"
#include "editor/EditorEvents.h"
#include "module/HostReset.h"
#include "services/ServiceReactors.h"
#include "tables/DefaultDrawing.h"
#include "tables/HostNames.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Host/Testing/AppServicesTesting.h>

#include <string>

namespace kvs::standin::host {

namespace {

// Tracks which layout of the working drawing is current, and switches, creates and deletes layouts
// with notice to the reactors. The current layout is worked out on demand from TILEMODE and the
// chosen paper layout. A switch between model and paper goes through the TILEMODE variable, with
// TilemodeSet as its follow-up, while one from paper to paper is announced directly. The
// AcDbLayoutManager operations here call EnsureReset before anything else, and those that take a
// name resolve it through Find.
AcDbDatabase* Working() { return acdbHostApplicationServices()->workingDatabase(); }

// Filled while the layout is open, so that callers can use the values after it is closed.
struct LayoutInfo {
  AcDbObjectId id, block;
  std::u16string name;  // as filed
};

// The layout of that name in the database's layout dictionary (names compare without case).
bool Find(AcDbDatabase& database, const ACHAR* name, LayoutInfo& info) {
  const DrawingIds& ids = DefaultDrawing::WithLayouts(database);
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, ids.layoutDictionary, AcDb::kForRead) != Acad::eOk) return false;
  const Acad::ErrorStatus found = static_cast<AcDbDictionary*>(object)->getAt(name, info.id);
  // Closed before the result is looked at, so that neither outcome leaves the dictionary open.
  object->close();
  if (found != Acad::eOk) return false;
  AcDbLayout* layout = nullptr;
  // When the entry exists but does not open as a layout, info.id is already filled; callers must
  // go by the return value.
  if (acdbOpenObject(layout, info.id, AcDb::kForRead) != Acad::eOk) return false;
  const ACHAR* filed = nullptr;
  layout->getLayoutName(filed);
  // The filed spelling replaces the caller's: a search for LAYOUT1 can give Layout1, and that is
  // what reactors and CTAB receive.
  info.name = filed ? filed : u"";
  info.block = layout->getBlockTableRecordId();
  layout->close();
  return true;
}

AcDbObjectId CurrentPaperLayout(AcDbDatabase& database) {
  const DrawingIds& ids = DefaultDrawing::WithLayouts(database);
  const AcDbObjectId& chosen = ids.currentPaperLayout;
  // A chosen layout that has been erased since, or none chosen yet, falls back to the primary
  // paper layout.
  return chosen.isNull() || chosen.isErased() ? ids.paperLayout : chosen;
}

// The current layout: the model layout while TILEMODE is 1, else the current paper layout.
LayoutInfo Current(AcDbDatabase& database, bool allowModel) {
  const DrawingIds& ids = DefaultDrawing::WithLayouts(database);
  // Without allowModel the answer is the current paper layout even while the model is shown.
  const AcDbObjectId id = allowModel && database.tilemode() ? ids.modelLayout : CurrentPaperLayout(database);
  LayoutInfo info;
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, id, AcDb::kForRead) == Acad::eOk) {
    const ACHAR* name = nullptr;
    layout->getLayoutName(name);
    info = {id, layout->getBlockTableRecordId(), name ? name : u""};
    layout->close();
  }
  return info;
}

// CTAB takes the current layout's name; then sysVarChanged CTAB, then layoutSwitched of the current
// layout.
void AnnounceSwitch(AcDbDatabase& database) {
  // The layout is worked out here and not passed in, so callers must have changed the paper layout
  // or TILEMODE already. The name is stored before the events go out, so reactors that read it
  // find the new one.
  const LayoutInfo current = Current(database, true);
  StoreCurrentLayoutName(database, current.name);
  EditorEvents::Fire("sysVarChanged", "CTAB 1", [](AcEditorReactor& r) { r.sysVarChanged(u"CTAB", true); });
  NotifyLayoutReactors("layoutSwitched", kvs::testing::text(current.name) + " " + ObjectAccess::Name(current.id),
                       [&](AcDbLayoutManagerReactor& r) { r.layoutSwitched(current.name.c_str(), current.id); });
}

// Holds the database's document open for the manager's own writes (as a command of the host would).
class WriteScope {
 public:
  explicit WriteScope(AcDbDatabase& database) : m_document(DocumentList::Instance().DocumentOf(&database)) {
    if (m_document) DocumentList::HoldOpeningLock(*m_document, true);
  }
  // Releasing in the destructor covers each way out of deleteLayout, including the return after a
  // failed erase.
  ~WriteScope() {
    if (m_document) DocumentList::HoldOpeningLock(*m_document, false);
  }
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;

 private:
  AcApDocument* m_document;
};

}  // namespace

void LayoutManager::TilemodeSet(AcDbDatabase& database, bool before) {
  // Setting TILEMODE to the value it already had announces nothing.
  if (database.tilemode() != before) AnnounceSwitch(database);
}

}  // namespace kvs::standin::host

using namespace kvs::standin::host;

Acad::ErrorStatus AcDbLayoutManager::setCurrentLayout(const ACHAR* name) {
  EnsureReset();
  if (!name) return Acad::eInvalidInput;
  AcDbDatabase* database = Working();
  if (!database) return Acad::eNoDatabase;
  LayoutInfo target;
  if (!Find(*database, name, target)) return Acad::eKeyNotFound;
  // Choosing the layout that is already current succeeds without any notification.
  if (target.id == Current(*database, true).id) return Acad::eOk;
  DrawingIds& ids = DefaultDrawing::WithLayouts(*database);
  // The model layout is recognised by its block and not by its name.
  const bool model = target.block == ids.modelSpace;
  // This must come before the announcement or the TILEMODE change, because Current reads it.
  // Choosing the model leaves it alone, so the last paper layout returns when TILEMODE goes back
  // to 0.
  if (!model) ids.currentPaperLayout = target.id;
  // TILEMODE already fits the target, as when going from one paper layout to another: TILEMODE is
  // 0 and model is false. Setting the variable would change nothing, so the switch is announced
  // here.
  if (database->tilemode() == model) {
    AnnounceSwitch(*database);
    return Acad::eOk;
  }
  // TILEMODE changes through its variable, which announces the switch after its own notifications.
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = model ? 1 : 0;
  return SystemVariables::Instance().Set(u"TILEMODE", &value) == RTNORM ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbLayoutManager::getActiveLayoutName(std::u16string& name, bool allowModel) const {
  EnsureReset();
  AcDbDatabase* database = Working();
  if (!database) return Acad::eNoDatabase;
  name = Current(*database, allowModel).name;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayoutManager::deleteLayout(const ACHAR* name) {
  EnsureReset();
  if (!name) return Acad::eInvalidInput;
  AcDbDatabase* database = Working();
  if (!database) return Acad::eNoDatabase;
  LayoutInfo layout;
  if (!Find(*database, name, layout)) return Acad::eKeyNotFound;
  DrawingIds& ids = DefaultDrawing::WithLayouts(*database);
  // These two blocks' layouts cannot be deleted. The test goes by block, so a different layout
  // name makes no difference.
  if (layout.block == ids.modelSpace || layout.block == ids.paperSpace) return Acad::eNotApplicable;
  // An injected fault returns before anything has changed; one that carries no status becomes
  // eInvalidInput.
  if (const auto fault = kvs::testing::faults().check("host.layout.delete", kvs::standin::ToUtf8(layout.name)))
    return *fault ? static_cast<Acad::ErrorStatus>(*fault) : Acad::eInvalidInput;

  // The drawing must stop using this layout before it is erased. With paper shown that is a real
  // switch to the primary layout, so its notifications go out ahead of layoutToBeRemoved.
  if (CurrentPaperLayout(*database) == layout.id) {
    if (database->tilemode()) {
      ids.currentPaperLayout = ids.paperLayout;  // no visible change while the model is shown
    } else {
      AcDbLayout* primary = nullptr;
      // This name is used only when the primary layout cannot be opened to ask for its own.
      std::u16string primaryName = u"Layout1";
      if (acdbOpenObject(primary, ids.paperLayout, AcDb::kForRead) == Acad::eOk) {
        const ACHAR* filed = nullptr;
        primary->getLayoutName(filed);
        if (filed) primaryName = filed;
        primary->close();
      }
      acdbHostApplicationServices()->layoutManager()->setCurrentLayout(primaryName.c_str());
    }
  }

  // Sent while the layout is still in the dictionary and not yet erased, so a reactor can still
  // look at it.
  NotifyLayoutReactors("layoutToBeRemoved", kvs::testing::text(layout.name) + " " + ObjectAccess::Name(layout.id),
                       [&](AcDbLayoutManagerReactor& r) { r.layoutToBeRemoved(layout.name.c_str(), layout.id); });
  WriteScope scope(*database);
  AcDbObject* dictionary = nullptr;
  if (acdbOpenObject(dictionary, ids.layoutDictionary, AcDb::kForWrite) == Acad::eOk) {
    // The dictionary entry goes first, then the layout, then its block. When erasing the layout
    // fails, the block is kept.
    static_cast<AcDbDictionary*>(dictionary)->remove(layout.id);
    dictionary->close();
  }
  const Acad::ErrorStatus erased = ObjectAccess::Erase(layout.id);
  if (erased != Acad::eOk) return erased;
  return ObjectAccess::Erase(layout.block);
}

Acad::ErrorStatus AcDbLayoutManager::createLayout(const ACHAR* name, AcDbObjectId& layoutId,
                                                  AcDbObjectId& blockTableRecId, AcDbDatabase* database) {
  EnsureReset();
  // Both ids are cleared before the first check, so a failed call does not leave the caller with
  // old ones.
  layoutId.setNull();
  blockTableRecId.setNull();
  if (!name || !*name) return Acad::eInvalidInput;
  if (!database) database = Working();
  if (!database) return Acad::eNoDatabase;
  LayoutInfo existing;
  // Find ignores case, so layout1 is refused when Layout1 exists.
  if (Find(*database, name, existing)) return Acad::eDuplicateRecordName;
  if (const auto fault = kvs::testing::faults().check("host.layout.create", kvs::standin::ToUtf8(name)))
    return InjectedStatus(*fault);
  const AcDbObjectId id = DefaultDrawing::AddPaperLayout(*database, name);
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, id, AcDb::kForRead) == Acad::eOk) {
    blockTableRecId = layout->getBlockTableRecordId();
    layout->close();
  }
  layoutId = id;
  NotifyLayoutReactors("layoutCreated", kvs::testing::text(name) + " " + ObjectAccess::Name(id),
                       [&](AcDbLayoutManagerReactor& r) { r.layoutCreated(name, id); });
  return Acad::eOk;
}

bool AcDbLayoutManager::layoutExists(const ACHAR* name, AcDbDatabase* database) const {
  EnsureReset();
  if (!database) database = Working();
  LayoutInfo existing;
  // The order of the tests keeps a null name or a missing database away from Find.
  return name && database && Find(*database, name, existing);
}

Acad::ErrorStatus AcDbLayoutManager::setCurrentLayoutId(AcDbObjectId layoutId) {
  EnsureReset();
  AcDbDatabase* database = Working();
  if (!database) return Acad::eNoDatabase;
  DefaultDrawing::WithLayouts(*database);
  // An id from another database is refused too, because the switch below works on the working
  // database only.
  if (layoutId.isNull() || layoutId.database() != database || layoutId.isErased()) return Acad::eInvalidInput;
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk) return Acad::eInvalidInput;
  const ACHAR* filed = nullptr;
  layout->getLayoutName(filed);
  // Copied before the close, since the pointer leads into the layout's own string.
  const std::u16string name = filed ? filed : u"";
  layout->close();
  if (const auto fault = kvs::testing::faults().check("host.layout.setCurrent", kvs::standin::ToUtf8(name)))
    return InjectedStatus(*fault);
  kvs::testing::record("host.layout", "setCurrentLayoutId", kvs::testing::text(name));
  // The switch itself is done by name, so the rules of setCurrentLayout, such as no announcement
  // for the current layout, hold here too.
  return setCurrentLayout(name.c_str());
}

void AcDbLayoutManager::updateLayoutTabs() {
  EnsureReset();
  kvs::testing::record("host.layout", "updateLayoutTabs", "");
}

Acad::ErrorStatus AcDbLayoutManager::kvsViewportsAt(const AcGePoint3d& point, AcDbObjectIdArray& ids) const {
  EnsureReset();
  // Emptied first, so that an error or a drawing showing the model gives an empty list and not
  // earlier results.
  ids.setLogicalLength(0);
  AcDbDatabase* database = Working();
  if (!database) return Acad::eNoDatabase;
  if (const auto fault = kvs::testing::faults().check("host.layout.viewportsAt")) return InjectedStatus(*fault);
  if (database->tilemode()) return Acad::eOk;
  const AcDbStub* space = ObjectAccess::Stub(Current(*database, false).block);
  const auto* record = space ? AcDbBlockTableRecord::cast(space->object) : nullptr;
  if (!record) return Acad::eOk;
  for (const AcDbObjectId& id : record->kvsEntityIds()) {
    const AcDbStub* stub = ObjectAccess::Stub(id);
    // The entities are reached through their stubs without being opened, so erased ones have to be
    // left out here.
    const auto* viewport = stub && !stub->erased && !stub->permanentlyErased ? AcDbViewport::cast(stub->object) : nullptr;
    // Number 1 is by convention the paper space's own viewport and not one placed on the sheet.
    if (!viewport || viewport->number() == 1) continue;
    const AcGePoint3d centre = viewport->centerPoint();
    const double halfWidth = viewport->width() / 2.0, halfHeight = viewport->height() / 2.0;
    // The edges count as inside and z is ignored: a centre at x 5 with width 4 covers 3 to 7, both
    // included. Where viewports overlap, each one hit is added, in the block's entity order.
    if (point.x >= centre.x - halfWidth && point.x <= centre.x + halfWidth && point.y >= centre.y - halfHeight &&
        point.y <= centre.y + halfHeight)
      ids.append(id);
  }
  return Acad::eOk;
}

Acad::ErrorStatus acedPspace() {
  EnsureReset();
  AcDbDatabase* database = Working();
  if (!database) return Acad::eNoDatabase;
  // With the model shown there is no paper space to return to, so CVPORT is left alone.
  if (database->tilemode()) return Acad::eNotApplicable;
  kvs::testing::record("host.layout", "pspace", "");
  resbuf value{};
  value.restype = RTSHORT;
  // CVPORT 1 stands for paper space itself.
  value.resval.rint = 1;
  return SystemVariables::Instance().Set(u"CVPORT", &value) == RTNORM ? Acad::eOk : Acad::eInvalidInput;
}

namespace kvs::testing::host {

// For tests that need a layout in place: unlike createLayout, this sends no layoutCreated itself,
// and a null database, an empty name or a taken one is reported as misuse.
AcDbObjectId addPaperLayout(AcDbDatabase* database, const std::u16string& name) {
  LayoutInfo existing;
  if (!database || name.empty() || Find(*database, name.c_str(), existing))
    kvs::testing::misuse("addPaperLayout: no database, or the name is taken");
  return DefaultDrawing::AddPaperLayout(*database, name.c_str());
}

}  // namespace kvs::testing::host
