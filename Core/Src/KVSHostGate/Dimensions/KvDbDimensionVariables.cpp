// The dimension variables exchanged between a host dimension and the platform dimension's record: one
// table of rows (record field, host accessor, conversion) that get reads and set writes. A row writes
// only when the host's value differs, so a second set with the same record writes nothing. The first
// value the host refuses ends the writes; each value taken before it is in the party's undo list, which
// puts back the value the host held (a value the host took before, so its answer is not read again).
#include "Dimensions/KvDbDimensionExchange.h"

#include "Dimensions/KvDimArrowType.h"
#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/KvArrowTypes.h"
#include "Styles/StyleTables.h"

#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>
#include <KvsPtr.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

namespace kvdim {
namespace {

using Record = KvDimensionData;

// What the rows need besides the dimension and the record.
struct Context {
  AcDbDatabase* database = nullptr;
  bool sidesExchanged = false;
  const ExchangeParty* party = nullptr;

  // The answer of a host write; putBack is kept for the undo when taken.
  bool Took(Acad::ErrorStatus status, std::function<void()> putBack) const {
    return party->Took(status, std::move(putBack));
  }
};

// Which writes a row belongs to: the variables, then the sides and arrow blocks (after DIMSAH), and the
// measurement factors and DIMTMOVE written again after the text.
enum Phase : unsigned {
  kVariables = 0x1,
  kSides = 0x2,
  kFactors = 0x4,  // also read only when the platform dimension is no offset dimension
  kAfterText = 0x8,
};

struct VariableRow {
  const char* name;  // the host variable the row stands for
  void (*read)(const AcDbDimension&, Record&, const Context&);
  bool (*write)(AcDbDimension&, const Record&, const Context&);
  unsigned phases;
};

// ---- The side mapping: host side 1 is the record's first side unless the sides are exchanged ----

struct RecordSide {
  std::uint32_t dimLineBit;  // DIMSD of the host side
  std::uint32_t extLineBit;  // DIMSE of the host side
  std::int32_t Record::*arrow;
};

// The record's side of host side 0 (DIMSE1, DIMSD1, DIMBLK1) or 1 (DIMSE2, DIMSD2, DIMBLK2).
RecordSide SideOfHost(int hostSide, bool exchanged) {
  static constexpr RecordSide kSides[2] = {
      {KVS_DIMFLAG_SD1, KVS_DIMFLAG_SE1, &Record::dimblk1Arrow},
      {KVS_DIMFLAG_SD2, KVS_DIMFLAG_SE2, &Record::dimblk2Arrow},
  };
  return kSides[exchanged ? 1 - hostSide : hostSide];
}

void PutFlag(Record& record, std::uint32_t bit, bool on) {
  record.dimFlags = on ? (record.dimFlags | bit) : (record.dimFlags & ~bit);
}

// ---- Row kinds ----

// A number stored as it is.
template <auto Field, auto Get, auto Set>
struct Plain {
  static void read(const AcDbDimension& dim, Record& record, const Context&) { record.*Field = (dim.*Get)(); }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    return WriteChanged(*context.party, &dim, Get, Set, record.*Field);
  }
};

// A switch kept as a bit of dimFlags.
template <std::uint32_t Bit, auto Get, auto Set>
struct Flag {
  static void read(const AcDbDimension& dim, Record& record, const Context&) { PutFlag(record, Bit, (dim.*Get)()); }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    return WriteChanged(*context.party, &dim, Get, Set, record.hasDimFlag(Bit));
  }
};

// DIMSD or DIMSE of a host side, on the bit of the record's matching side.
template <int HostSide, bool DimLine, auto Get, auto Set>
struct SideFlag {
  static std::uint32_t bit(const Context& context) {
    const RecordSide side = SideOfHost(HostSide, context.sidesExchanged);
    return DimLine ? side.dimLineBit : side.extLineBit;
  }
  static void read(const AcDbDimension& dim, Record& record, const Context& context) {
    PutFlag(record, bit(context), (dim.*Get)());
  }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    return WriteChanged(*context.party, &dim, Get, Set, record.hasDimFlag(bit(context)));
  }
};

// A zero-suppression word of which only the bits of Mask are exchanged; the others stay the host's.
template <std::int32_t Mask, auto Field, auto Get, auto Set>
struct ZeroBits {
  static void read(const AcDbDimension& dim, Record& record, const Context&) {
    record.*Field = (record.*Field & ~Mask) | ((dim.*Get)() & Mask);
  }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    const int wanted = ((dim.*Get)() & ~Mask) | (record.*Field & Mask);
    return WriteChanged(*context.party, &dim, Get, Set, wanted);
  }
};

