// CKvDocumentManager: the gate's documents manager (gpKvDocManager). It finds or makes the document of a
// host database, keeps each drawing's document identity in the drawing, answers which document is
// current, opens and creates drawings and drops documents when their databases go away.
//
// Implementation notes: the object manager owns the documents; this class keeps only a table from
// database to the work id of its top document. The current-document override is held with one
// reference. The one instance, gKvDocManager (built with the module's global objects), installs
// itself in gpKvDocManager when it is built and puts the previous value back when it is destroyed.
#pragma once

#include <IKvDocuments.h>
#include <KVSTypes.h>
#include <KvsMap.h>
#include <KvsPtr.h>

#include <Host/AcBase.h>
#include <Host/AcDb.h>

#include <cstddef>

class AcApDocument;
class CKvDocument;

class CKvDocumentManager : public IKvDocumentsManager {
 public:
  CKvDocumentManager();
  ~CKvDocumentManager() override;
  CKvDocumentManager(const CKvDocumentManager&) = delete;
  CKvDocumentManager& operator=(const CKvDocumentManager&) = delete;

  // ---- IKvDocumentsManager ----
  IKvDocumentPtr GetWorkingDocument() override;                                  // 0
  IKvDocumentPtr GetCurrentSpaceDocument() override;                             // 1
  HRESULT SetCurrentDocument(IKvDocument* document) override;                    // 2
  IKvDocumentPtr GetCurrentDocument() override;                                  // 3
  IKvDocumentPtr GetDocumentByFileName(const WCHAR* fileName) override;          // 4
  IKvDocumentPtr GetDocumentById(const kvsWorkID& id) override;                  // 5
  HRESULT GetDocuments(KvsArray<IKvDocumentPtr>& documents) override;            // 6
  HRESULT DrawingFileDialog(KvsStringW& path, KvsDwgFileOptions* options) override;  // 7
  HRESULT OpenDocument(IKvDocumentPtr& document, const WCHAR* path, bool activate, bool databaseOnly) override;  // 8
  HRESULT NewDocument(IKvDocumentPtr& document) override;                        // 9
  HRESULT NewHostDrawing(IKvDocumentPtr& document, const WCHAR* reserved, bool activate) override;  // 10
  // 11: the database of the override when set, otherwise the working database.
  virtual AcDbDatabase* GetCurrentDatabase();

  // The top document of a database; made (and its identity read or stored) when create is set. Null for
  // a null database or one being destroyed.
  IKvDocumentPtr GetOrCreateDocument(AcDbDatabase* database, bool create);
  // The sub-document of a block table record (null when the record does not open as one).
  IKvDocumentPtr GetSpaceDocument(const AcDbObjectId& recordId, bool openErased);
  // Forgets the document of a database (the database is going away).
  void DropDocument(AcDbDatabase* database);
  // DropDocument for every known database.
  void DropAllDocuments();
  // Enters the database (when given) in the table under the work id, so the document of that id answers
  // for it, and removes replaced when the table has it under that id: a reference's document moving to
  // a reloaded drawing.
  void EnterDatabase(AcDbDatabase* database, const kvsWorkID& id, AcDbDatabase* replaced);
  // The host document whose file name is fileName (case ignored); null when none.
  static AcApDocument* FindHostDocument(const WCHAR* fileName);

  // The number of databases with a document (for checks).
  std::int32_t documentCount() const { return m_byDatabase.GetCount(); }

 private:
  IKvDocumentPtr LoadedDocument(const kvsWorkID& id);
  void ReadOrStoreIdentity(CKvDocument& document);
  HRESULT OpenAsDatabase(IKvDocumentPtr& document, const WCHAR* path);
  HRESULT AdoptDatabase(AcDbDatabase* database, IKvDocumentPtr& document);

  KvsMap<AcDbDatabase*, AcDbDatabase*, kvsWorkID> m_byDatabase;
  KvsMap<KvsStringW, const KvsStringW&, bool> m_opening;  // paths slot 8 opens: database-only
  IKvDocumentsManager* m_previous = nullptr;
  IKvDocumentPtr m_current;
};

// The module's one documents manager.
extern CKvDocumentManager& gKvDocManager;
