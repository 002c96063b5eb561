// DXF groups of the symbol tables and their records.
//
// Implementation notes: each record writes "100 AcDbSymbolTableRecord", then its class's marker, 2 its
// name, 70 its flags and its own groups:
// - LAYER: 62 colour index (negative while off), 420 a true colour, 6 linetype ("Continuous" for
//   none), 290 0 when not plotted, 370 lineweight; flags 1 frozen, 4 locked.
// - LTYPE: 3 comments, 72 65, 73 dash count, 40 pattern length, then each dash as 49 and 74 0.
// - STYLE: 40 fixed height, 41 width factor, 50 obliquing angle in degrees, 71 (2 backwards, 4 upside
//   down), 42 prior size, 3 font file, 4 big font file; flags 1 shape file, 4 vertical. The TrueType
//   face is not written (the format keeps it in xdata of its own application).
// - VPORT: 10 (0,0), 11 (1,1), 12 the centre, 16 (0,0,1) the view direction, 17 the target, 40 the
//   height, 41 width / height.
// - DIMSTYLE: each variable that has a group code of its own (kDimCodes below), by kind; ids that are
//   null are not written (DIMTXTDIRECTION has no group code readers know, so it is not written).
// - APPID and BLOCK_RECORD: nothing more (a block record's layout link is not written: the file writer
//   decides which layouts a file holds).
// Reading takes the groups in any order after the marker up to the first group the class does not know;
// a value a setter refuses is unreadable.
#include "dxf/DxfFiling.h"
#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"

#include <Host/AcDbDimVariables.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include <cmath>
#include <optional>
#include <string>

// Writes and reads the DXF groups of the symbol tables and their records. Each class files its
// parent's part first and its own after it. For the concrete records, WriteRecordHead puts the
// marker, name and flags before the class's groups, and ReadRecord takes that head back and hands
// every other group to the class's lambda. The lambdas only collect values, which are applied once
// all groups are read, so the order of groups in the file does not matter.
KVS_HOST_DXF_FORM(AcDbSymbolTable)
KVS_HOST_DXF_FORM(AcDbLayerTable)
KVS_HOST_DXF_FORM(AcDbLinetypeTable)
KVS_HOST_DXF_FORM(AcDbTextStyleTable)
KVS_HOST_DXF_FORM(AcDbDimStyleTable)
KVS_HOST_DXF_FORM(AcDbRegAppTable)
KVS_HOST_DXF_FORM(AcDbBlockTable)
KVS_HOST_DXF_FORM(AcDbViewportTable)
KVS_HOST_DXF_FORM(AcDbSymbolTableRecord)
KVS_HOST_DXF_FORM(AcDbLayerTableRecord)
KVS_HOST_DXF_FORM(AcDbLinetypeTableRecord)
KVS_HOST_DXF_FORM(AcDbTextStyleTableRecord)
KVS_HOST_DXF_FORM(AcDbDimStyleTableRecord)
KVS_HOST_DXF_FORM(AcDbRegAppTableRecord)
KVS_HOST_DXF_FORM(AcDbBlockTableRecord)
KVS_HOST_DXF_FORM(AcDbViewportTableRecord)

using kvs::standin::host::DxfUnreadable;
using kvs::standin::host::ReadDxfAfterParent;
using kvs::standin::host::ReadDxfGroups;
using kvs::standin::host::ReadSubclass;
using kvs::standin::host::WriteDxfAfterParent;

