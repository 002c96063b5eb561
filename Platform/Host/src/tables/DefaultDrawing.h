// A database's default drawing: its tables, standard records, spaces, named-objects dictionary and
// current ids, built on first need.
#pragma once

#include <Host/AcDbSymbolTables.h>

namespace kvs::standin::host {

// The ids of one database's default drawing and its current records.
struct DrawingIds {
  AcDbObjectId layerTable, linetypeTable, textStyleTable, regAppTable, blockTable, namedObjects;
  AcDbObjectId layerZero, byBlock, byLayer, continuous, standardStyle, modelSpace, paperSpace;
  AcDbObjectId clayer, celtype, textstyle;
  AcDbObjectId dimStyleTable, standardDimStyle, dimstyle;
  AcDbObjectId viewportTable, activeViewport, layoutDictionary, modelLayout, paperLayout;
  // The paper layout shown while TILEMODE is 0; null: paperLayout. Not filed.
  AcDbObjectId currentPaperLayout;
};

class DefaultDrawing {
 public:
  // The ids of the database's drawing, built silently (no journal, no lock needed) the first time.
  static DrawingIds& Of(AcDbDatabase& database);
  // The database's entry as it stands, never built: a drawing being read fills it in, and puts it back
  // when the read fails.
  static DrawingIds& Entry(AcDbDatabase& database);
  // The same, with the dimension style table and its "Standard" record made silently on first need
  // (after the rest, so a drawing that never asks for them keeps its handles as before).
  static DrawingIds& WithDimStyles(AcDbDatabase& database);
  // The same with the viewport table and its "*Active" record, and the layout dictionary
  // ("ACAD_LAYOUT" in the named-objects dictionary) with the layouts "Model" and "Layout1" of the two
  // spaces, made silently on first need.
  static DrawingIds& WithLayouts(AcDbDatabase& database);
  // A further paper layout of that name (the caller checks it is new) with a block record of its own,
  // "*Paper_Space<n>", made silently; the next tab order. Answers the layout's id.
  static AcDbObjectId AddPaperLayout(AcDbDatabase& database, const ACHAR* name);

 private:
  static void Build(AcDbDatabase& database, DrawingIds& ids);
  static AcDbObjectId AddSilently(AcDbDatabase& database, AcDbObject* object, AcDbObjectId owner);
  static AcDbObjectId AddLayout(AcDbDatabase& database, DrawingIds& ids, const ACHAR* name, AcDbObjectId space,
                                int tabOrder);
  static AcDbObjectId AddRecord(AcDbDatabase& database, AcDbObjectId tableId, AcDbSymbolTableRecord* record,
                                const ACHAR* name);
};

}  // namespace kvs::standin::host
