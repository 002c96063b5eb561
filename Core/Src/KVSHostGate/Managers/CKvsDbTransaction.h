// The module's transaction state of one host database: a nesting count over one host transaction,
// the entities whose drawing waits for the end of that transaction, and the document it locked.
#pragma once

#include "IGate/GateIdHash.h"

#include <KvsMapEx.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>

#include <cstdint>

class AcApDocument;

class CKvsDbTransaction {
 public:
  CKvsDbTransaction() = default;
  CKvsDbTransaction(const CKvsDbTransaction&) = delete;
  CKvsDbTransaction& operator=(const CKvsDbTransaction&) = delete;

  // Starts the host transaction on the database at the outermost level, or nests one level. S_FALSE
  // while the record ends its transaction or when the host starts none.
  HRESULT Start(AcDbDatabase* database);
  // Ends one level; the outermost level ends the host transaction (which closes what it opened), draws
  // the deferred entities when a platform command runs and unlocks the document the record locked.
  // S_FALSE while ending, 0x8004BA20 when nothing was started.
  HRESULT End();
  // Opens an object through the transaction (one nesting level per successful open, given back by
  // closeObject). S_OK with the object; E_FAIL or S_FALSE without it (see the failure results in the
  // source). During an undo replay the object is opened plainly for read and writes are refused.
  HRESULT openObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode, AcDbDatabase* database,
                     bool openErased);
  // Gives back the level of an open; the object stays open until the host transaction ends. During an
  // undo replay the object is closed itself.
  void closeObject(AcDbObject* object);
  // Draws the entity now, or when the outermost transaction ends while one runs. S_OK.
  HRESULT DrawOrDefer(const AcDbObjectId& id);
  // Ends a transaction left hanging (count above 0); reports a negative count.
  void RepairCount();
  std::int32_t GetCount() const { return m_iTransactionCount; }
  // The ending mark: set while the record ends its host transaction, and by the event bridge while it
  // flushes the object manager before a transaction ends, so that a start or end meanwhile does not come
  // back into either.
  bool IsEnding() const { return m_bEnding; }
  void SetEnding(bool ending) { m_bEnding = ending; }

 private:
  HRESULT OpenDuringUndo(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                         AcDbDatabase* database, bool openErased);
  // Locks the database's document for write after the host answered "not locked"; true when locked.
  bool LockDocument(AcDbDatabase* database);
  void UnlockDocument();
  void DrawDeferred();

  AcDbDatabase* m_pDatabase = nullptr;
  AcApDocument* m_pLockedDocument = nullptr;
  AcDbTransactionManager* m_pHostTransactionManager = nullptr;
  std::int32_t m_iTransactionCount = 0;
  AcTransaction* m_pTransaction = nullptr;
  KvsHashsetEx<AcDbObjectId> m_deferredDraw;
  bool m_bEnding = false;
};

// The database of an id that names an object that can be opened: not null, valid, not erased (unless
// openErased) and in a database; null otherwise, or when the host throws.
AcDbDatabase* OpenableDatabase(const AcDbObjectId& id, bool openErased);
// Opens an entity for read (erased allowed), draws it and closes it; ids that do not open are skipped.
void DrawEntityNow(const AcDbObjectId& id);
// Whether the platform object manager replays an undo (bit 16 of its state word).
bool IsUndoReplaying();