namespace {


// An id travels in the buffer as an old-style id in the first of the two rlname slots.
AcDbObjectId IdOf(const resbuf& rb) {
  AcDbObjectId id;
  id.setFromOldId(rb.resval.rlname[0]);
  return id;
}

std::u16string TextOf(const resbuf& rb) {
  // Building a string from a null pointer is undefined, so a missing text becomes an empty one.
  return rb.resval.rstring ? rb.resval.rstring : u"";
}

// The record's marker, name and flags.
void WriteRecordHead(AcDbDxfFiler& filer, const AcDbSymbolTableRecord& record, const ACHAR* marker,
                     Adesk::Int16 flags) {
  // If getName fails, name stays null and an empty name is written.
  const ACHAR* name = nullptr;
  record.getName(name);
  filer.writeString(AcDb::kDxfSubclass, marker);
  filer.writeString(2, name ? name : u"");
  filer.writeInt16(AcDb::kDxfInt16, flags);
}

// Reads the record's marker, then its groups: the name and flags here, the class's own through take
// (which answers eNotApplicable for a group it does not know). The name is set last, once every
// group was taken; an empty name is unreadable.
Acad::ErrorStatus ReadRecord(AcDbDxfFiler& filer, AcDbSymbolTableRecord& record, const ACHAR* marker,
                             Adesk::Int16& flags,
                             const std::function<Acad::ErrorStatus(const resbuf&)>& take) {
  if (Acad::ErrorStatus status = ReadSubclass(filer, marker); status != Acad::eOk) return status;
  // The optional tells a missing name from an empty one: a missing name leaves the record's own as
  // it is, while an empty one reaches setName and is refused.
  std::optional<std::u16string> name;
  flags = 0;
  const Acad::ErrorStatus status = ReadDxfGroups(filer, [&](const resbuf& rb) {
    // Groups 2 and 70 are taken here, before the class's lambda is asked, so no class can use
    // these two codes for a value of its own.
    if (rb.restype == 2) {
      name = TextOf(rb);
      return Acad::eOk;
    }
    if (rb.restype == AcDb::kDxfInt16) {
      flags = rb.resval.rint;
      return Acad::eOk;
    }
    // eNotApplicable marks the end of the record's groups and is no error. A class without groups
    // of its own passes no lambda, so whatever is neither name nor flags ends the record.
    return take ? take(rb) : Acad::eNotApplicable;
  });
  if (status != Acad::eOk) return status;
  if (name && record.setName(name->c_str()) != Acad::eOk) return DxfUnreadable(filer);
  return Acad::eOk;
}

// Turns a setter's refusal into an unreadable record.
Acad::ErrorStatus Check(AcDbDxfFiler& filer, Acad::ErrorStatus status) {
  return status == Acad::eOk ? Acad::eOk : DxfUnreadable(filer);
}

}  // namespace

// ---- Tables ----------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTable::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbObject::dxfOutFields(filer); },
      [&] {
        filer->writeString(AcDb::kDxfSubclass, u"AcDbSymbolTable");
        filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(m_records.size()));
      });
}

Acad::ErrorStatus AcDbSymbolTable::dxfInFields(AcDbDxfFiler* filer) {
  // The records are objects of their own: the count is read and not kept.
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbObject::dxfInFields(filer); },
      [&] {
        if (Acad::ErrorStatus status = ReadSubclass(*filer, u"AcDbSymbolTable"); status != Acad::eOk)
          return status;
        return ReadDxfGroups(*filer, [](const resbuf& rb) {
          return rb.restype == AcDb::kDxfInt16 ? Acad::eOk : Acad::eNotApplicable;
        });
      });
}

// ---- Records ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbObject::dxfOutFields(filer); },
      [&] { filer->writeString(AcDb::kDxfSubclass, u"AcDbSymbolTableRecord"); });
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbObject::dxfInFields(filer); },
      [&] { return ReadSubclass(*filer, u"AcDbSymbolTableRecord"); });
}

Acad::ErrorStatus AcDbRegAppTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbSymbolTableRecord::dxfOutFields(filer); },
      [&] { WriteRecordHead(*filer, *this, u"AcDbRegAppTableRecord", 0); });
}