// A text; the host's getter answers a copy on its heap.
template <auto Field, auto Get, auto Set>
struct Text {
  static KvsStringW present(const AcDbDimension& dim) {
    ACHAR* text = (dim.*Get)();
    KvsStringW value(text ? text : u"");
    acutDelString(text);
    return value;
  }
  static void read(const AcDbDimension& dim, Record& record, const Context&) { record.*Field = present(dim); }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    const KvsStringW old = present(dim);
    if (old == record.*Field) return true;
    AcDbDimension* d = &dim;
    return context.Took((dim.*Set)((record.*Field).GetString()),
                        [d, old] { (void)(d->*Set)(old.GetString()); });
  }
};

// A colour as the platform's colour word.
template <auto Field, auto Get, auto Set>
struct Colour {
  static void read(const AcDbDimension& dim, Record& record, const Context&) {
    record.*Field = static_cast<std::int32_t>(CEntCvt::ColorFromAc((dim.*Get)()));
  }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    const DWORD wanted = static_cast<DWORD>(record.*Field);
    const AcCmColor old = (dim.*Get)();
    if (CEntCvt::ColorFromAc(old) == wanted) return true;
    AcDbDimension* d = &dim;
    return context.Took((dim.*Set)(CEntCvt::ColorToAc(wanted)), [d, old] { (void)(d->*Set)(old); });
  }
};

// A lineweight as the platform's lineweight.
template <auto Field, auto Get, auto Set>
struct LineWeight {
  static void read(const AcDbDimension& dim, Record& record, const Context&) {
    record.*Field = CEntCvt::LineWeightFromAc((dim.*Get)());
  }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    const AcDb::LineWeight old = (dim.*Get)();
    if (CEntCvt::LineWeightFromAc(old) == record.*Field) return true;
    AcDbDimension* d = &dim;
    return context.Took((dim.*Set)(CEntCvt::LineWeightToAc(record.*Field)), [d, old] { (void)(d->*Set)(old); });
  }
};

// A linetype as the platform's linetype code; code 0 is the null id (by block). A code the drawing has
// no linetype for is reported and leaves the host's linetype.
template <auto Field, auto Get, auto Set>
struct Linetype {
  static void read(const AcDbDimension& dim, Record& record, const Context&) {
    record.*Field = CEntCvt::GetLinetypeCode((dim.*Get)());
  }
  static bool write(AcDbDimension& dim, const Record& record, const Context& context) {
    const std::int32_t code = record.*Field;
    if (CEntCvt::GetLinetypeCode((dim.*Get)()) == code) return true;
    const AcDbObjectId id = code == 0 ? AcDbObjectId() : CEntCvt::GetLinetypeId(code, context.database);
    RETERRIF3(code != 0 && id.isNull(), E_FAIL, true);
    return WriteChanged(*context.party, &dim, Get, Set, id);
  }
};

// ---- Rows of their own ----

// The dimension style by its name in the drawing's dimension style table. An empty name, or one the
// drawing does not hold, leaves the host's style.
void ReadStyle(const AcDbDimension& dim, Record& record, const Context&) {
  record.dimStyleName = kvs::gate::SymbolRecordName(dim.dimensionStyle());
}
bool WriteStyle(AcDbDimension& dim, const Record& record, const Context& context) {
  if (record.dimStyleName.IsEmpty() || !context.database) return true;
  const AcDbObjectId old = dim.dimensionStyle();
  if (kvs::gate::SymbolRecordName(old) == record.dimStyleName) return true;
  AcDbDimStyleTable* table = nullptr;
  RETERRIF3(context.database->getDimStyleTable(table, AcDb::kForRead) != Acad::eOk, E_FAIL, true);
  AcDbObjectId id;
  const Acad::ErrorStatus found = table->getAt(record.dimStyleName.GetString(), id);
  (void)table->close();
  RETERRIF3(found != Acad::eOk, E_FAIL, true);
  AcDbDimension* d = &dim;
  return context.Took(dim.setDimensionStyle(id), [d, old] { (void)d->setDimensionStyle(old); });
}

