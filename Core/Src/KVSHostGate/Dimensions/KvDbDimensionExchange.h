// The pieces of the exchange between a host dimension and the platform dimension's data record
// (KvDbDimension::get and KvDbDimension::set), one theme per source file:
// - KvDbDimensionGet.cpp, KvDbDimensionSet.cpp: the two exchanges in their order;
// - KvDbDimensionGeometryGet.cpp, KvDbDimensionGeometrySet.cpp: the geometry of each host class;
// - KvDimTwoLineAngular.cpp, KvDimRadiusComputations.cpp: the per-class computations, free of host
//   objects;
// - KvDbDimensionVariables.cpp: the dimension variables, one table driving both directions;
// - KvDbDimensionText.cpp: the dimension text, the value and fit parses;
// - KvDbDimensionMarkerText.cpp: the marker's text in both directions.
#pragma once

#include <Host/AcBase.h>
#include <KvDimensionData.h>
#include <KvGeL/KvGe.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class AcDbDatabase;
class AcDbDimension;
struct IKvObject;

// What set answers when the host refuses a value of the record; the host dimension is left as it was.
inline constexpr HRESULT KVS_E_DIM_VALUE_REFUSED = MakeHResult(0x8007000Du);

namespace kvdim {

// The host values one set has changed, each kept with the call that puts the old value back. When the
// host refuses a later value, set puts back every value taken before it, newest first, so the host
// dimension is left as it was.
class HostWrites {
 public:
  // Keeps putBack for the undo of a value the host took.
  void Keep(std::function<void()> putBack) { m_putBack.push_back(std::move(putBack)); }
  void Undo() {
    for (auto it = m_putBack.rbegin(); it != m_putBack.rend(); ++it) (*it)();
    m_putBack.clear();
  }

 private:
  std::vector<std::function<void()>> m_putBack;
};

// What both directions learn once about the platform dimension.
struct ExchangeParty {
  IKvObject* sink = nullptr;        // the platform dimension
  KvDimensionData* data = nullptr;  // its record (IKvDimensionData)
  bool sidesExchanged = false;      // IKvDimensionSide: host side 1 is the record's second side
  bool offsetDimension = false;     // the platform dimension is an IKvOffsetDimension
  HostWrites* writes = nullptr;     // set's undo list; without one a refusal is answered, not undone