Acad::ErrorStatus AcDbRegAppTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbSymbolTableRecord::dxfInFields(filer); },
      [&] {
        // ReadRecord needs somewhere to put the flags; this class keeps none and writes 0.
        Adesk::Int16 flags = 0;
        return ReadRecord(*filer, *this, u"AcDbRegAppTableRecord", flags, nullptr);
      });
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbSymbolTableRecord::dxfOutFields(filer); },
      [&] { WriteRecordHead(*filer, *this, u"AcDbBlockTableRecord", 0); });
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbSymbolTableRecord::dxfInFields(filer); },
      [&] {
        // The flags are dropped here too, as the writer puts 0 for each block record.
        Adesk::Int16 flags = 0;
        return ReadRecord(*filer, *this, u"AcDbBlockTableRecord", flags, nullptr);
      });
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbSymbolTableRecord::dxfOutFields(filer); },
      [&] {
        // The flags are a sum of bits: a layer both frozen and locked gives 1 + 4 = 5, and
        // dxfInFields tests the same two bits.
        WriteRecordHead(*filer, *this, u"AcDbLayerTableRecord",
                        static_cast<Adesk::Int16>((m_data.frozen ? 1 : 0) | (m_data.locked ? 4 : 0)));
        const Adesk::Int16 index = m_data.color.colorIndex();
        // Whether the layer is off is carried by the sign alone: colour 7 goes out as 7 while on
        // and as -7 while off.
        filer->writeInt16(AcDb::kDxfColor, m_data.off ? static_cast<Adesk::Int16>(-index) : index);
        // A true colour is written in addition to the index, packed as red, green, blue from the
        // high byte down: 255, 128, 0 gives 0xFF8000, or 16744448.
        if (m_data.color.isByColor()) {
          filer->writeInt32(AcDb::kDxfColorRGB,
                            static_cast<Adesk::Int32>((m_data.color.red() << 16) |
                                                      (m_data.color.green() << 8) | m_data.color.blue()));
        }
        // This name stands whenever the linetype's cannot be had: the id is null, the object does
        // not open, or it is not a symbol table record.
        std::u16string linetype = u"Continuous";
        AcDbObject* record = nullptr;
        if (!m_data.linetype.isNull() &&
            acdbOpenObject(record, m_data.linetype, AcDb::kForRead) == Acad::eOk) {
          const ACHAR* name = nullptr;
          if (auto* symbol = AcDbSymbolTableRecord::cast(record);
              symbol && symbol->getName(name) == Acad::eOk && name)
            linetype = name;
          // The name has been copied into linetype by now, so nothing depends on the record's own
          // string after it is closed.
          record->close();
        }
        filer->writeString(AcDb::kDxfLinetypeName, linetype);
        // Written only for a layer that does not plot; the reader starts from true, so a missing
        // group means that it plots.
        if (!m_data.plottable) filer->writeBool(AcDb::kDxfBool, false);
        filer->writeInt16(AcDb::kDxfLineWeight, static_cast<Adesk::Int16>(m_data.lineWeight));
      });
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbSymbolTableRecord::dxfInFields(filer); },
      [&] {
        // The optionals tell a missing group from a zero. A missing colour, linetype or lineweight
        // keeps the record's present value, whereas plottable and flags fall back to true and 0,
        // so a record without a group 70 is read as thawed and unlocked.
        std::optional<Adesk::Int16> index, lineWeight;
        std::optional<Adesk::Int32> rgb;
        std::optional<std::u16string> linetype;
        bool plottable = true;
        Adesk::Int16 flags = 0;
        Acad::ErrorStatus status =
            ReadRecord(*filer, *this, u"AcDbLayerTableRecord", flags, [&](const resbuf& rb) {
              switch (rb.restype) {
                case AcDb::kDxfColor:
                  index = rb.resval.rint;
                  return Acad::eOk;
                case AcDb::kDxfColorRGB:
                  rgb = rb.resval.rlong;
                  return Acad::eOk;
                case AcDb::kDxfLinetypeName:
                  linetype = TextOf(rb);
                  return Acad::eOk;
                case AcDb::kDxfBool:
                  plottable = rb.resval.rint != 0;
                  return Acad::eOk;
                case AcDb::kDxfLineWeight:
                  lineWeight = rb.resval.rint;
                  return Acad::eOk;
                default:
                  return Acad::eNotApplicable;
              }
            });
        if (status != Acad::eOk) return status;
        // Both colour groups are tried on a copy, so a refused one leaves the record's colour as
        // it was.
        AcCmColor color = m_data.color;
        // The sign is dropped here and looked at again for setIsOff: -7 gives colour 7 on a layer
        // that is off.
        if (index && color.setColorIndex(static_cast<Adesk::Int16>(std::abs(*index))) != Acad::eOk)
          return DxfUnreadable(*filer);
        // The cast to unsigned catches negative values as well: -1 becomes 0xFFFFFFFF and is
        // refused. The true colour is set after the index and so wins when both are present. From
        // 0xFF8000 the shifts give 255, 128 and 0.
        if (rgb && (static_cast<Adesk::UInt32>(*rgb) > 0xFFFFFF ||
                    color.setRGB((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF) != Acad::eOk))
          return DxfUnreadable(*filer);
        if (linetype) {
          // A record that is in no database yet looks its linetype up in the working database.
          // Either way the linetype must already be in that table when the layer is read, or the
          // layer is unreadable.
          AcDbDatabase* db = database() ? database() : acdbHostApplicationServices()->workingDatabase();
          AcDbLinetypeTable* table = nullptr;
          AcDbObjectId id;
          if (!db || db->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return DxfUnreadable(*filer);
          status = table->getAt(linetype->c_str(), id);
          // Closed before the status is looked at, so the table does not stay open on the failing
          // path.
          table->close();
          if (status != Acad::eOk || setLinetypeObjectId(id) != Acad::eOk) return DxfUnreadable(*filer);
        }
        if (lineWeight && setLineWeight(static_cast<AcDb::LineWeight>(*lineWeight)) != Acad::eOk)
          return DxfUnreadable(*filer);
        if (setIsPlottable(plottable) != Acad::eOk) return DxfUnreadable(*filer);
        // These calls can no longer end the read, so they come after all the values that can be
        // refused.
        setColor(color);
        // Without a colour group the layer is on.
        setIsOff(index && *index < 0);
        setIsFrozen((flags & 1) != 0);
        setIsLocked((flags & 4) != 0);
        return Acad::eOk;
      });
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbSymbolTableRecord::dxfOutFields(filer); },
      [&] {
        WriteRecordHead(*filer, *this, u"AcDbLinetypeTableRecord", 0);
        filer->writeString(3, m_data.comments);
        filer->writeInt16(72, 65);
        // The count is taken from the dashes themselves: three dashes give 73 with 3, followed by
        // three pairs of 49 and 74.
        filer->writeInt16(73, static_cast<Adesk::Int16>(m_data.dashes.size()));
        filer->writeDouble(AcDb::kDxfReal, m_data.patternLength);
        for (double dash : m_data.dashes) {
          filer->writeDouble(49, dash);
          filer->writeInt16(74, 0);
        }
      });
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbSymbolTableRecord::dxfInFields(filer); },
      [&] {
        // Starting from a copy keeps the comments and pattern length when their groups are
        // missing. The dashes have to be cleared because each group 49 appends: reading two dashes
        // into a record that had three would otherwise leave five.
        Data read = m_data;
        read.dashes.clear();
        Adesk::Int16 flags = 0;
        const Acad::ErrorStatus status =
            ReadRecord(*filer, *this, u"AcDbLinetypeTableRecord", flags, [&](const resbuf& rb) {
              switch (rb.restype) {
                case 3:
                  read.comments = TextOf(rb);
                  return Acad::eOk;
                case 72:
                case 73:
                case 74:
                  return Acad::eOk;  // the count follows from the dashes read
                case AcDb::kDxfReal:
                  read.patternLength = rb.resval.rreal;
                  return Acad::eOk;
                case 49:
                  read.dashes.push_back(rb.resval.rreal);
                  return Acad::eOk;
                default:
                  return Acad::eNotApplicable;
              }
            });
        if (status != Acad::eOk) return status;
        // The data is replaced as a whole and not through setters, so the check for write access
        // is made here. A failure above returns before this point and leaves the old pattern
        // whole.
        assertWriteEnabled();
        m_data = std::move(read);
        return Acad::eOk;
      });
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbSymbolTableRecord::dxfOutFields(filer); },
      [&] {
        WriteRecordHead(*filer, *this, u"AcDbTextStyleTableRecord",
                        static_cast<Adesk::Int16>((m_data.shapeFile ? 1 : 0) | (m_data.vertical ? 4 : 0)));
        filer->writeDouble(AcDb::kDxfReal, m_data.height);
        filer->writeDouble(41, m_data.widthFactor);
        // The record keeps radians and the file degrees, so 30 degrees is about 0.5236 in the
        // record; dxfInFields turns it back with Radians.
        filer->writeDouble(AcDb::kDxfAngle, kvs::standin::host::dxf::Degrees(m_data.obliquing));
        // Bit 4 has two meanings in this record: vertical in group 70, upside down here in 71. A
        // vertical style that is both backwards and upside down writes 4 there and 2 + 4 = 6 here.
        filer->writeInt16(
            71, static_cast<Adesk::Int16>((m_data.backwards ? 2 : 0) | (m_data.upsideDown ? 4 : 0)));
        filer->writeDouble(42, m_data.priorSize);
        filer->writeString(3, m_data.fileName);
        filer->writeString(4, m_data.bigFont);
      });
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbSymbolTableRecord::dxfInFields(filer); },
      [&] {
        // A missing group leaves its optional empty and the setter uncalled, so the record keeps
        // that value. The flags and generation start at 0 instead, so without groups 70 and 71 all
        // four marks are cleared.
        std::optional<double> height, widthFactor, obliquing, priorSize;
        std::optional<std::u16string> fileName, bigFont;
        Adesk::Int16 generation = 0, flags = 0;
        Acad::ErrorStatus status =
            ReadRecord(*filer, *this, u"AcDbTextStyleTableRecord", flags, [&](const resbuf& rb) {
              switch (rb.restype) {
                case AcDb::kDxfReal:
                  height = rb.resval.rreal;
                  return Acad::eOk;
                case 41:
                  widthFactor = rb.resval.rreal;
                  return Acad::eOk;
                case AcDb::kDxfAngle:
                  obliquing = kvs::standin::host::dxf::Radians(rb.resval.rreal);
                  return Acad::eOk;
                case 71:
                  generation = rb.resval.rint;
                  return Acad::eOk;
                case 42:
                  priorSize = rb.resval.rreal;
                  return Acad::eOk;
                case 3:
                  fileName = TextOf(rb);
                  return Acad::eOk;
                case 4:
                  bigFont = TextOf(rb);
                  return Acad::eOk;
                default:
                  return Acad::eNotApplicable;
              }
            });
        if (status != Acad::eOk) return status;
        // Check replaces the setter's own status, so what is returned here is always the
        // unreadable status, whichever value was refused. The same pattern serves the values
        // below.
        if (height && (status = Check(*filer, setTextSize(*height))) != Acad::eOk) return status;
        if (widthFactor && (status = Check(*filer, setXScale(*widthFactor))) != Acad::eOk) return status;
        if (obliquing && (status = Check(*filer, setObliquingAngle(*obliquing))) != Acad::eOk) return status;
        if (priorSize && (status = Check(*filer, setPriorSize(*priorSize))) != Acad::eOk) return status;
        if (fileName && (status = Check(*filer, setFileName(fileName->c_str()))) != Acad::eOk) return status;
        if (bigFont && (status = Check(*filer, setBigFontFileName(bigFont->c_str()))) != Acad::eOk)
          return status;
        // The four marks are set last, once nothing more can be refused.
        setIsShapeFile((flags & 1) != 0);
        setIsVertical((flags & 4) != 0);
        setIsBackwards((generation & 2) != 0);
        setIsUpsideDown((generation & 4) != 0);
        return Acad::eOk;
      });
}

