// The header variables and summary information of each database, filed with the drawing.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbDimVariables.h>
#include <Host/AcDbFiler.h>

#include <string>
#include <utility>
#include <vector>

namespace kvs::standin::host {

// The small integer header variables kept in one table (HeaderVariables::kIntVariables).
enum class IntVar { Sortents, Measurement, Lunits, Aunits, Unitmode, Angdir, Insunits, Count };

// The drawing's summary information: fixed fields and custom key/value pairs in insertion order.
struct SummaryData {
  std::u16string title, subject, author, keywords, comments, lastSavedBy, revisionNumber, hyperlinkBase;
  std::vector<std::pair<std::u16string, std::u16string>> custom;
  bool operator==(const SummaryData&) const = default;
};

// Implementation notes: the values live beside the database (keyed by its address) so the database
// class keeps its layout; a database gets the defaults on first use, and its entry is dropped when it
// says goodbye (a reactor added on first use) or by Forget. DWGTITLED is kept here but not filed: the
// reader of a drawing sets it. TILEMODE stays in the database and is filed from there.
class HeaderVariables {
 public:
  static HeaderVariables& Of(const AcDbDatabase* database);  // defaults on first use
  static void Forget(const AcDbDatabase* database);           // the database is deleted
  static void ForgetAll();                                    // the host reset

  void WriteTo(AcDbDwgFiler& filer) const;          // the filed header variables
  Acad::ErrorStatus ReadFrom(AcDbDwgFiler& filer);  // eOk, or the filer's error; nothing changed then

  void SetTitled(bool titled) { m_titled = titled; }  // DWGTITLED
  bool Titled() const { return m_titled; }

  bool OrthoMode() const { return m_orthoMode; }  // ORTHOMODE, not filed
  void SetOrthoMode(bool value) { m_orthoMode = value; }
  double TextSize() const { return m_textSize; }
  void SetTextSize(double value) { m_textSize = value; }
  double HatchScale() const { return m_hatchScale; }
  void SetHatchScale(double value) { m_hatchScale = value; }
  double HatchSpacing() const { return m_hatchSpacing; }
  void SetHatchSpacing(double value) { m_hatchSpacing = value; }

