// The module's transaction manager, which is also the platform's (gpKvTransManager): nested host
// transactions per database, drawing deferred to the end of the outermost one, and display refreshes
// that wait for the end of the working database's transaction.
#pragma once

#include "Managers/CKvsDbTransaction.h"

#include <KvsMap.h>
#include <ikavrix.h>

#include <Host/AcDb.h>

#include <cstdint>

class CKvsTransactionManager : public IKvsTransactionManager {
 public:
  // Remembers the platform's gpKvTransManager and installs this manager there and in gpGateTransManager.
  CKvsTransactionManager();
  CKvsTransactionManager(const CKvsTransactionManager&) = delete;
  CKvsTransactionManager& operator=(const CKvsTransactionManager&) = delete;

  // ---- Slots 0-5 ----
  // Start (or nest) a transaction on the working database; the record's Start result.
  HRESULT StartTransaction() override;
  // End one level on the working database; a refresh that waited for it runs when the count reaches 0.
  HRESULT EndTransaction() override;
  // Refreshes the display now, or when the working database's transaction ends; nothing while
  // gCanRefreshDisplay is 0. S_OK.
  HRESULT UpdateDisplay() override;
  // The working database's nesting count.
  std::int32_t GetTransactionCount() override;

  // ---- Slots 6-7 ----
  // Puts the previous gpKvTransManager back, clears gpGateTransManager and destroys the records.
  virtual ~CKvsTransactionManager();
  // Draws a host entity now or at the end of its database's transaction; only during a platform command
  // with forced drawing on (S_FALSE otherwise). E_FAIL for an id that is not usable.
  virtual HRESULT DrawEntity(const AcDbObjectId& id);

  // ---- The module's operations ----
  // Opens through the record of the id's database. E_FAIL for an id that is null, not valid, erased
  // (unless openErased) or without database.
  HRESULT openObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased);
  // Gives an object back to the record of its database (a null object is only reported).
  void closeObject(AcDbObject* object);
  // Refreshes the host display, unless drawing is suspended or the object manager's state word is 1.
  void RefreshDisplay();
  // Ends one level of every database's transaction (the last nested host command ended).
  void EndAll();

  // The record of a database, made empty the first time it is asked for.
  CKvsDbTransaction& Record(AcDbDatabase* database);

 private:
  KvsMap<AcDbDatabase*, AcDbDatabase*, CKvsDbTransaction*, CKvsDbTransaction*> m_table;
  std::int32_t m_refreshPending = 0;
  IKvsTransactionManager* m_pPrevious = nullptr;
};

// The module's own pointer to its transaction manager; null while none exists.
extern CKvsTransactionManager* gpGateTransManager;
