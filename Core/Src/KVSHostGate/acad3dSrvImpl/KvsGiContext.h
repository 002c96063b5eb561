// The drawing context of a body's capture: the database drawn from, no plot, no boundary clipping.
#pragma once

#include <KvsDebug.h>

#include <Host/AcGi.h>

class KvsGiContext : public AcGiContext {
 public:
  ACRX_DECLARE_MEMBERS(KvsGiContext)
  explicit KvsGiContext(AcDbDatabase* database = nullptr) : m_pDatabase(database) {}

  Adesk::Boolean isPsOut() const override { return Adesk::kFalse; }
  Adesk::Boolean isPlotGeneration() const override { return Adesk::kFalse; }
  AcDbDatabase* database() const override { return m_pDatabase; }
  Adesk::Boolean isBoundaryClipping() const override { return Adesk::kFalse; }
  // The capture does not fill by the fill type: each ask is worth a warning.
  bool supportsFillTrait() const override {
    ReportWarning(KVS_NO_CODE, u"supportsFillTrait", __FILE__, __LINE__);
    return true;
  }

 private:
  AcDbDatabase* m_pDatabase;
};
