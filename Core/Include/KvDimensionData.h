// The platform dimension's data record: everything a platform dimension knows about one dimension, in
// the platform's field order. The gate reads and writes the fields directly; the record's operations
// (measurement, exchange of the sides) are the platform dimension's own.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvsArray.h>
#include <KvsStrings.h>
#include <KvxCtl/CTechSize.h>
#include <Windows/Types.h>

#include <cstdint>
#include <type_traits>

class AcDbDimension;

// Bits of KvDimensionData::dataFlags.
inline constexpr std::uint32_t KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT = 0x8;
inline constexpr std::uint32_t KVS_DIMDATA_HOST_KEEPS_TEXT = 0x2000;  // set writes geometry only
inline constexpr std::uint32_t KVS_DIMDATA_HOST_TEXT_NOT_TAKEN = 0x4000;
inline constexpr std::uint32_t KVS_DIMDATA_DEFAULT_TEXT_POSITION = 0x8000;
inline constexpr std::uint32_t KVS_DIMDATA_UPDATED = 0x10000;  // cleared by every adapter update
inline constexpr std::uint32_t KVS_DIMDATA_ORDINATE_LAYOUT = 0x20000;
inline constexpr std::uint32_t KVS_DIMDATA_COMPARE_TEXT_RULES = 0x100000;
inline constexpr std::uint32_t KVS_DIMDATA_SPACE_AFTER_PREFIX = 0x200000;
inline constexpr std::uint32_t KVS_DIMDATA_NO_TRAILING_GUARD = 0x400000;  // and no lowered-deviation spacer
inline constexpr std::uint32_t KVS_DIMDATA_SPACE_BEFORE_FIT = 0x800000;   // and before the limits
inline constexpr std::uint32_t KVS_DIMDATA_PLAIN_HEIGHT_CODES = 0x2000000;

// Bits of KvDimensionData::dimFlags (the boolean dimension variables). "First side" is the record's.
inline constexpr std::uint32_t KVS_DIMFLAG_ALT = 0x1;
inline constexpr std::uint32_t KVS_DIMFLAG_LIM = 0x2;
inline constexpr std::uint32_t KVS_DIMFLAG_SAH = 0x4;
inline constexpr std::uint32_t KVS_DIMFLAG_SD1 = 0x8;  // dimension line suppressed, first side
inline constexpr std::uint32_t KVS_DIMFLAG_SD2 = 0x10;
inline constexpr std::uint32_t KVS_DIMFLAG_SE1 = 0x20;  // extension line suppressed, first side
inline constexpr std::uint32_t KVS_DIMFLAG_SE2 = 0x40;
inline constexpr std::uint32_t KVS_DIMFLAG_SOXD = 0x80;
inline constexpr std::uint32_t KVS_DIMFLAG_TIH = 0x100;
inline constexpr std::uint32_t KVS_DIMFLAG_TIX = 0x200;
inline constexpr std::uint32_t KVS_DIMFLAG_TOFL = 0x400;
inline constexpr std::uint32_t KVS_DIMFLAG_TOH = 0x800;
inline constexpr std::uint32_t KVS_DIMFLAG_TOL = 0x1000;
inline constexpr std::uint32_t KVS_DIMFLAG_FXLENON = 0x2000;
inline constexpr std::uint32_t KVS_DIMFLAG_UPT = 0x4000;
inline constexpr std::uint32_t KVS_DIMFLAG_TXTDIRECTION = 0x8000;
inline constexpr std::uint32_t KVS_DIMFLAG_GAP_NEGATIVE = 0x10000;  // text in a box

// Dimension kind codes (KvDimensionData::kind); other values come from the platform and are kept.
inline constexpr std::int32_t KVS_DIMKIND_ROTATED_SKEW = 1;  // rotated, direction not along its points
inline constexpr std::int32_t KVS_DIMKIND_ALIGNED = 4;
inline constexpr std::int32_t KVS_DIMKIND_DIAMETRIC = 6;
inline constexpr std::int32_t KVS_DIMKIND_RADIAL = 7;
inline constexpr std::int32_t KVS_DIMKIND_HUGE_RADIUS = 8;
inline constexpr std::int32_t KVS_DIMKIND_ANGULAR_3POINT = 10;
inline constexpr std::int32_t KVS_DIMKIND_ARC_LENGTH = 11;
inline constexpr std::int32_t KVS_DIMKIND_ORDINATE = 17;

// A gap cut into the lines of a dimension's block: the piece it cuts, where along it and how wide.
struct KvDimGap {
  std::int32_t piece = 0;
  double position = 0.0;
  double width = 0.0;
};
static_assert(KvsIsRawMovable<KvDimGap>::value);

// The record. Strings are wide texts, points and vectors three doubles. Implementation notes: the record
// never leaves the process, so only the order of its fields is kept, not the platform's byte offsets.
class KvDimensionData {
 public:
  KvDimensionData() = default;
  KvDimensionData(const KvDimensionData&) = default;
  KvDimensionData& operator=(const KvDimensionData&) = default;
  virtual ~KvDimensionData() = default;

  // The record's operation 1: brings measuredValue and the size up to date from the platform's
  // measurement.
  virtual void updateMeasurement() = 0;
  // The record's operation 3: exchanges the two sides (called after the extension line points were
  // exchanged).
  virtual void exchangeSides() = 0;

