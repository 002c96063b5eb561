// External references of the editor: detaching a reference from a drawing.
#pragma once

#include <Host/AcDb.h>

class AcDbBlockTableRecord;

// Detaches the external reference named xrefBlockName from the database (null: the working database):
// every block reference to its block and the block record itself are erased. Each call with a database
// and a name is journaled to "host.xrefs" as "detach <name>". Statuses: eNoDatabase without a
// database, eInvalidInput for a null or empty name or a block that is no external reference,
// eKeyNotFound when no block has the name, else the first open or erase failure (what was erased
// before it stays erased). quiet is accepted and ignored.
KVS_HOST_API Acad::ErrorStatus acedXrefDetach(const ACHAR* xrefBlockName, bool quiet = false,
                                              AcDbDatabase* hostDatabase = nullptr);


// ---- Attaching, reloading and binding ----
// Every operation below consults the fault point "host.xref.<op>" (keyed by the reference's block name in
// UTF-8; status 0 answers eInvalidInput) before it changes anything, and journals to "host.xrefs".

// Attaches the drawing at path to the database as the resolved external reference blockName, as the test
// control kvs::testing::host::attachXref does (an attachment). xrefBlockId is null unless eOk. Point
// "host.xref.attach"; eNoDatabase without a database, eInvalidInput for a null path or name, the read's
// status for a drawing that does not read, eDuplicateRecordName for a taken name.
KVS_HOST_API Acad::ErrorStatus acdbAttachXref(AcDbDatabase* database, const ACHAR* path, const ACHAR* blockName,
                                              AcDbObjectId& xrefBlockId);
// Reads the drawing of each reference block again from its path into a new side database, which replaces
// the former one (xrefDatabase() answers the new one; the former is kept until the next replacement or
// the record's deletion, so a pointer to it stays valid meanwhile). The ids must be reference blocks of
// the database (null: the working database), else eInvalidInput; point "host.xref.reload"; a read
// failure answers its status and leaves that reference (and the ones after it) as they were. Journaled
// "reload <name>". quiet is accepted and ignored.
KVS_HOST_API Acad::ErrorStatus acedXrefReload(const AcDbObjectIdArray& xrefBlockIds, bool quiet = true,
                                              AcDbDatabase* hostDatabase = nullptr);
// Sets the path the reference block (open for write) is loaded from; the loaded database stays until a
// reload. eInvalidInput for a null record or path or a block that is no reference, eNotOpenForWrite for
// a resident record not open for write; point "host.xref.setPath".
KVS_HOST_API Acad::ErrorStatus acdbSetXrefPathName(AcDbBlockTableRecord* record, const ACHAR* path);
// Binds each resolved reference block of the database in place: its block takes the contents of the
// reference's drawing (AcDbDatabase::insert replacing the block, so references to it stay) and stops
// being a reference. insertBind is journaled ("bind <name> insert|bind"); both kinds keep the block's
// name. An unresolved reference answers eInvalidInput unless allowUnresolved, which skips it. Point
// "host.xref.bind"; otherwise the insert's status. quiet is accepted and ignored.
KVS_HOST_API Acad::ErrorStatus acdbBindXrefs(AcDbDatabase* database, const AcDbObjectIdArray& xrefBlockIds,
                                             bool insertBind, bool allowUnresolved = false, bool quiet = true);

// The reference symbols of a reference's drawing: before the drawing is saved back, the names its
// symbols had in their own file are put back, and afterwards the forwarding names the referring drawing
// uses. The stand-in keeps no dependent symbols, so both only journal ("restoreOriginalSymbols db<n>",
// "restoreForwardingSymbols db<n>") and answer eOk; eInvalidInput without a database.
KVS_HOST_API Acad::ErrorStatus acdbRestoreOriginalXrefSymbols(AcDbDatabase* xrefDatabase);
KVS_HOST_API Acad::ErrorStatus acdbRestoreForwardingXrefSymbols(AcDbDatabase* xrefDatabase);

// The lock on a reference's drawing file while it is edited in place. One file at a time; the destructor
// releases a file still held. lockFile: point "host.xref.lock", eInvalidInput for an id that is no
// reference block, eWasOpenForWrite while the object holds a file; journaled "lock <name>". releaseFile:
// eNotApplicable when no file is held; journaled "release <name>".
class KVS_HOST_API AcEdXrefFileLock {
 public:
  AcEdXrefFileLock() = default;
  ~AcEdXrefFileLock();
  AcEdXrefFileLock(const AcEdXrefFileLock&) = delete;
  AcEdXrefFileLock& operator=(const AcEdXrefFileLock&) = delete;

  Acad::ErrorStatus lockFile(const AcDbObjectId& xrefBlockId);
  Acad::ErrorStatus releaseFile();
  bool isLocked() const { return !m_locked.isNull(); }

 private:
  AcDbObjectId m_locked;
};