// The text style by its name (empty: the standard text style). A style the drawing lacks is made
// through the style manager, as missing text styles of platform geometry are.
void ReadTextStyle(const AcDbDimension& dim, Record& record, const Context&) {
  record.textStyleName = kvs::gate::SymbolRecordName(dim.dimtxsty());
}
bool WriteTextStyle(AcDbDimension& dim, const Record& record, const Context& context) {
  const AcDbObjectId present = dim.dimtxsty();
  if (record.textStyleName.IsEmpty() && present.isNull()) return true;
  if (!record.textStyleName.IsEmpty() && kvs::gate::SymbolRecordName(present) == record.textStyleName) return true;
  const WCHAR* name = record.textStyleName.GetString();
  AcDbObjectId id;
  HRESULT hr = CEntCvt::GetTextStyleId(id, name, context.database, true);
  if (hr == E_HANDLE && !record.textStyleName.IsEmpty() && gpKvStyleManager) {
    LOGERR2(gpKvStyleManager->CreateTextStyle(name, nullptr));
    hr = CEntCvt::GetTextStyleId(id, name, context.database, false);
  }
  RETERRIF3(FAILED(hr) || id.isNull(), FAILED(hr) ? hr : E_FAIL, true);
  return WriteChanged(*context.party, &dim, &AcDbDimension::dimtxsty, &AcDbDimension::setDimtxsty, id);
}

// DIMGAP: the record keeps the absolute value and the sign in a bit of dimFlags.
void ReadGap(const AcDbDimension& dim, Record& record, const Context&) {
  const double gap = dim.dimgap();
  record.dimgap = std::fabs(gap);
  PutFlag(record, KVS_DIMFLAG_GAP_NEGATIVE, gap < 0.0);
}
bool WriteGap(AcDbDimension& dim, const Record& record, const Context& context) {
  const double magnitude = std::fabs(record.dimgap);
  const double wanted = record.hasDimFlag(KVS_DIMFLAG_GAP_NEGATIVE) ? -magnitude : magnitude;
  return WriteChanged(*context.party, &dim, &AcDbDimension::dimgap, &AcDbDimension::setDimgap, wanted);
}

// DIMDSEP, a character; the host refuses the null character, so a record without one leaves it.
void ReadSeparator(const AcDbDimension& dim, Record& record, const Context&) {
  record.dimdsep = static_cast<std::int16_t>(dim.dimdsep());
}
bool WriteSeparator(AcDbDimension& dim, const Record& record, const Context& context) {
  const auto wanted = static_cast<ACHAR>(record.dimdsep);
  if (wanted == 0) return true;
  return WriteChanged(*context.party, &dim, &AcDbDimension::dimdsep, &AcDbDimension::setDimdsep, wanted);
}

// Writes an arrow kind as the block the kind stands for on this dimension; put back by the block id the
// host held.
using ArrowGetter = AcDbObjectId (AcDbDimension::*)() const;
using ArrowIdSetter = Acad::ErrorStatus (AcDbDimension::*)(AcDbObjectId);
using ArrowNameSetter = Acad::ErrorStatus (AcDbDimension::*)(const ACHAR*);
struct ArrowAccess {
  ArrowGetter get;
  ArrowIdSetter setId;
  ArrowNameSetter setName;
};
constexpr ArrowAccess kDimblk{&AcDbDimension::dimblk, &AcDbDimension::setDimblk, &AcDbDimension::setDimblk};
constexpr ArrowAccess kDimblk1{&AcDbDimension::dimblk1, &AcDbDimension::setDimblk1, &AcDbDimension::setDimblk1};
constexpr ArrowAccess kDimblk2{&AcDbDimension::dimblk2, &AcDbDimension::setDimblk2, &AcDbDimension::setDimblk2};
constexpr ArrowAccess kDimldrblk{&AcDbDimension::dimldrblk, &AcDbDimension::setDimldrblk,
                                 &AcDbDimension::setDimldrblk};

bool WriteArrow(AcDbDimension& dim, const Context& context, const ArrowAccess& access, std::int32_t kind) {
  const KvsStringW name = KvGetDimArrowBlockName(&dim, kind);
  const AcDbObjectId old = (dim.*access.get)();
  AcDbDimension* d = &dim;
  const ArrowIdSetter setId = access.setId;
  return context.Took((dim.*access.setName)(name.GetString()), [d, setId, old] { (void)(d->*setId)(old); });
}