Acad::ErrorStatus AcDbViewportTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbSymbolTableRecord::dxfOutFields(filer); },
      [&] {
        WriteRecordHead(*filer, *this, u"AcDbViewportTableRecord", 0);
        // The record keeps neither corners nor a view direction, so groups 10, 11 and 16 are
        // constants, and the reader passes over them.
        filer->writePoint2d(10, AcGePoint2d(0, 0));
        filer->writePoint2d(11, AcGePoint2d(1, 1));
        filer->writePoint2d(12, m_data.center);
        filer->writePoint3d(16, AcGePoint3d(0, 0, 1));
        filer->writePoint3d(17, m_data.target);
        filer->writeDouble(AcDb::kDxfReal, m_data.height);
        // The width is filed only as a ratio: a view 30 wide and 20 high writes 40 with 20 and 41
        // with 1.5. The division needs a height above zero, which the setter and dwgInFields
        // insist on.
        filer->writeDouble(41, m_data.width / m_data.height);
      });
}

Acad::ErrorStatus AcDbViewportTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbSymbolTableRecord::dxfInFields(filer); },
      [&] {
        std::optional<AcGePoint3d> center, target;
        std::optional<double> height, aspect;
        Adesk::Int16 flags = 0;
        Acad::ErrorStatus status =
            ReadRecord(*filer, *this, u"AcDbViewportTableRecord", flags, [&](const resbuf& rb) {
              // Made for each group before its code is looked at; it has a meaning only for point
              // groups, and only cases 12 and 17 use it.
              const AcGePoint3d point(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
              switch (rb.restype) {
                // These groups are accepted and dropped. Without the cases the first 10 would
                // count as unknown and end the record before the centre, target or height had been
                // reached.
                case 10:
                case 11:
                case 13:
                case 14:
                case 15:
                case 16:
                  return Acad::eOk;
                case 12:
                  center = point;
                  return Acad::eOk;
                case 17:
                  target = point;
                  return Acad::eOk;
                case AcDb::kDxfReal:
                  height = rb.resval.rreal;
                  return Acad::eOk;
                case 41:
                  aspect = rb.resval.rreal;
                  return Acad::eOk;
                default:
                  return Acad::eNotApplicable;
              }
            });
        if (status != Acad::eOk) return status;
        // The height must be set before the width, because the ratio is multiplied by
        // m_data.height. With 20 and 1.5 the width becomes 30; in the other order it would be
        // scaled by the old height. If group 40 is missing, the record's present height is used,
        // and without group 41 the width stays as it is.
        if (height && (status = Check(*filer, setHeight(*height))) != Acad::eOk) return status;
        if (aspect && (status = Check(*filer, setWidth(*aspect * m_data.height))) != Acad::eOk) return status;
        // The centre is read as a 3D point like the target, but only its x and y are kept.
        if (center &&
            (status = Check(*filer, setCenterPoint(AcGePoint2d(center->x, center->y)))) != Acad::eOk)
          return status;
        if (target && (status = Check(*filer, setTarget(*target))) != Acad::eOk) return status;
        return Acad::eOk;
      });
}