  // A host write's answer: true when taken (putBack kept for an undo), false when refused.
  bool Took(Acad::ErrorStatus status, std::function<void()> putBack) const {
    if (status != Acad::eOk) return false;
    Keep(std::move(putBack));
    return true;
  }
  // Keeps putBack for a change the host cannot refuse.
  void Keep(std::function<void()> putBack) const {
    if (writes) writes->Keep(std::move(putBack));
  }
};

// Writes value through set when get answers another value; false when the host refuses it. The old
// value is read just before this write (an earlier write may have moved it); the put-back writes it
// again, a value the host held and so takes.
template <class D, class Get, class Set, class Value>
bool WriteChanged(const ExchangeParty& party, D* dim, Get get, Set set, const Value& value) {
  const auto old = (dim->*get)();
  if (old == value) return true;
  return party.Took((dim->*set)(value), [dim, set, old] { (void)(dim->*set)(old); });
}

// ---- Geometry by host class ----

// get's step 5, after the record's normal and plane matrix were taken (the aligned direction is
// projected onto that plane). E_FAIL for a class outside the table.
HRESULT ReadDimensionGeometry(const AcDbDimension* pDim, const ExchangeParty& party);
// set's step 5, including the record changes the class rules make (ordinate layout, DIMJUST). E_FAIL
// for a class outside the table; KVS_E_DIM_VALUE_REFUSED for a value the host refuses (logged; the
// writes before it stay in the party's undo list).
HRESULT WriteDimensionGeometry(AcDbDimension* pDim, const ExchangeParty& party);

// ---- Computations (each tested on its own) ----

// The two-line angular reading of get's step 5.
struct TwoLineAngularIn {
  KvGePoint3d s1, e1, s2, e2;  // first line start and end, second line start and end
  KvGePoint3d arcPoint;
  KvGeVector3d normal;  // the dimension's normal
  bool constraintDriven = false;
};
struct TwoLineAngularOut {
  KvGePoint3d first, second, centre;
  std::optional<KvGePoint3d> secondLineStart;  // set only for a constraint-driven dimension
  KvGePoint3d dimLinePoint;
};
TwoLineAngularOut ComputeTwoLineAngular(const TwoLineAngularIn& in);

// The record's second line start when the dimension has none (every coordinate -1e100).
inline constexpr double kUnsetCoordinate = -1e100;
inline KvGePoint3d UnsetPoint() { return {kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate}; }
inline bool IsUnsetPoint(const KvGePoint3d& p) {
  return p.x == kUnsetCoordinate && p.y == kUnsetCoordinate && p.z == kUnsetCoordinate;
}

// The measured geometry of a radius or diameter, as far as the computations need it.
struct MeasuredCircle {
  KvGePoint3d centre;
  double radius = 0.0;
};

// The jogged radius of set's step 5. scale is the effective scale k; gap and textHeight the host's
// DIMGAP and DIMTXT.
struct JoggedRadiusIn {
  KvGePoint3d centre, chordPoint, jogPoint, overrideCentre;  // S, Q, R, P
  KvGeVector3d direction, normal;
  std::optional<MeasuredCircle> circle;
  double scale = 1.0, gap = 0.0, textHeight = 0.0;
};
struct JoggedRadiusOut {
  KvGePoint3d centre, chordPoint, jogPoint, overrideCentre;
};
JoggedRadiusOut ComputeJoggedRadius(const JoggedRadiusIn& in);

// The diameter of set's step 5; gap, textHeight and arrowSize are the record's.
struct DiameterIn {
  KvGePoint3d chordPoint, farChordPoint, textPosition;  // S, T, X
  std::optional<MeasuredCircle> circle;
  double scale = 1.0, gap = 0.0, textHeight = 0.0, arrowSize = 0.0;
};
struct DiameterOut {
  KvGePoint3d chordPoint, farChordPoint, textPosition;
  double leaderLength = 0.0;
};
DiameterOut ComputeDiameter(const DiameterIn& in);

// Whether set's three-point angular step exchanges the sides (alpha < beta), and the DIMJUST the
// ordinate layout gives from the record's two arrow kinds (already taken through the side exchange).
bool ThreePointAngularExchanges(const KvGePoint3d& centre, const KvGePoint3d& first, const KvGePoint3d& second,
                                const KvGePoint3d& arcPoint, const KvGeVector3d& normal);
std::int32_t ThreePointAngularJust(bool exchanged, std::int32_t firstArrow, std::int32_t secondArrow);

// ---- Dimension variables ----

// get's steps 9 to 11: style name, variables, dimFlags, arrow kinds, the dimension scale into the
// adapter, the measurement factor (not for an offset dimension), zero-suppression bits.
void ReadDimensionVariables(const AcDbDimension* pDim, const ExchangeParty& party);
// set's steps 8 and 9 (each variable written only when it differs; DIMALTF after DIMTAD).
// KVS_E_DIM_VALUE_REFUSED at the first value the host refuses (logged).
HRESULT WriteDimensionVariables(AcDbDimension* pDim, const ExchangeParty& party);
// set's step 12: DIMALTF and DIMLFAC (not for an offset dimension) and DIMTMOVE; refusals as above.
HRESULT WriteDimensionFactors(AcDbDimension* pDim, const ExchangeParty& party);

// ---- Text ----

// get's step 2 (only called without KVS_DIMDATA_HOST_TEXT_NOT_TAKEN).
void ReadDimensionText(const AcDbDimension* pDim, const ExchangeParty& party);
// set's steps 10 and 11. KVS_E_DIM_VALUE_REFUSED (logged) when the host refuses the text, which then is not kept as
// the last host text.
HRESULT WriteDimensionText(AcDbDimension* pDim, const ExchangeParty& party);
// get's step 12 parse: whether the text is a number by the rules of the value text, and its value read
// with dimdsep as the decimal point (read again with a comma when dimdsep is the locale's point and
// the first reading gives 0). A dimdsep that is no usable separator (IsUsableDecimalSeparator) counts
// as the full stop. An empty text is a number worth 0.
bool ParseDimensionValue(const KvsStringW& text, wchar_t dimdsep, double& value);
// get's step 13 parse: "H7" gives field "H" and grade 7, "js11" gives "js" and 11. False for an empty
// text.
bool ParseFitText(const KvsStringW& text, KvsStringW& field, std::int32_t& grade);

// ---- Marker text ----

// get's step 7.
void ReadDimensionMarker(const AcDbDimension* pDim, const ExchangeParty& party);
// set's step 14.
void WriteDimensionMarker(AcDbDimension* pDim, const ExchangeParty& party);

}  // namespace kvdim