// DIMLDRBLK by its arrow kind.
void ReadLeaderArrow(const AcDbDimension& dim, Record& record, const Context&) {
  record.dimldrblkArrow = KvGetArrowTypeByBlockId(dim.dimldrblk());
}
bool WriteLeaderArrow(AcDbDimension& dim, const Record& record, const Context& context) {
  if (KvGetArrowTypeByBlockId(dim.dimldrblk()) == record.dimldrblkArrow) return true;
  return WriteArrow(dim, context, kDimldrblk, record.dimldrblkArrow);
}

// The arrowheads: each host side's kind goes to the record's matching side, DIMBLK's kind to its own
// field. A side whose kind differs is written to DIMBLK1 or DIMBLK2 with DIMSAH on; with DIMSAH off the
// record's DIMBLK kind is written to DIMBLK, at most once.
void ReadArrows(const AcDbDimension& dim, Record& record, const Context& context) {
  for (int hostSide = 0; hostSide < 2; ++hostSide)
    record.*SideOfHost(hostSide, context.sidesExchanged).arrow = KvGetDimArrowType(&dim, hostSide);
  record.dimblkArrow = KvGetArrowTypeByBlockId(dim.dimblk());
}
bool WriteArrows(AcDbDimension& dim, const Record& record, const Context& context) {
  const bool separate = dim.dimsah();
  for (int hostSide = 0; hostSide < 2; ++hostSide) {
    const std::int32_t wanted = record.*SideOfHost(hostSide, context.sidesExchanged).arrow;
    if (KvGetDimArrowType(&dim, hostSide) == wanted) continue;
    if (separate) {
      if (!WriteArrow(dim, context, hostSide == 0 ? kDimblk1 : kDimblk2, wanted)) return false;
      continue;
    }
    if (KvGetArrowTypeByBlockId(dim.dimblk()) == record.dimblkArrow) return true;
    return WriteArrow(dim, context, kDimblk, record.dimblkArrow);
  }
  return true;
}

using D = AcDbDimension;
using R = Record;