// ---- Dimension styles ------------------------------------------------------------------------

namespace {

using kvs::standin::host::DimKind;
using kvs::standin::host::DimValues;
using kvs::standin::host::DimVar;

// The group code of each variable that has one; 0 for the others (not written).
int DimCode(DimVar variable) {
  struct Row {
    DimVar variable;
    int code;
  };
  // The codes must differ from one another, because the reader gives a group to the first variable
  // whose code matches. They must also avoid 2 and 70, which ReadRecord takes for itself. A new
  // row needs a code whose DXF value type suits the variable's stored type.
  static constexpr Row kDimCodes[] = {
      {DimVar::DIMPOST, 3},    {DimVar::DIMAPOST, 4},     {DimVar::DIMSCALE, 40},
      {DimVar::DIMASZ, 41},    {DimVar::DIMEXO, 42},      {DimVar::DIMDLI, 43},
      {DimVar::DIMEXE, 44},    {DimVar::DIMRND, 45},      {DimVar::DIMDLE, 46},
      {DimVar::DIMTP, 47},     {DimVar::DIMTM, 48},       {DimVar::DIMFXLEN, 49},
      {DimVar::DIMJOGANG, 50}, {DimVar::DIMTFILL, 69},    {DimVar::DIMTOL, 71},
      {DimVar::DIMLIM, 72},    {DimVar::DIMTIH, 73},      {DimVar::DIMTOH, 74},
      {DimVar::DIMSE1, 75},    {DimVar::DIMSE2, 76},      {DimVar::DIMTAD, 77},
      {DimVar::DIMZIN, 78},    {DimVar::DIMAZIN, 79},     {DimVar::DIMARCSYM, 90},
      {DimVar::DIMTXT, 140},   {DimVar::DIMCEN, 141},     {DimVar::DIMTSZ, 142},
      {DimVar::DIMALTF, 143},  {DimVar::DIMLFAC, 144},    {DimVar::DIMTVP, 145},
      {DimVar::DIMTFAC, 146},  {DimVar::DIMGAP, 147},     {DimVar::DIMALTRND, 148},
      {DimVar::DIMALT, 170},   {DimVar::DIMALTD, 171},    {DimVar::DIMTOFL, 172},
      {DimVar::DIMSAH, 173},   {DimVar::DIMTIX, 174},     {DimVar::DIMSOXD, 175},
      {DimVar::DIMCLRD, 176},  {DimVar::DIMCLRE, 177},    {DimVar::DIMCLRT, 178},
      {DimVar::DIMADEC, 179},  {DimVar::DIMDEC, 271},     {DimVar::DIMTDEC, 272},
      {DimVar::DIMALTU, 273},  {DimVar::DIMALTTD, 274},   {DimVar::DIMAUNIT, 275},
      {DimVar::DIMFRAC, 276},  {DimVar::DIMLUNIT, 277},   {DimVar::DIMDSEP, 278},
      {DimVar::DIMTMOVE, 279}, {DimVar::DIMJUST, 280},    {DimVar::DIMSD1, 281},
      {DimVar::DIMSD2, 282},   {DimVar::DIMTOLJ, 283},    {DimVar::DIMTZIN, 284},
      {DimVar::DIMALTZ, 285},  {DimVar::DIMALTTZ, 286},   {DimVar::DIMUPT, 288},
      {DimVar::DIMATFIT, 289}, {DimVar::DIMFXLENON, 290},
      {DimVar::DIMTXSTY, 340}, {DimVar::DIMLDRBLK, 341},  {DimVar::DIMBLK, 342},
      {DimVar::DIMBLK1, 343},  {DimVar::DIMBLK2, 344},    {DimVar::DIMLTYPE, 345},
      {DimVar::DIMLTEX1, 346}, {DimVar::DIMLTEX2, 347},   {DimVar::DIMLWD, 371},
      {DimVar::DIMLWE, 372},
  };
  for (const Row& row : kDimCodes)
    if (row.variable == variable) return row.code;
  // No row uses 0, so it can stand for a variable without a group, and both macros below test for
  // it.
  return 0;
}

// Writes one value by its stored type; integers and booleans take the code's type (booleans at
// 290-299, 16-bit integers elsewhere, 32-bit at 90).
void WriteDim(AcDbDxfFiler& filer, int code, int value) {
  if (kvsDxfValueType(code) == KvsDxfValueType::kInt32) {
    filer.writeInt32(code, value);
  } else {
    filer.writeInt16(code, static_cast<Adesk::Int16>(value));
  }
}
void WriteDim(AcDbDxfFiler& filer, int code, bool value) {
  if (kvsDxfValueType(code) == KvsDxfValueType::kBool) {
    filer.writeBool(code, value);
  } else {
    filer.writeInt16(code, value ? 1 : 0);
  }
}
void WriteDim(AcDbDxfFiler& filer, int code, double value) {
  filer.writeDouble(code, value);
}
void WriteDim(AcDbDxfFiler& filer, int code, ACHAR value) {
  // The character is filed as its number: a full stop as decimal separator goes out as 46.
  filer.writeInt16(code, static_cast<Adesk::Int16>(value));
}
void WriteDim(AcDbDxfFiler& filer, int code, const std::u16string& value) {
  filer.writeString(code, value);
}
void WriteDim(AcDbDxfFiler& filer, int code, const AcDbObjectId& value) {
  // Leaving the group out has an effect on reading: the record that takes the groups keeps the id
  // it already had for this variable.
  if (!value.isNull()) filer.writeObjectId(code, value);
}
void WriteDim(AcDbDxfFiler& filer, int code, const AcCmColor& value) {
  // Only the index is filed, so a colour comes back from the file as an index colour.
  filer.writeInt16(code, value.colorIndex());
}
void WriteDim(AcDbDxfFiler& filer, int code, AcDb::LineWeight value) {
  filer.writeInt16(code, static_cast<Adesk::Int16>(value));
}

// Takes one value of its stored type from a group; false for a value the variable cannot hold.
bool TakeDim(const resbuf& rb, int& value) {
  // The code's type decides which member of the buffer's union holds the number, so the choice
  // must mirror the one made in WriteDim.
  value = kvsDxfValueType(rb.restype) == KvsDxfValueType::kInt32 ? rb.resval.rlong : rb.resval.rint;
  return true;
}
bool TakeDim(const resbuf& rb, bool& value) {
  // Boolean groups in the 290 range are read from rint just like the 16-bit ones, and any value
  // other than 0 counts as true.
  value = rb.resval.rint != 0;
  return true;
}
bool TakeDim(const resbuf& rb, double& value) {
  // Stored before it is tested, which does no harm: a refusal makes dxfInFields drop the whole
  // copy this value belongs to.
  value = rb.resval.rreal;
  return std::isfinite(value);
}
bool TakeDim(const resbuf& rb, ACHAR& value) {
  // The cast undoes the one in WriteDim, also for characters above 0x7FFF: 0x8000 is written as
  // -32768 and comes back as 0x8000. A zero character is refused.
  value = static_cast<ACHAR>(rb.resval.rint);
  return value != 0;
}
bool TakeDim(const resbuf& rb, std::u16string& value) {
  value = TextOf(rb);
  return true;
}
bool TakeDim(const resbuf& rb, AcDbObjectId& value) {
  value = IdOf(rb);
  return true;
}
bool TakeDim(const resbuf& rb, AcCmColor& value) {
  return value.setColorIndex(rb.resval.rint) == Acad::eOk;
}
bool TakeDim(const resbuf& rb, AcDb::LineWeight& value) {
  // Both bounds are accepted, so -4 and 212 are the nearest values refused. The test precedes the
  // cast, so the enumeration never receives a number outside the range.
  if (rb.resval.rint < -3 || rb.resval.rint > 211) return false;
  value = static_cast<AcDb::LineWeight>(rb.resval.rint);
  return true;
}

}  // namespace

