// The host's dimension variables: the one table from which a dimension style record's storage, the
// database's current dimension values (the DIM header variables) and a dimension's own values are made.
//
// Each row: X(NAME, stem, Kind, default). NAME is the variable's name (DIMASZ); the stem gives the host's
// accessor names (dimasz() and setDimasz(...)); the kind gives the types (DimTraits below); the default
// is the value of a new record, of a new database's current values and of a dimension without a style.
// The defaults are this host's own (metric drawings). Kinds and what the default literal means:
//   Int        int, stored as given
//   Real       double; setters refuse a value that is not finite (eInvalidInput, unchanged)
//   Bool       bool
//   Char       ACHAR (DIMDSEP); setters refuse the null character
//   Text       the text (a null text stores the empty one)
//   Arrow      the arrow's block record id; 0 stands for the null id, the closed filled arrow. The
//              name setters (setDimblk(u"_Oblique")) find the block record of that name in the
//              block table, making an empty one when there is none; the empty name sets the null id.
//   TextStyle  a text style record id; 0 stands for the null id (the drawing's "Standard" is used)
//   Linetype   a linetype record id; 0 stands for the null id (by block)
//   Color      AcCmColor; the default is a colour index (0 by block, 256 by layer)
//   LineWeight AcDb::LineWeight; setters refuse a value that is not a lineweight (-3..211)
//
// As system variables (acedGetVar/acedSetVar, Host/AcEd.h) the current values read and write as:
// Int, Bool (0 or 1), Color (index 0..256) and LineWeight as RTSHORT; Real as RTREAL; Text as RTSTR;
// Char as an RTSTR of one character; Arrow as the block's name (RTSTR, "" for the null id; a set goes
// through the name setter); TextStyle and Linetype as the record's name (RTSTR, "" for the null id; a
// set refuses a name the table does not hold, "" sets the null id).
#pragma once

#include <Host/AcCm.h>
#include <Host/AcDb.h>

#include <string>