#define KVS_ROW(NAME, KIND, PHASES, ...) \
  {#NAME, &KIND<__VA_ARGS__>::read, &KIND<__VA_ARGS__>::write, PHASES}
#define KVS_PLAIN(NAME, field, stem) KVS_ROW(NAME, Plain, kVariables, &R::field, &D::dim##stem, &D::setDim##stem)
#define KVS_FLAG(NAME, bit, stem) KVS_ROW(NAME, Flag, kVariables, bit, &D::dim##stem, &D::setDim##stem)
#define KVS_ZERO(NAME, mask, field, stem) \
  KVS_ROW(NAME, ZeroBits, kVariables, mask, &R::field, &D::dim##stem, &D::setDim##stem)
#define KVS_TEXT(NAME, field, stem) KVS_ROW(NAME, Text, kVariables, &R::field, &D::dim##stem, &D::setDim##stem)
#define KVS_COLOUR(NAME, field, stem) KVS_ROW(NAME, Colour, kVariables, &R::field, &D::dim##stem, &D::setDim##stem)
#define KVS_WEIGHT(NAME, field, stem) \
  KVS_ROW(NAME, LineWeight, kVariables, &R::field, &D::dim##stem, &D::setDim##stem)
#define KVS_LTYPE(NAME, field, stem) KVS_ROW(NAME, Linetype, kVariables, &R::field, &D::dim##stem, &D::setDim##stem)
#define KVS_SIDE(NAME, hostSide, dimLine, stem) \
  KVS_ROW(NAME, SideFlag, kSides, hostSide, dimLine, &D::dim##stem, &D::setDim##stem)

// The variables in the record's order, the style first (so that the values compare against the style
// the dimension ends up with); DIMALTF follows DIMTAD, and the sides follow DIMSAH, which decides the
// arrow blocks.
const VariableRow kRows[] = {
    {"DIMSTYLE", &ReadStyle, &WriteStyle, kVariables},
    KVS_FLAG(DIMALT, KVS_DIMFLAG_ALT, alt),
    KVS_FLAG(DIMLIM, KVS_DIMFLAG_LIM, lim),
    KVS_FLAG(DIMSAH, KVS_DIMFLAG_SAH, sah),
    KVS_FLAG(DIMSOXD, KVS_DIMFLAG_SOXD, soxd),
    KVS_FLAG(DIMTIH, KVS_DIMFLAG_TIH, tih),
    KVS_FLAG(DIMTIX, KVS_DIMFLAG_TIX, tix),
    KVS_FLAG(DIMTOFL, KVS_DIMFLAG_TOFL, tofl),
    KVS_FLAG(DIMTOH, KVS_DIMFLAG_TOH, toh),
    KVS_FLAG(DIMTOL, KVS_DIMFLAG_TOL, tol),
    KVS_FLAG(DIMFXLENON, KVS_DIMFLAG_FXLENON, fxlenOn),
    KVS_FLAG(DIMUPT, KVS_DIMFLAG_UPT, upt),
    KVS_FLAG(DIMTXTDIRECTION, KVS_DIMFLAG_TXTDIRECTION, txtdirection),
    KVS_PLAIN(DIMADEC, dimadec, adec),
    KVS_PLAIN(DIMALTD, dimaltd, altd),
    KVS_PLAIN(DIMALTRND, dimaltrnd, altrnd),
    KVS_PLAIN(DIMALTTD, dimalttd, alttd),
    KVS_ZERO(DIMALTTZ, 0xC, dimalttz, alttz),
    KVS_PLAIN(DIMALTU, dimaltu, altu),
    KVS_ZERO(DIMALTZ, 0xC, dimaltz, altz),
    KVS_TEXT(DIMAPOST, dimapost, apost),
    KVS_PLAIN(DIMASZ, dimasz, asz),
    KVS_PLAIN(DIMATFIT, dimatfit, atfit),
    KVS_PLAIN(DIMAUNIT, dimaunit, aunit),
    KVS_ZERO(DIMAZIN, 0x3, dimazin, azin),
    KVS_PLAIN(DIMCEN, dimcen, cen),
    KVS_COLOUR(DIMCLRD, dimclrd, clrd),
    KVS_COLOUR(DIMCLRE, dimclre, clre),
    KVS_COLOUR(DIMCLRT, dimclrt, clrt),
    KVS_PLAIN(DIMDEC, dimdec, dec),
    KVS_PLAIN(DIMDLE, dimdle, dle),
    KVS_PLAIN(DIMDLI, dimdli, dli),
    {"DIMDSEP", &ReadSeparator, &WriteSeparator, kVariables},
    KVS_PLAIN(DIMEXE, dimexe, exe),
    KVS_PLAIN(DIMEXO, dimexo, exo),
    KVS_PLAIN(DIMFRAC, dimfrac, frac),
    {"DIMGAP", &ReadGap, &WriteGap, kVariables},
    KVS_PLAIN(DIMJUST, dimjust, just),
    {"DIMLDRBLK", &ReadLeaderArrow, &WriteLeaderArrow, kVariables},
    KVS_PLAIN(DIMLUNIT, dimlunit, lunit),
    KVS_WEIGHT(DIMLWD, dimlwd, lwd),
    KVS_WEIGHT(DIMLWE, dimlwe, lwe),
    KVS_TEXT(DIMPOST, dimpost, post),
    KVS_PLAIN(DIMRND, dimrnd, rnd),
    KVS_PLAIN(DIMTAD, dimtad, tad),
    KVS_ROW(DIMALTF, Plain, kVariables | kFactors | kAfterText, &R::dimaltf, &D::dimaltf, &D::setDimaltf),
    KVS_PLAIN(DIMTDEC, dimtdec, tdec),
    KVS_PLAIN(DIMTFAC, dimtfac, tfac),
    KVS_PLAIN(DIMTM, dimtm, tm),
    KVS_ROW(DIMTMOVE, Plain, kVariables | kAfterText, &R::dimtmove, &D::dimtmove, &D::setDimtmove),
    KVS_PLAIN(DIMTOLJ, dimtolj, tolj),
    KVS_PLAIN(DIMTP, dimtp, tp),
    KVS_PLAIN(DIMTSZ, dimtsz, tsz),
    KVS_PLAIN(DIMTVP, dimtvp, tvp),
    {"DIMTXSTY", &ReadTextStyle, &WriteTextStyle, kVariables},
    KVS_PLAIN(DIMTXT, dimtxt, txt),
    KVS_ZERO(DIMTZIN, 0xC, dimtzin, tzin),
    KVS_ZERO(DIMZIN, 0xC, dimzin, zin),
    KVS_PLAIN(DIMFXLEN, dimfxlen, fxlen),
    KVS_PLAIN(DIMJOGANG, dimjogang, jogang),
    KVS_PLAIN(DIMTFILL, dimtfill, tfill),
    KVS_COLOUR(DIMTFILLCLR, dimtfillclr, tfillclr),
    KVS_PLAIN(DIMARCSYM, dimarcsym, arcsym),
    KVS_LTYPE(DIMLTYPE, dimltype, ltype),
    KVS_LTYPE(DIMLTEX1, dimltex1, ltex1),
    KVS_LTYPE(DIMLTEX2, dimltex2, ltex2),
    KVS_PLAIN(DIMMZF, dimmzf, mzf),
    KVS_TEXT(DIMMZS, dimmzs, mzs),
    KVS_PLAIN(DIMALTMZF, dimaltmzf, altmzf),
    KVS_TEXT(DIMALTMZS, dimaltmzs, altmzs),
    KVS_SIDE(DIMSD1, 0, true, sd1),
    KVS_SIDE(DIMSD2, 1, true, sd2),
    KVS_SIDE(DIMSE1, 0, false, se1),
    KVS_SIDE(DIMSE2, 1, false, se2),
    {"DIMBLK", &ReadArrows, &WriteArrows, kSides},
    KVS_ROW(DIMLFAC, Plain, kFactors | kAfterText, &R::dimlfac, &D::dimlfac, &D::setDimlfac),
};

#undef KVS_SIDE
#undef KVS_LTYPE
#undef KVS_WEIGHT
#undef KVS_COLOUR
#undef KVS_TEXT
#undef KVS_ZERO
#undef KVS_FLAG
#undef KVS_PLAIN
#undef KVS_ROW

Context MakeContext(const AcDbDimension* pDim, const ExchangeParty& party) {
  Context context;
  context.database = pDim->database() ? pDim->database() : acdbHostApplicationServices()->workingDatabase();
  context.sidesExchanged = party.sidesExchanged;
  context.party = &party;
  return context;
}

// Writes the rows of the phase; E_FAIL at the first value the host refuses, reported with the
// variable's name. After the text the factors are left to an offset dimension's geometry.
HRESULT WriteRows(AcDbDimension* pDim, const ExchangeParty& party, Phase phase) {
  const Context context = MakeContext(pDim, party);
  for (const VariableRow& row : kRows) {
    if (!(row.phases & phase)) continue;
    if (phase == kAfterText && (row.phases & kFactors) && party.offsetDimension) continue;
    if (row.write(*pDim, *party.data, context)) continue;
    const std::u16string name(row.name, row.name + std::strlen(row.name));
    KvsLogRecord(__FILE__, __LINE__).Append(name.c_str()).Append(u": the host refuses the record's value");
    RETERR(KVS_E_DIM_VALUE_REFUSED);
  }
  return S_OK;
}

}  // namespace

void ReadDimensionVariables(const AcDbDimension* pDim, const ExchangeParty& party) {
  RETERRIF3VOID(!pDim || !party.data, E_INVALIDARG);
  KvDimensionData& record = *party.data;
  const Context context = MakeContext(pDim, party);
  for (const VariableRow& row : kRows) {
    if ((row.phases & kFactors) && party.offsetDimension) continue;
    row.read(*pDim, record, context);
  }

  // The adapter keeps the dimension scale in its entity-prototype part, reached through the entity.
  MComQIPtr<IKvEntity, &IID_IKvEntity> entity;
  entity = party.sink;
  if (entity) entity->setDimScale(pDim->dimscale());

  if (party.offsetDimension) return;
  double factor = record.hasDimFlag(KVS_DIMFLAG_ALT) ? record.dimaltf : record.dimlfac;
  if (factor == 0.0) factor = 1.0;
  MComQIPtr<IKvDimensionScale, &IID_IKvDimensionScale> scale;
  scale = party.sink;
  if (scale) {
    LOGERR2(scale->setMeasurementFactor(factor));
  }
}

HRESULT WriteDimensionVariables(AcDbDimension* pDim, const ExchangeParty& party) {
  RETERRIF(!pDim || !party.data, E_INVALIDARG);
  ERRRET(WriteRows(pDim, party, kVariables));
  return WriteRows(pDim, party, kSides);
}

HRESULT WriteDimensionFactors(AcDbDimension* pDim, const ExchangeParty& party) {
  RETERRIF(!pDim || !party.data, E_INVALIDARG);
  return WriteRows(pDim, party, kAfterText);
}

}  // namespace kvdim
