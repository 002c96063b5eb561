// CKvDocument: saving the drawing, or the drawing of an external reference in place.
#include "Documents/CKvDocument.h"
#include "Documents/DocumentLock.h"

#include <Host/AcAp.h>
#include <Host/AcEdXref.h>
#include <KvsDebug.h>

#include <string_view>

namespace {

// The source the save's log line names.
constexpr const char* kLogSource = "IGate";
// The colour of a failed save's log line.
constexpr COLORREF kFailedSaveColour = 0xBE;

// Makes the host document of a database current for a scope and the former one current again after it;
// does nothing for a database without a host document.
class CurrentDocumentScope {
 public:
  explicit CurrentDocumentScope(AcDbDatabase* database) {
    AcApDocManager* manager = acDocManager;
    if (!manager) return;
    AcApDocument* document = manager->document(database);
    m_previous = manager->curDocument();
    if (!document || document == m_previous) return;
    if (manager->setCurDocument(document) == Acad::eOk) m_switched = true;
  }
  ~CurrentDocumentScope() {
    if (m_switched && m_previous) (void)acDocManager->setCurDocument(m_previous);  // the host's own, back
  }
  CurrentDocumentScope(const CurrentDocumentScope&) = delete;
  CurrentDocumentScope& operator=(const CurrentDocumentScope&) = delete;

 private:
  AcApDocument* m_previous = nullptr;
  bool m_switched = false;
};

// Whether the text is well-formed UTF-16 (no unpaired surrogate).
bool IsValidText(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

// Whether the path names its folder from a root: "/...", "\...", or a drive ("X:\", "X:/").
bool IsAbsolutePath(std::u16string_view path) {
  if (!path.empty() && (path[0] == u'/' || path[0] == u'\\')) return true;
  return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

// The drawing version a save in place keeps: the one last saved, else that of the file read.
int KeptVersion(const AcDbDatabase& database) {
  return database.lastSavedAsVersion() > 0 ? database.lastSavedAsVersion() : database.originalFileVersion();
}

// Saves a reference's drawing back to its file (or as path) under the file lock, its own symbol names
// restored for the time of the save.
Acad::ErrorStatus SaveXref(AcDbDatabase* database, const AcDbObjectId& idXref, const KvsStringW& path) {
  AcEdXrefFileLock fileLock;
  if (Acad::ErrorStatus es = fileLock.lockFile(idXref); es != Acad::eOk) return es;
  acdbRestoreOriginalXrefSymbols(database);
  const ACHAR* fileName = nullptr;
  Acad::ErrorStatus es = Acad::eOk;
  if (!path.IsEmpty())
    es = database->saveAs(path);
  else if ((es = database->getFilename(fileName)) == Acad::eOk)
    es = database->saveAs(fileName, false, KeptVersion(*database));
  fileLock.releaseFile();
  acdbRestoreForwardingXrefSymbols(database);
  return es;
}

}  // namespace

HRESULT CKvDocument::Save(const WCHAR* path) {
  RETERRIF(!m_pDbBase, E_POINTER);
  const KvsStringW target(path ? path : u"");
  if (!IsValidText(std::u16string_view(target.GetString(), target.GetLength()))) return E_INVALIDARG;
  CurrentDocumentScope current(m_pDbBase);
  CDocumentLock docLock(m_pDbBase);
  RETERRIF(Acad::eOk != docLock.lockStatus(), E_ACCESSDENIED);

  if (m_bXref && isSub()) {
    // A reference that is not loaded has no drawing of its own to save.
    RETERRIF(!HasXrefDrawing(), E_FAIL);
    Acad::ErrorStatus es = Acad::eOk;
    RETERRIF(Acad::eOk != (es = SaveXref(m_pDbBase, m_idTableRecord, target)), E_FAIL);
    return S_OK;
  }
  if (!target.IsEmpty()) {
    Acad::ErrorStatus es = Acad::eOk;
    RETERRIF(Acad::eOk != (es = m_pDbBase->saveAs(target)), E_FAIL);
    return S_OK;
  }
  KvsStringW ownPath;
  if (FAILED(getFilePath(ownPath)) ||
      !IsAbsolutePath(std::u16string_view(ownPath.GetString(), ownPath.GetLength())))
    return E_FAIL;
  const int version = KeptVersion(*m_pDbBase);
  const Acad::ErrorStatus es = m_pDbBase->saveAs(ownPath, false, version);
  KvsLogRecord record(kLogSource, __LINE__);
  record.Append(u"Saving \"").Append(ownPath).Append(u"\" ver = ").Append(version);
  if (es != Acad::eOk) record.SetColour(kFailedSaveColour);
  return es == Acad::eOk ? S_OK : E_FAIL;
}