  // Reads the "KVS_DIM1" extended data of a host dimension into the record; writes them back to a
  // dimension open for write that already has them. Defined with the gate's dimension exchange.
  HRESULT readDim1(AcDbDimension* pDim);
  void writeDim1(AcDbDimension* pDim);

  bool hasDataFlag(std::uint32_t bit) const { return (dataFlags & bit) != 0; }
  bool hasDimFlag(std::uint32_t bit) const { return (dimFlags & bit) != 0; }

  void* platformData = nullptr;  // the platform's own pointer; the gate does not use it

  std::int32_t textFormat = 5;  // rules the text was built with, 1 to 5
  std::int32_t kind = 0;
  std::int32_t symbol = 0;         // index into the prefix symbols
  std::int32_t toleranceMode = 0;  // 0 to 5
  std::int32_t frameKind = 0;      // 0 none, 1 square brackets, 2 parentheses, 3 angle brackets
  KvsStringW prefixText;
  KvsStringW valueText;  // empty: the measurement ("<>")
  KvsStringW suffixText;
  KvsStringW noteText;  // set as a raised stack after the value
  KvsStringW fitText;   // tolerance field designation ("H7")
  KvsStringW upperDeviation;
  KvsStringW lowerDeviation;
  KvsStringW markerText;
  double measuredValue = 0.0;  // in display units
  double obliqueAngle = 0.0;
  double textRotation = 0.0;
  double horizontalRotation = 0.0;
  KvGePoint3d textPosition;
  KvGePoint3d dimLinePoint;  // arc point, leader end point or override centre by kind
  KvGePoint3d xLine1Point;
  KvGePoint3d xLine2Point;
  KvGePoint3d centerPoint;
  KvGePoint3d secondLineStart;  // two-line angular dimensions only
  KvGeVector3d normal{0.0, 0.0, 1.0};
  KvGeVector3d direction{1.0, 0.0, 0.0};  // measuring direction
  CTechSize techSize;
  KvsStringW dimStyleName;
  std::uint32_t dataFlags = 0;
  std::uint32_t dimFlags = 0;
  std::int32_t dimadec = 0;
  std::int32_t dimaltd = 0;
  double dimaltf = 0.0;
  double dimaltrnd = 0.0;
  std::int32_t dimalttd = 0;
  std::int32_t dimalttz = 0;  // only bits 0x4 and 0x8 are exchanged
  std::int32_t dimaltu = 0;
  std::int32_t dimaltz = 0;  // only bits 0x4 and 0x8 are exchanged
  KvsStringW dimapost;
  double dimasz = 0.0;
  std::int32_t dimatfit = 0;
  std::int32_t dimaunit = 0;
  std::int32_t dimazin = 0;  // only bits 0x1 and 0x2 are exchanged
  std::int32_t dimblkArrow = 0;
  std::int32_t dimblk1Arrow = 0;  // arrow kind of the first arrowhead
  std::int32_t dimblk2Arrow = 0;
  double dimcen = 0.0;
  std::int32_t dimclrd = 0;  // platform colour words
  std::int32_t dimclre = 0;
  std::int32_t dimclrt = 0;
  std::int32_t dimdec = 0;
  double dimdle = 0.0;
  double dimdli = 0.0;
  std::int16_t dimdsep = '.';  // a character
  double dimexe = 0.0;
  double dimexo = 0.0;
  std::int32_t dimfrac = 0;
  double dimgap = 0.0;  // always the absolute value; the sign is KVS_DIMFLAG_GAP_NEGATIVE
  std::int32_t dimjust = 0;
  std::int32_t dimldrblkArrow = 0;
  double dimlfac = 0.0;
  std::int32_t dimlunit = 0;
  std::int32_t dimlwd = 0;  // platform lineweights
  std::int32_t dimlwe = 0;
  KvsStringW dimpost;
  double dimrnd = 0.0;
  std::int32_t dimtad = 0;
  std::int32_t dimtdec = 0;
  double dimtfac = 1.0;
  double dimtm = 0.0;
  std::int32_t dimtmove = 0;
  std::int32_t dimtolj = 0;
  double dimtp = 0.0;
  double dimtsz = 0.0;
  double dimtvp = 0.0;
  KvsStringW textStyleName;  // DIMTXSTY
  double dimtxt = 0.0;
  std::int32_t dimtzin = 0;  // only bits 0x4 and 0x8 are exchanged
  std::int32_t dimzin = 0;   // only bits 0x4 and 0x8 are exchanged
  double dimfxlen = 0.0;
  double dimjogang = 0.0;
  std::int32_t dimtfill = 0;
  std::int32_t dimtfillclr = 0;  // platform colour word
  std::int32_t dimarcsym = 0;
  std::int32_t dimltype = 0;  // platform linetype codes
  std::int32_t dimltex1 = 0;
  std::int32_t dimltex2 = 0;
  double dimmzf = 0.0;
  KvsStringW dimmzs;
  double dimaltmzf = 0.0;
  KvsStringW dimaltmzs;
  KvGeometryParam measuredObject;  // the geometry a radius or diameter is measured on
  KvsArray<KvDimGap> gaps;
  KvsStringW lastHostText;  // the host dimension text at the last exchange
  double extArcStartAngle = 0.0;
  double extArcEndAngle = 0.0;
  KvGeMatrix3d planeMatrix;  // the dimension's ECS moved to its elevation
  BYTE constraintDriven = 0;
  BYTE arrow1Flipped = 0;
  BYTE arrow2Flipped = 0;
};
