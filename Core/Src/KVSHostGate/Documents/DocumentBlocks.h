// The block records a document lists as its spaces, blocks and external references.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>

class AcDbBlockTableRecord;

// The records of the database's block table in table order that pass the listing filter: records that
// do not open and dependent ones are left out; with layouts only layouts, else only blocks whose names
// begin with neither "_" nor "*"; then only those keep accepts, when given. False when the table cannot
// be walked (ids then empty).
bool ListedBlockRecords(AcDbDatabase* database, bool layouts, AcDbObjectIdArray& ids,
                        bool (*keep)(const AcDbBlockTableRecord&) = nullptr);