#define KVS_HOST_DIM_VARIABLES(X)                    \
  X(DIMADEC, adec, Int, 0)                           \
  X(DIMALT, alt, Bool, false)                        \
  X(DIMALTD, altd, Int, 2)                           \
  X(DIMALTF, altf, Real, 0.0394)                     \
  X(DIMALTMZF, altmzf, Real, 100.0)                  \
  X(DIMALTMZS, altmzs, Text, u"")                    \
  X(DIMALTRND, altrnd, Real, 0.0)                    \
  X(DIMALTTD, alttd, Int, 2)                         \
  X(DIMALTTZ, alttz, Int, 0)                         \
  X(DIMALTU, altu, Int, 2)                           \
  X(DIMALTZ, altz, Int, 0)                           \
  X(DIMAPOST, apost, Text, u"")                      \
  X(DIMARCSYM, arcsym, Int, 0)                       \
  X(DIMASZ, asz, Real, 2.5)                          \
  X(DIMATFIT, atfit, Int, 3)                         \
  X(DIMAUNIT, aunit, Int, 0)                         \
  X(DIMAZIN, azin, Int, 0)                           \
  X(DIMBLK, blk, Arrow, 0)                           \
  X(DIMBLK1, blk1, Arrow, 0)                         \
  X(DIMBLK2, blk2, Arrow, 0)                         \
  X(DIMCEN, cen, Real, 2.5)                          \
  X(DIMCLRD, clrd, Color, 0)                         \
  X(DIMCLRE, clre, Color, 0)                         \
  X(DIMCLRT, clrt, Color, 0)                         \
  X(DIMDEC, dec, Int, 2)                             \
  X(DIMDLE, dle, Real, 0.0)                          \
  X(DIMDLI, dli, Real, 3.75)                         \
  X(DIMDSEP, dsep, Char, u'.')                       \
  X(DIMEXE, exe, Real, 1.25)                         \
  X(DIMEXO, exo, Real, 0.625)                        \
  X(DIMFRAC, frac, Int, 0)                           \
  X(DIMFXLEN, fxlen, Real, 1.0)                      \
  X(DIMFXLENON, fxlenOn, Bool, false)                \
  X(DIMGAP, gap, Real, 0.625)                        \
  X(DIMJOGANG, jogang, Real, 0.7853981633974483)     \
  X(DIMJUST, just, Int, 0)                           \
  X(DIMLDRBLK, ldrblk, Arrow, 0)                     \
  X(DIMLFAC, lfac, Real, 1.0)                        \
  X(DIMLIM, lim, Bool, false)                        \
  X(DIMLTEX1, ltex1, Linetype, 0)                    \
  X(DIMLTEX2, ltex2, Linetype, 0)                    \
  X(DIMLTYPE, ltype, Linetype, 0)                    \
  X(DIMLUNIT, lunit, Int, 2)                         \
  X(DIMLWD, lwd, LineWeight, AcDb::kLnWtByBlock)     \
  X(DIMLWE, lwe, LineWeight, AcDb::kLnWtByBlock)     \
  X(DIMMZF, mzf, Real, 100.0)                        \
  X(DIMMZS, mzs, Text, u"")                          \
  X(DIMPOST, post, Text, u"")                        \
  X(DIMRND, rnd, Real, 0.0)                          \
  X(DIMSAH, sah, Bool, false)                        \
  X(DIMSCALE, scale, Real, 1.0)                      \
  X(DIMSD1, sd1, Bool, false)                        \
  X(DIMSD2, sd2, Bool, false)                        \
  X(DIMSE1, se1, Bool, false)                        \
  X(DIMSE2, se2, Bool, false)                        \
  X(DIMSOXD, soxd, Bool, false)                      \
  X(DIMTAD, tad, Int, 0)                             \
  X(DIMTDEC, tdec, Int, 2)                           \
  X(DIMTFAC, tfac, Real, 1.0)                        \
  X(DIMTFILL, tfill, Int, 0)                         \
  X(DIMTFILLCLR, tfillclr, Color, 0)                 \
  X(DIMTIH, tih, Bool, true)                         \
  X(DIMTIX, tix, Bool, false)                        \
  X(DIMTM, tm, Real, 0.0)                            \
  X(DIMTMOVE, tmove, Int, 0)                         \
  X(DIMTOFL, tofl, Bool, false)                      \
  X(DIMTOH, toh, Bool, true)                         \
  X(DIMTOL, tol, Bool, false)                        \
  X(DIMTOLJ, tolj, Int, 1)                           \
  X(DIMTP, tp, Real, 0.0)                            \
  X(DIMTSZ, tsz, Real, 0.0)                          \
  X(DIMTVP, tvp, Real, 0.0)                          \
  X(DIMTXSTY, txsty, TextStyle, 0)                   \
  X(DIMTXT, txt, Real, 2.5)                          \
  X(DIMTXTDIRECTION, txtdirection, Bool, false)      \
  X(DIMTZIN, tzin, Int, 0)                           \
  X(DIMUPT, upt, Bool, false)                        \
  X(DIMZIN, zin, Int, 0)

