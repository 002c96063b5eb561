// The drawing's summary information: title, subject, author and the other fields, and custom pairs.
#pragma once

#include <Host/AcBase.h>

class AcDbDatabase;

// A copy of a database's summary information, made by acdbGetSummaryInfo and written back by
// acdbPutSummaryInfo; changes reach the database only when written back. It is filed with the drawing's
// header variables. Texts given out are heap copies freed with acutDelString (Host/AcDbXdata.h).
//
// Implementation notes: custom entries keep their insertion order; keys compare without regard to case.
// Index arguments run from 0 to numCustomInfo() - 1; another index answers eInvalidInput, an unknown
// key eKeyNotFound, a null argument eInvalidInput.
class KVS_HOST_API AcDbDatabaseSummaryInfo {
 public:
  virtual ~AcDbDatabaseSummaryInfo() = default;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  virtual Acad::ErrorStatus getTitle(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setTitle(const ACHAR* text) = 0;
  virtual Acad::ErrorStatus getSubject(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setSubject(const ACHAR* text) = 0;
  virtual Acad::ErrorStatus getAuthor(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setAuthor(const ACHAR* text) = 0;
  virtual Acad::ErrorStatus getKeywords(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setKeywords(const ACHAR* text) = 0;
  virtual Acad::ErrorStatus getComments(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setComments(const ACHAR* text) = 0;
  virtual Acad::ErrorStatus getLastSavedBy(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setLastSavedBy(const ACHAR* text) = 0;
  virtual Acad::ErrorStatus getRevisionNumber(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setRevisionNumber(const ACHAR* text) = 0;
  virtual Acad::ErrorStatus getHyperlinkBase(ACHAR*& text) const = 0;
  [[nodiscard]] virtual Acad::ErrorStatus setHyperlinkBase(const ACHAR* text) = 0;

  virtual int numCustomInfo() const = 0;
  // Appends a pair; eDuplicateRecordName when the key is there already.
  [[nodiscard]] virtual Acad::ErrorStatus addCustomSummaryInfo(const ACHAR* key, const ACHAR* value) = 0;
  virtual Acad::ErrorStatus deleteCustomSummaryInfo(int index) = 0;
  virtual Acad::ErrorStatus deleteCustomSummaryInfo(const ACHAR* key) = 0;
  virtual Acad::ErrorStatus getCustomSummaryInfo(int index, ACHAR*& key, ACHAR*& value) const = 0;
  virtual Acad::ErrorStatus getCustomSummaryInfo(const ACHAR* key, ACHAR*& value) const = 0;
  // Replaces the pair at the index (key and value).
  [[nodiscard]] virtual Acad::ErrorStatus setCustomSummaryInfo(int index, const ACHAR* key, const ACHAR* value) = 0;
  // Replaces the value of an existing key.
  [[nodiscard]] virtual Acad::ErrorStatus setCustomSummaryInfo(const ACHAR* key, const ACHAR* value) = 0;

  virtual AcDbDatabase* database() const = 0;
  virtual void setDatabase(AcDbDatabase* database) = 0;
};

// A new copy of the database's summary information (the caller deletes it). eInvalidInput (info null)
// for a null database; the fault point "host.summaryInfo" (keyed by the database's journal name)
// answers its status and gives nothing.
KVS_HOST_API Acad::ErrorStatus acdbGetSummaryInfo(AcDbDatabase* database, AcDbDatabaseSummaryInfo*& info);
// Writes the copy back into the database (the copy's own database when none is given); journaled to
// "host.events" as "putSummaryInfo db<n>". eInvalidInput for a null copy or no database.
KVS_HOST_API Acad::ErrorStatus acdbPutSummaryInfo(const AcDbDatabaseSummaryInfo* info,
                                                  AcDbDatabase* database = nullptr);
