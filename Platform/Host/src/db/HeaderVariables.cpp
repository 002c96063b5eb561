// Header variables per database: defaults, the goodbye that drops them, and their filed form.
#include "db/HeaderVariables.h"

#include "db/ObjectFiling.h"

#include "editor/EditorReset.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>

namespace kvs::standin::host {

namespace {

// Version 3 adds UCSXDIR at the end, version 4 PDMODE after it, version 5 CELTSCALE, PSLTSCALE,
// SAVEPROXYGRAPHICS, LIMMIN, LIMMAX and CTAB after that, version 6 the integer table's variables,
// ANGBASE, EXTMIN and EXTMAX, version 7 INSBASE; older records read with the defaults.
constexpr Adesk::Int32 kFiledVersion = 7;
constexpr Adesk::Int32 kVersionWithoutInsbase = 6;
constexpr Adesk::Int32 kVersionWithoutUnits = 5;
constexpr Adesk::Int32 kVersionWithoutLimits = 4;
constexpr Adesk::Int32 kVersionWithoutPointMode = 3;
constexpr Adesk::Int32 kVersionWithoutUcs = 2;
// Custom summary entries a drawing may hold; a larger count read from a file is damage.
constexpr Adesk::Int32 kMaxCustomEntries = 0x10000;

using Table = std::map<const AcDbDatabase*, std::unique_ptr<HeaderVariables>>;

Table& Entries() {
  static auto* entries = new Table;
  return *entries;
}

// Drops a database's entry when it is deleted.
class GoodbyeReactor : public AcDbDatabaseReactor {
 public:
  void goodbye(const AcDbDatabase* database) override { HeaderVariables::Forget(database); }
};

GoodbyeReactor& Goodbye() {
  static auto* reactor = ::new GoodbyeReactor;  // outside the host heap: never freed
  return *reactor;
}

void WriteText(AcDbDwgFiler& filer, const std::u16string& text) { filer.writeString(text.c_str()); }

// The fixed summary fields in their filed order.
constexpr std::u16string SummaryData::*kSummaryFields[] = {
    &SummaryData::title,    &SummaryData::subject,     &SummaryData::author,         &SummaryData::keywords,
    &SummaryData::comments, &SummaryData::lastSavedBy, &SummaryData::revisionNumber, &SummaryData::hyperlinkBase};

}  // namespace

HeaderVariables& HeaderVariables::Of(const AcDbDatabase* database) {
  EnsureEditorReset();
  auto& slot = Entries()[database];
  if (!slot) {
    slot = std::make_unique<HeaderVariables>(const_cast<AcDbDatabase*>(database));
    if (database) database->addReactor(&Goodbye());
  }
  return *slot;
}

void HeaderVariables::Forget(const AcDbDatabase* database) {
  auto found = Entries().find(database);
  if (found == Entries().end()) return;
  if (database) database->removeReactor(&Goodbye());
  Entries().erase(found);
}

void HeaderVariables::ForgetAll() { Entries().clear(); }

bool HeaderVariables::ValidScale(double value) { return std::isfinite(value) && value > 0; }

bool HeaderVariables::ValidPoint(const AcGePoint2d& value) { return std::isfinite(value.x) && std::isfinite(value.y); }

const HeaderVariables::IntVariable HeaderVariables::kIntVariables[] = {
    {u"SORTENTS", 127, 0, 127}, {u"MEASUREMENT", 1, 0, 1}, {u"LUNITS", 2, 1, 5},    {u"AUNITS", 0, 0, 4},
    {u"UNITMODE", 0, 0, 1},     {u"ANGDIR", 0, 0, 1},      {u"INSUNITS", 4, 0, 20},
};

bool HeaderVariables::ValidPoint3d(const AcGePoint3d& value) {
  return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

bool HeaderVariables::ValidDirection(const AcGeVector3d& value) {
  return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && !value.isZeroLength();
}

void HeaderVariables::WriteTo(AcDbDwgFiler& filer) const {
  filer.writeInt32(kFiledVersion);
  filer.writeBool(m_pDatabase ? m_pDatabase->tilemode() : true);
  filer.writeDouble(m_textSize);
  filer.writeDouble(m_hatchScale);
  filer.writeDouble(m_hatchSpacing);
  filer.writeInt16(m_luprec);
  filer.writeInt16(m_auprec);
  filer.writeDouble(m_ltscale);
  for (auto field : kSummaryFields) WriteText(filer, m_summary.*field);
  filer.writeInt32(static_cast<Adesk::Int32>(m_summary.custom.size()));
  for (const auto& [key, value] : m_summary.custom) {
    WriteText(filer, key);
    WriteText(filer, value);
  }
  filer.writeVector3d(m_ucsxdir);
  filer.writeInt16(m_pdmode);
  filer.writeDouble(m_celtscale);
  filer.writeInt16(m_psltscale);
  filer.writeInt16(m_saveProxyGraphics);
  filer.writePoint2d(m_limmin);
  filer.writePoint2d(m_limmax);
  WriteText(filer, m_currentLayout);
  for (const Adesk::Int16 value : m_ints) filer.writeInt16(value);
  filer.writeDouble(m_angbase);
  filer.writePoint3d(m_extmin);
  filer.writePoint3d(m_extmax);
  filer.writePoint3d(m_insbase);
}

Acad::ErrorStatus HeaderVariables::ReadFrom(AcDbDwgFiler& filer) {
  Adesk::Int32 version = 0;
  filer.readInt32(&version);
  if (filer.filerStatus() == Acad::eOk && (version < kVersionWithoutUcs || version > kFiledVersion))
    filer.setFilerStatus(Acad::eFilerError);
  bool tilemode = true;
  double values[3] = {};
  filer.readBool(&tilemode);
  for (double& value : values) filer.readDouble(&value);
  // The sizes and scales are positive, as their setters require.
  Adesk::Int16 luprec = 0, auprec = 0;
  double ltscale = 0;
  filer.readInt16(&luprec);
  filer.readInt16(&auprec);
  filer.readDouble(&ltscale);
  for (double value : {values[0], values[1], values[2], ltscale})
    if (filer.filerStatus() == Acad::eOk && !ValidScale(value)) filer.setFilerStatus(Acad::eFilerError);
  if (filer.filerStatus() == Acad::eOk && !(ValidPrecision(luprec) && ValidPrecision(auprec)))
    filer.setFilerStatus(Acad::eFilerError);
  SummaryData summary;
  for (auto field : kSummaryFields) filer.readString(summary.*field);
  Adesk::Int32 count = 0;
  filer.readInt32(&count);
  if (filer.filerStatus() == Acad::eOk && (count < 0 || count > kMaxCustomEntries))
    filer.setFilerStatus(Acad::eFilerError);
  for (Adesk::Int32 i = 0; i < count && filer.filerStatus() == Acad::eOk; ++i) {
    std::u16string key, value;
    filer.readString(key);
    filer.readString(value);
    summary.custom.emplace_back(std::move(key), std::move(value));
  }
  AcGeVector3d ucsxdir(1, 0, 0);
  if (version >= kVersionWithoutPointMode) filer.readVector3d(&ucsxdir);
  if (filer.filerStatus() == Acad::eOk && !ValidDirection(ucsxdir)) filer.setFilerStatus(Acad::eFilerError);
  Adesk::Int16 pdmode = 0;
  if (version >= kVersionWithoutLimits) filer.readInt16(&pdmode);
  if (filer.filerStatus() == Acad::eOk && !ValidPointMode(pdmode)) filer.setFilerStatus(Acad::eFilerError);
  double celtscale = 1.0;
  Adesk::Int16 psltscale = 1, saveProxyGraphics = 1;
  AcGePoint2d limmin(0, 0), limmax(12, 9);
  std::u16string currentLayout = u"Model";
  if (version >= kVersionWithoutUnits) {
    filer.readDouble(&celtscale);
    filer.readInt16(&psltscale);
    filer.readInt16(&saveProxyGraphics);
    filer.readPoint2d(&limmin);
    filer.readPoint2d(&limmax);
    filer.readString(currentLayout);
  }
  const bool flag = (psltscale == 0 || psltscale == 1) && (saveProxyGraphics == 0 || saveProxyGraphics == 1);
  if (filer.filerStatus() == Acad::eOk &&
      !(ValidScale(celtscale) && flag && ValidPoint(limmin) && ValidPoint(limmax) && !currentLayout.empty()))
    filer.setFilerStatus(Acad::eFilerError);
  Adesk::Int16 ints[static_cast<int>(IntVar::Count)];
  for (int i = 0; i < static_cast<int>(IntVar::Count); ++i) ints[i] = kIntVariables[i].defaultValue;
  double angbase = 0.0;
  AcGePoint3d extmin(1e20, 1e20, 1e20), extmax(-1e20, -1e20, -1e20);
  AcGePoint3d insbase(0, 0, 0);
  if (version >= kVersionWithoutInsbase) {
    for (int i = 0; i < static_cast<int>(IntVar::Count); ++i) {
      filer.readInt16(&ints[i]);
      if (filer.filerStatus() == Acad::eOk && !ValidInt(static_cast<IntVar>(i), ints[i]))
        filer.setFilerStatus(Acad::eFilerError);
    }
    filer.readDouble(&angbase);
    filer.readPoint3d(&extmin);
    filer.readPoint3d(&extmax);
  }
  if (version == kFiledVersion) filer.readPoint3d(&insbase);
  if (filer.filerStatus() == Acad::eOk &&
      !(std::isfinite(angbase) && ValidPoint3d(extmin) && ValidPoint3d(extmax) && ValidPoint3d(insbase)))
    filer.setFilerStatus(Acad::eFilerError);
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  if (m_pDatabase) m_pDatabase->setTilemode(tilemode);
  m_textSize = values[0];
  m_hatchScale = values[1];
  m_hatchSpacing = values[2];
  m_luprec = luprec;
  m_auprec = auprec;
  m_ltscale = ltscale;
  m_summary = std::move(summary);
  m_ucsxdir = UnitAsFiled(ucsxdir);
  m_pdmode = pdmode;
  m_celtscale = celtscale;
  m_psltscale = psltscale;
  m_saveProxyGraphics = saveProxyGraphics;
  m_limmin = limmin;
  m_limmax = limmax;
  m_currentLayout = std::move(currentLayout);
  std::copy(std::begin(ints), std::end(ints), std::begin(m_ints));
  m_angbase = angbase;
  m_extmin = extmin;
  m_extmax = extmax;
  m_insbase = insbase;
  return Acad::eOk;
}

}  // namespace kvs::standin::host
