// The undo-recording guard.
#include "Managers/UndoRecordingGuard.h"

#include <Host/AcDb.h>

UndoRecordingGuard::UndoRecordingGuard(AcDbDatabase* database) {
  if (!database || !database->undoRecording()) return;
  m_pDatabase = database;
  database->disableUndoRecording(true);
}

UndoRecordingGuard::~UndoRecordingGuard() {
  if (m_pDatabase) m_pDatabase->disableUndoRecording(false);
}
