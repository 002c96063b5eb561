// Filing of symbol tables (their records' ids) and records (the name, then each kind's data).
#include <Host/AcDbSymbolTables.h>

#include "db/ObjectFiling.h"

#include <Host/AcDbFiler.h>

#include <cmath>

using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::ReadCount;
using kvs::standin::host::ReadOwnedIds;
using kvs::standin::host::Unreadable;
using kvs::standin::host::WriteCount;
using kvs::standin::host::WriteOwnedIds;

namespace {

// Both ends of the range are included. The parameter is a plain int, so a number read from a file
// can be tested before it is cast to AcDb::LineWeight.
bool ValidLineWeight(int weight) { return weight >= AcDb::kLnWtByLwDefault && weight <= AcDb::kLnWt211; }

}  // namespace

// ---- Tables ----

Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const {
  // The parent's data goes first, and its failure is returned before anything of this class is
  // written. The read side takes the parent first as well, because the fields carry no tags and
  // only their order tells them apart.
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  WriteOwnedIds(*filer, m_records);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  // The reader gets two steps: parent reads what the base class wrote, and the second lambda reads
  // this class's own part. The other readers in this file have the same shape.
  return ReadAfterParent(*this, *filer, parent, [&] {
    return ReadOwnedIds(*filer, m_records);
  });
}

// ---- Records ----

Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(m_name.c_str());
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    // Read into a local first, so a failed read leaves the record with the name it had.
    std::u16string name;
    if (Acad::ErrorStatus status = filer->readString(name); status != Acad::eOk) return status;
    m_name = std::move(name);
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer); status != Acad::eOk) return status;
  // The colour travels as one 32-bit number. The reader hands it to setColor, which can refuse it.
  filer->writeUInt32(m_data.color.color());
  // The linetype is a reference the layer depends on, hence a hard pointer; the reader must use
  // the matching hard pointer call.
  filer->writeHardPointerId(m_data.linetype);
  filer->writeInt16(static_cast<Adesk::Int16>(m_data.lineWeight));
  // Five bare booleans, known only by position. Reordering them here without the same change in
  // dwgInFields would swap, say, frozen and locked without an error.
  for (bool flag : {m_data.frozen, m_data.locked, m_data.off, m_data.plottable, m_data.hidden})
    filer->writeBool(flag);
  filer->writeString(m_data.description.c_str());
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbSymbolTableRecord::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    // Everything is gathered in a local Data and copied to m_data at the end, so a layer whose
    // reading fails keeps its former data whole.
    Data data;
    Adesk::UInt32 color = 0;
    Adesk::Int16 weight = 0;
    filer->readUInt32(&color);
    filer->readHardPointerId(&data.linetype);
    filer->readInt16(&weight);
    for (bool* flag : {&data.frozen, &data.locked, &data.off, &data.plottable, &data.hidden}) filer->readBool(flag);
    filer->readString(data.description);
    // The single reads above ignore their results because their number is fixed, and one look at
    // the filer's status covers them all. It must come before the value checks, which would
    // otherwise judge the initial zeros.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    // setColor both tests the number and stores it in data, so no separate assignment follows. The
    // weight is still the raw Int16 here and is cast only once it is known to be in range.
    if (data.color.setColor(color) != Acad::eOk || !ValidLineWeight(weight)) return Unreadable(*filer);
    data.lineWeight = static_cast<AcDb::LineWeight>(weight);
    m_data = data;
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(m_data.comments.c_str());
  filer->writeDouble(m_data.patternLength);
  // The count goes ahead of the dashes because the reader needs it to know where the list ends.
  WriteCount(*filer, m_data.dashes.size());
  for (double dash : m_data.dashes) filer->writeDouble(dash);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbSymbolTableRecord::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Data data;
    filer->readString(data.comments);
    filer->readDouble(&data.patternLength);
    std::size_t count = 0;
    // Unlike the reads above, this one is checked at once, since the loop below is bounded by
    // count.
    if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
    // Grown as the dashes are read, so a damaged count makes nothing beyond the items there are.
    for (std::size_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      double dash = 0.0;
      filer->readDouble(&dash);
      data.dashes.push_back(dash);
    }
    // Also catches a failure that ended the loop early. With a count of 3 and a failure at the
    // second dash, data.dashes holds two entries, the second perhaps just the initial 0.0; the
    // whole local is dropped and m_data stays as it was.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    m_data = std::move(data);
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer); status != Acad::eOk) return status;
  // Three strings, two flags, two integers, four doubles and four flags follow in a fixed order
  // that dwgInFields repeats group by group.
  for (const std::u16string* text : {&m_data.fileName, &m_data.bigFont, &m_data.typeface})
    filer->writeString(text->c_str());
  filer->writeBool(m_data.bold);
  filer->writeBool(m_data.italic);
  filer->writeInt32(m_data.charset);
  filer->writeInt32(m_data.pitchAndFamily);
  for (double value : {m_data.height, m_data.widthFactor, m_data.obliquing, m_data.priorSize})
    filer->writeDouble(value);
  for (bool flag : {m_data.shapeFile, m_data.backwards, m_data.upsideDown, m_data.vertical}) filer->writeBool(flag);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbSymbolTableRecord::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Data data;
    for (std::u16string* text : {&data.fileName, &data.bigFont, &data.typeface}) filer->readString(*text);
    filer->readBool(&data.bold);
    filer->readBool(&data.italic);
    // Read into locals of the exact type readInt32 fills, and moved to data only after the checks.
    Adesk::Int32 charset = 0, pitch = 0;
    filer->readInt32(&charset);
    filer->readInt32(&pitch);
    for (double* value : {&data.height, &data.widthFactor, &data.obliquing, &data.priorSize})
      filer->readDouble(value);
    for (bool* flag : {&data.shapeFile, &data.backwards, &data.upsideDown, &data.vertical}) filer->readBool(flag);
    // The size test that follows is a negated "all hold", so a NaN height or width factor compares
    // false and is refused. A height of 0.0 passes, while a width factor of 0.0 does not.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    // The sizes as their setters accept them.
    if (!(data.height >= 0.0 && data.widthFactor > 0.0 && std::isfinite(data.priorSize) && data.priorSize > 0.0))
      return Unreadable(*filer);
    data.charset = charset;
    data.pitchAndFamily = pitch;
    m_data = std::move(data);
    return Acad::eOk;
  });
}

