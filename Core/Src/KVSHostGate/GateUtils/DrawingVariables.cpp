// System variables of one drawing through the host's variable table.
#include "GateUtils/DrawingVariables.h"

#include <Host/AcEd.h>

#include <climits>

namespace {

// Makes a drawing the working one for its lifetime; nothing when it is already.
class WorkingDrawing {
 public:
  explicit WorkingDrawing(AcDbDatabase* database)
      : m_previous(acdbHostApplicationServices()->workingDatabase()),
        m_switched(database && database != m_previous) {
    if (m_switched) acdbHostApplicationServices()->setWorkingDatabase(database);
  }
  ~WorkingDrawing() {
    if (m_switched) acdbHostApplicationServices()->setWorkingDatabase(m_previous);
  }
  WorkingDrawing(const WorkingDrawing&) = delete;
  WorkingDrawing& operator=(const WorkingDrawing&) = delete;

 private:
  AcDbDatabase* m_previous;
  bool m_switched;
};

}  // namespace

bool KvGetDrawingVar(AcDbDatabase* database, const ACHAR* name, resbuf& value) {
  WorkingDrawing working(database);
  return acedGetVar(name, &value) == RTNORM;
}

bool KvSetDrawingVar(AcDbDatabase* database, const ACHAR* name, const resbuf& value) {
  WorkingDrawing working(database);
  return acedSetVar(name, &value) == RTNORM;
}

bool KvGetDrawingShort(AcDbDatabase* database, const ACHAR* name, int& value) {
  resbuf buffer{};
  if (!KvGetDrawingVar(database, name, buffer) || buffer.restype != RTSHORT) return false;
  value = buffer.resval.rint;
  return true;
}

bool KvSetDrawingShort(AcDbDatabase* database, const ACHAR* name, int value) {
  if (value < SHRT_MIN || value > SHRT_MAX) return false;
  resbuf buffer{};
  buffer.restype = RTSHORT;
  buffer.resval.rint = static_cast<short>(value);
  return KvSetDrawingVar(database, name, buffer);
}