namespace kvs::standin::host {

enum class DimKind { Int, Real, Bool, Char, Text, Arrow, TextStyle, Linetype, Color, LineWeight };

// The types of a kind: Stored (the member), Result (what a record's getter answers), Param (what a setter
// takes), and Initial(literal) (the stored value of a default literal).
template <DimKind K>
struct DimTraits;

template <>
struct DimTraits<DimKind::Int> {
  using Stored = int;
  using Result = int;
  using Param = int;
  static Stored Initial(int v) { return v; }
};
template <>
struct DimTraits<DimKind::Real> {
  using Stored = double;
  using Result = double;
  using Param = double;
  static Stored Initial(double v) { return v; }
};
template <>
struct DimTraits<DimKind::Bool> {
  using Stored = bool;
  using Result = bool;
  using Param = bool;
  static Stored Initial(bool v) { return v; }
};
template <>
struct DimTraits<DimKind::Char> {
  using Stored = ACHAR;
  using Result = ACHAR;
  using Param = ACHAR;
  static Stored Initial(ACHAR v) { return v; }
};
template <>
struct DimTraits<DimKind::Text> {
  using Stored = std::u16string;
  using Result = const ACHAR*;  // valid while the record lives and the value is unchanged
  using Param = const ACHAR*;
  static Stored Initial(const ACHAR* v) { return v; }
};
template <>
struct DimTraits<DimKind::Arrow> {
  using Stored = AcDbObjectId;
  using Result = AcDbObjectId;
  using Param = AcDbObjectId;
  static Stored Initial(int) { return {}; }
};
template <>
struct DimTraits<DimKind::TextStyle> : DimTraits<DimKind::Arrow> {};
template <>
struct DimTraits<DimKind::Linetype> : DimTraits<DimKind::Arrow> {};
template <>
struct DimTraits<DimKind::Color> {
  using Stored = AcCmColor;
  using Result = AcCmColor;
  using Param = const AcCmColor&;
  static Stored Initial(int index) {
    AcCmColor color;
    (void)color.setColorIndex(static_cast<Adesk::Int16>(index));  // the table's own valid index
    return color;
  }
};
template <>
struct DimTraits<DimKind::LineWeight> {
  using Stored = AcDb::LineWeight;
  using Result = AcDb::LineWeight;
  using Param = AcDb::LineWeight;
  static Stored Initial(AcDb::LineWeight v) { return v; }
};

// What a dimension's getter answers: the record's type, but a text is a copy on the host heap (free it
// with acutDelString), since it may come from the style record.
template <DimKind K>
struct DimCopyResult {
  using Type = typename DimTraits<K>::Result;
};
template <>
struct DimCopyResult<DimKind::Text> {
  using Type = ACHAR*;
};

// The index of each variable in the table's order.
enum class DimVar : int {
#define KVS_HOST_DIM_INDEX(NAME, stem, KIND, DEFAULT) NAME,
  KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_INDEX)
#undef KVS_HOST_DIM_INDEX
};
inline constexpr int kDimVariableCount = 0
#define KVS_HOST_DIM_COUNT(NAME, stem, KIND, DEFAULT) +1
    KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_COUNT)
#undef KVS_HOST_DIM_COUNT
    ;

// One value of every variable, each member named by its stem; made with the defaults.
struct DimValues {
#define KVS_HOST_DIM_MEMBER(NAME, stem, KIND, DEFAULT) \
  DimTraits<DimKind::KIND>::Stored stem = DimTraits<DimKind::KIND>::Initial(DEFAULT);
  KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_MEMBER)
#undef KVS_HOST_DIM_MEMBER
  bool operator==(const DimValues&) const = default;
};

// The variable's name ("DIMASZ"), its kind, and the index of a name (any case); -1 when unknown.
KVS_HOST_API const ACHAR* DimVariableName(DimVar variable);
KVS_HOST_API DimKind DimVariableKind(DimVar variable);
KVS_HOST_API int FindDimVariable(const ACHAR* name);

}  // namespace kvs::standin::host

// Declares the getter and setter of every variable in a class (the record, the dimension); the arrow
// variables also get the name setter. RESULT(KIND) names a getter's result type.
#define KVS_HOST_DIM_RECORD_RESULT(KIND) ::kvs::standin::host::DimTraits<::kvs::standin::host::DimKind::KIND>::Result
#define KVS_HOST_DIM_COPY_RESULT(KIND) ::kvs::standin::host::DimCopyResult<::kvs::standin::host::DimKind::KIND>::Type
#define KVS_HOST_DIM_ACCESSOR_Int(stem)
#define KVS_HOST_DIM_ACCESSOR_Real(stem)
#define KVS_HOST_DIM_ACCESSOR_Bool(stem)
#define KVS_HOST_DIM_ACCESSOR_Char(stem)
#define KVS_HOST_DIM_ACCESSOR_Text(stem)
#define KVS_HOST_DIM_ACCESSOR_TextStyle(stem)
#define KVS_HOST_DIM_ACCESSOR_Linetype(stem)
#define KVS_HOST_DIM_ACCESSOR_Color(stem)
#define KVS_HOST_DIM_ACCESSOR_LineWeight(stem)
#define KVS_HOST_DIM_ACCESSOR_Arrow(stem) Acad::ErrorStatus setDim##stem(const ACHAR* arrowName);
#define KVS_HOST_DIM_DECLARE_ACCESSORS(RESULT, NAME, stem, KIND, DEFAULT)                       \
  RESULT(KIND) dim##stem() const;                                                              \
  Acad::ErrorStatus setDim##stem(::kvs::standin::host::DimTraits<::kvs::standin::host::DimKind::KIND>::Param value); \
  KVS_HOST_DIM_ACCESSOR_##KIND(stem)