  Adesk::Int16 LinearPrecision() const { return m_luprec; }
  void SetLinearPrecision(Adesk::Int16 value) { m_luprec = value; }
  Adesk::Int16 AngularPrecision() const { return m_auprec; }
  void SetAngularPrecision(Adesk::Int16 value) { m_auprec = value; }
  double LinetypeScale() const { return m_ltscale; }
  void SetLinetypeScale(double value) { m_ltscale = value; }
  Adesk::Int16 PointMode() const { return m_pdmode; }  // PDMODE
  void SetPointMode(Adesk::Int16 value) { m_pdmode = value; }
  double EntityLinetypeScale() const { return m_celtscale; }  // CELTSCALE
  void SetEntityLinetypeScale(double value) { m_celtscale = value; }
  Adesk::Int16 PaperSpaceLinetypeScaling() const { return m_psltscale; }  // PSLTSCALE
  void SetPaperSpaceLinetypeScaling(Adesk::Int16 value) { m_psltscale = value; }
  Adesk::Int16 SaveProxyGraphics() const { return m_saveProxyGraphics; }  // SAVEPROXYGRAPHICS
  void SetSaveProxyGraphics(Adesk::Int16 value) { m_saveProxyGraphics = value; }
  AcGePoint2d LimitsMin() const { return m_limmin; }  // LIMMIN
  void SetLimitsMin(const AcGePoint2d& value) { m_limmin = value; }
  AcGePoint2d LimitsMax() const { return m_limmax; }  // LIMMAX
  void SetLimitsMax(const AcGePoint2d& value) { m_limmax = value; }
  // CTAB: the current layout's name. Stored only: the layout switch keeps it in step with TILEMODE.
  const std::u16string& CurrentLayout() const { return m_currentLayout; }
  void SetCurrentLayout(std::u16string value) { m_currentLayout = std::move(value); }
  // SORTENTS, MEASUREMENT, LUNITS, AUNITS, UNITMODE, ANGDIR, INSUNITS: their names, defaults and ranges.
  struct IntVariable {
    const char16_t* name;
    Adesk::Int16 defaultValue, min, max;
  };
  static const IntVariable kIntVariables[static_cast<int>(IntVar::Count)];
  static bool ValidInt(IntVar which, int value) {
    const IntVariable& row = kIntVariables[static_cast<int>(which)];
    return value >= row.min && value <= row.max;
  }
  Adesk::Int16 Int(IntVar which) const { return m_ints[static_cast<int>(which)]; }
  void SetInt(IntVar which, Adesk::Int16 value) { m_ints[static_cast<int>(which)] = value; }
  double AngleBase() const { return m_angbase; }  // ANGBASE
  void SetAngleBase(double value) { m_angbase = value; }
  AcGePoint3d ExtentsMin() const { return m_extmin; }  // EXTMIN
  void SetExtentsMin(const AcGePoint3d& value) { m_extmin = value; }
  AcGePoint3d ExtentsMax() const { return m_extmax; }  // EXTMAX
  void SetExtentsMax(const AcGePoint3d& value) { m_extmax = value; }
  AcGePoint3d InsertionBase() const { return m_insbase; }  // INSBASE
  void SetInsertionBase(const AcGePoint3d& value) { m_insbase = value; }
  static bool ValidPoint3d(const AcGePoint3d& value);  // finite
  AcGeVector3d UcsXDirection() const { return m_ucsxdir; }
  void SetUcsXDirection(const AcGeVector3d& value) { m_ucsxdir = value; }
  // The ranges the setters and the filed form accept.
  static bool ValidPrecision(int places) { return places >= 0 && places <= 8; }
  static bool ValidScale(double value);
  static bool ValidDirection(const AcGeVector3d& value);  // finite and not of zero length
  static bool ValidPoint(const AcGePoint2d& value);       // finite
  // A point shape 0..4, plus 32 (circle) and/or 64 (square).
  static bool ValidPointMode(int mode) { return mode >= 0 && (mode & ~0x60) <= 4; }

  // The current dimension values (the DIM header variables).
  DimValues& Dim() { return m_dim; }
  const DimValues& Dim() const { return m_dim; }

  SummaryData& Summary() { return m_summary; }
  const SummaryData& Summary() const { return m_summary; }

  explicit HeaderVariables(AcDbDatabase* database) : m_pDatabase(database) {
    for (int i = 0; i < static_cast<int>(IntVar::Count); ++i) m_ints[i] = kIntVariables[i].defaultValue;
  }

 private:
  AcDbDatabase* m_pDatabase;
  bool m_titled = false;
  bool m_orthoMode = false;
  double m_textSize = 2.5;
  double m_hatchScale = 1.0;
  double m_hatchSpacing = 1.0;
  Adesk::Int16 m_luprec = 4;
  Adesk::Int16 m_auprec = 0;
  double m_ltscale = 1.0;
  AcGeVector3d m_ucsxdir{1, 0, 0};
  Adesk::Int16 m_pdmode = 0;
  double m_celtscale = 1.0;
  Adesk::Int16 m_psltscale = 1;
  Adesk::Int16 m_saveProxyGraphics = 1;
  AcGePoint2d m_limmin{0, 0};
  AcGePoint2d m_limmax{12, 9};
  std::u16string m_currentLayout = u"Model";
  Adesk::Int16 m_ints[static_cast<int>(IntVar::Count)];
  double m_angbase = 0.0;
  AcGePoint3d m_extmin{1e20, 1e20, 1e20};
  AcGePoint3d m_extmax{-1e20, -1e20, -1e20};
  AcGePoint3d m_insbase{0, 0, 0};
  SummaryData m_summary;
  DimValues m_dim;
};

}  // namespace kvs::standin::host