// ---- Block records ----

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer); status != Acad::eOk) return status;
  // The block's entities are filed as owned ids, as a table files its records; the layout further
  // down is only a soft pointer, which claims no ownership.
  WriteOwnedIds(*filer, m_entities);
  filer->writeBool(m_fromXref);
  filer->writeSoftPointerId(m_layoutId);
  filer->writePoint3d(m_origin);
  filer->writeInt16(m_insertUnits);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbSymbolTableRecord::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    // Each value goes to a local and each read is checked on its own, so no member changes until
    // the last check has passed.
    std::vector<AcDbObjectId> entities;
    bool fromXref = false;
    if (Acad::ErrorStatus status = ReadOwnedIds(*filer, entities); status != Acad::eOk) return status;
    if (Acad::ErrorStatus status = filer->readBool(&fromXref); status != Acad::eOk) return status;
    AcDbObjectId layout;
    if (Acad::ErrorStatus status = filer->readSoftPointerId(&layout); status != Acad::eOk) return status;
    AcGePoint3d origin;
    if (Acad::ErrorStatus status = filer->readPoint3d(&origin); status != Acad::eOk) return status;
    // An infinite or NaN coordinate is refused here, before it can become the block's origin.
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return Unreadable(*filer);
    Adesk::Int16 units = 0;
    if (Acad::ErrorStatus status = filer->readInt16(&units); status != Acad::eOk) return status;
    // Both ends are allowed: 0 and 20 pass, -1 and 21 make the record unreadable.
    if (units < 0 || units > 20) return Unreadable(*filer);
    // From here nothing returns an error, so the five members change together or not at all.
    m_entities = std::move(entities);
    m_fromXref = fromXref;
    m_layoutId = layout;
    m_origin = origin;
    m_insertUnits = units;
    return Acad::eOk;
  });
}
