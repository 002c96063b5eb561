// The DXF file writer: a drawing database as the text of one DXF file.
#pragma once

#include <Host/AcDb.h>

#include <string>

namespace kvs::standin::host {

// Implementation notes: the file is AC1032 in UTF-8, in the sections HEADER ($ACADVER, $HANDSEED,
// $DWGCODEPAGE), CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS, then EOF. Every live object of the
// drawing is filed through a memory DXF filer (dxfOut: its groups, then its xdata) and encoded by
// DxfEncoder; erased objects are left out, and an id of an object the file does not hold is written
// as handle 0. Order: the tables VPORT, LTYPE, LAYER, STYLE, APPID, DIMSTYLE, BLOCK_RECORD, each with
// its records in the drawing's order; in BLOCKS each block record's BLOCK (with its entities, except
// the two spaces') and ENDBLK, which the host keeps no objects for and so take handles above every
// handle the drawing gave; the entities of "*Model_Space" and "*Paper_Space" in ENTITIES; the
// named-objects dictionary first in OBJECTS, then the other objects in handle order.
//
// CLASSES lists the classes that have instances and that the format does not build in: each class
// registered outside the host (1 its DXF name as registered, 2 its name, 3 its application, 90 its
// proxy flags) and those host classes the format declares there (the wipeout, the layout, ...).
//
// First every dimension without a live block that can be opened for write builds its block "*D<n>"
// in the drawing. A dimension whose block name (2) is still left empty (one held open elsewhere) gets
// an anonymous "*D<n>" block of its own, empty, with its record in BLOCK_RECORD (n the first number
// free among the drawing's block names).
//
// Refused with eNotImplementedYet before anything is written: a live zombie or proxy (its record is
// the drawing container's own form, which no DXF reader takes; the container keeps it), an object
// whose class has no DXF form (its dxfOutFields says so, or the class has no DXF name), a symbol table
// record outside the seven tables and an entity outside a block. Any other failure of an object's
// filing, a real that is not finite (eFilerError) and an object that cannot be opened for read
// answer their status. AcDbDatabase::dxfOut keeps the drawing's unsaved state (DBMOD) as it was: a DXF
// file is no save of the drawing.
//
// The text comes in three parts, the file being their concatenation: everything up to the ENTITIES
// section's head, the entities' records, and the rest. The records are encoded straight into the part
// that holds them, so no record is copied once written.
class DxfFileWriter {
 public:
  struct Text {
    std::string head, entities, tail;
  };

  // The whole file's text into out (emptied first, its room kept). The default drawing's viewport and
  // dimension style tables and its layouts are made first when the drawing has none yet.
  static Acad::ErrorStatus Write(AcDbDatabase& database, Text& out);
};

}  // namespace kvs::standin::host
