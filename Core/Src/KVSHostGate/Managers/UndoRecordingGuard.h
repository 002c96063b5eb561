// A guard that switches a database's undo recording off for its scope.
#pragma once

class AcDbDatabase;

class UndoRecordingGuard {
 public:
  // Switches the recording off when the database is non-null and records undo; otherwise does nothing.
  explicit UndoRecordingGuard(AcDbDatabase* database);
  // Switches the recording on again on the database it switched off.
  ~UndoRecordingGuard();
  UndoRecordingGuard(const UndoRecordingGuard&) = delete;
  UndoRecordingGuard& operator=(const UndoRecordingGuard&) = delete;

 private:
  AcDbDatabase* m_pDatabase = nullptr;
};
