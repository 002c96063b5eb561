// Layouts: name, block record and tab order, their filing and typed open.
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Strings.h>

#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

// Registers the plot settings and layout classes and implements a layout as plot settings plus a
// name, a block record id and a tab order. Setters judge their argument before assertWriteEnabled,
// so a refused value changes nothing. Filing and snapshots handle the base class part first and
// the layout's own data after it.
KVS_HOST_DEFINE_CLASS(AcDbPlotSettings, AcDbObject, u"PLOTSETTINGS")
KVS_HOST_DEFINE_CLASS(AcDbLayout, AcDbPlotSettings, u"LAYOUT")

Acad::ErrorStatus AcDbLayout::getLayoutName(const ACHAR*& name) const {
  name = m_data.name.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::setLayoutName(const ACHAR* name) {
  if (!name || !*name) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.name = name;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::setBlockTableRecordId(AcDbObjectId id) {
  const AcDbBlockTableRecord* record = nullptr;
  // A null id is accepted and leaves record null; any other id has to lead to a block table
  // record.
  if (!id.isNull() && (ObjectAccess::CheckExists(id, true) != Acad::eOk ||
                       !(record = AcDbBlockTableRecord::cast(ObjectAccess::Stub(id)->object))))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.block = id;
  const ACHAR* name = nullptr;
  // The model flag is derived from the block's name, so a null id or a block of another name
  // clears it.
  m_plot.modelType = record && record->getName(name) == Acad::eOk && name && kvs::standin::CompareNoCase(name, ACDB_MODEL_SPACE) == 0;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::setTabOrder(int order) {
  if (order < 0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.tabOrder = order;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbPlotSettings::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(m_data.name.c_str());
  filer->writeSoftPointerId(m_data.block);
  filer->writeInt32(m_data.tabOrder);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayout::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbPlotSettings::dwgInFields(filer); }, [&] {
    // Fields go into a local in the order dwgOutFields writes them, and m_data is replaced only
    // once the status, the name and the order have passed.
    Data data;
    Adesk::Int32 order = 0;
    filer->readString(data.name);
    filer->readSoftPointerId(&data.block);
    filer->readInt32(&order);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (data.name.empty() || order < 0) return Unreadable(*filer);
    data.tabOrder = order;
    m_data = std::move(data);
    return Acad::eOk;
  });
}

std::function<void()> AcDbLayout::kvsSnapshot() {
  // The data is copied now and written back through this later, so the object must outlive the
  // returned function.
  return [this, settings = AcDbPlotSettings::kvsSnapshot(), data = m_data] {
    settings();
    m_data = data;
  };
}

Acad::ErrorStatus acdbOpenObject(AcDbLayout*& layout, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(layout, id, mode, openErased);
}