Acad::ErrorStatus AcDbDimStyleTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbSymbolTableRecord::dxfOutFields(filer); },
      [&] {
        WriteRecordHead(*filer, *this, u"AcDbDimStyleTableRecord", 0);
// Expanded once for each variable in the list, so the groups follow the list's order. The stored
// type of the member picks the WriteDim overload; the macro does not use KIND or DEFAULT.
#define KVS_DIM_WRITE(NAME, stem, KIND, DEFAULT) \
  if (const int code = DimCode(DimVar::NAME)) WriteDim(*filer, code, m_values.stem);
        KVS_HOST_DIM_VARIABLES(KVS_DIM_WRITE)
#undef KVS_DIM_WRITE
      });
}

Acad::ErrorStatus AcDbDimStyleTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbSymbolTableRecord::dxfInFields(filer); },
      [&] {
        // Starting from the present values means that a variable whose group is missing, or that
        // has no code at all, keeps what it had.
        DimValues read = m_values;
        Adesk::Int16 flags = 0;
        const Acad::ErrorStatus status =
            ReadRecord(*filer, *this, u"AcDbDimStyleTableRecord", flags, [&](const resbuf& rb) {
// Expands into a chain of tests, the first match returning from the lambda. The test of code
// against 0 is needed because a group 0 would otherwise match the variables that have no code. A
// value TakeDim refuses makes the record unreadable.
#define KVS_DIM_READ(NAME, stem, KIND, DEFAULT)                           \
  if (const int code = DimCode(DimVar::NAME); code && code == rb.restype) \
    return TakeDim(rb, read.stem) ? Acad::eOk : DxfUnreadable(*filer);
              KVS_HOST_DIM_VARIABLES(KVS_DIM_READ)
#undef KVS_DIM_READ
              return Acad::eNotApplicable;
            });
        if (status != Acad::eOk) return status;
        // The values are handed over in one go after the last group, so a refused one leaves the
        // style's variables unchanged.
        kvsSetDimValues(read);
        return Acad::eOk;
      });
}
