// The "KVS_DIM1" extended data of a host dimension: the parts of a platform dimension's text that the
// host's one dimension text cannot hold apart, read into the dimension data record and written back.
//
// Implementation notes: the chain is the application name, the version and thirteen items in a fixed
// order (kItemCodes). The reader takes the chain only when each of the fifteen items is there with its
// group code; anything less is handled as a dimension without the data, and none of its items is
// applied. Items after the fifteenth are ignored.
#include <KvDimensionData.h>

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/DimensionMeasurement.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <KvsDebug.h>
#include <KvxCtl/KvxCtlText.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Windows/Strings.h>

#include <cstdint>
#include <string_view>

namespace {

constexpr const ACHAR* kAppName = u"KVS_DIM1";
// The extension dictionary entry of the association container, whose data win over "KVS_DIM1".
constexpr const ACHAR* kAssocContainerEntry = u"KV_XOBJECT1";
constexpr std::int32_t kWrittenVersion = 3;
// Item 15's flag for KVS_DIMDATA_HOST_KEEPS_TEXT.
constexpr std::int32_t kStoredKeepsText = 0x4000;

constexpr int kItemCount = 15;
constexpr int kVersionItem = 1;
constexpr int kFirstTextItem = 2;
constexpr int kSymbolItem = 10;
constexpr int kToleranceItem = 11;
constexpr int kFrameItem = 12;
constexpr int kFollowsItem = 13;
constexpr int kKindItem = 14;
constexpr Adesk::Int16 kItemCodes[kItemCount] = {
    kXdRegAppName,  kXdInteger32,   kXdAsciiString, kXdAsciiString, kXdAsciiString,
    kXdAsciiString, kXdAsciiString, kXdAsciiString, kXdAsciiString, kXdAsciiString,
    kXdInteger32,   kXdInteger32,   kXdInteger32,   kXdInteger32,   kXdInteger32};

// The record's texts in chain order (items 3 to 10).
constexpr int kTextCount = 8;
KvsStringW KvDimensionData::* const kTextFields[kTextCount] = {
    &KvDimensionData::prefixText,     &KvDimensionData::valueText,      &KvDimensionData::suffixText,
    &KvDimensionData::markerText,     &KvDimensionData::upperDeviation, &KvDimensionData::lowerDeviation,
    &KvDimensionData::fitText,        &KvDimensionData::noteText};

// Fonts whose texts were written with the old special-symbol codes.
constexpr std::u16string_view kOldSymbolFonts[] = {u"TKVL.SHX", u"GOST.SHX"};

bool IsKind(const AcDbDimension* dimension, AcRxClass* kind) { return kind && dimension->isKindOf(kind); }

// Whether the dimension's extension dictionary opens and holds the association container's entry.
bool HasAssocContainer(const AcDbDimension* pDim) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, pDim->extensionDictionary(), AcDb::kForRead) != Acad::eOk) return false;
  const auto* dictionary = AcDbDictionary::cast(object);
  const bool has = dictionary && dictionary->has(kAssocContainerEntry);
  object->close();
  return has;
}

// The chain's first fifteen items, each present with its group code; false at the first that is not.
bool TakeItems(const resbuf* chain, const resbuf* (&items)[kItemCount]) {
  const resbuf* node = chain;
  for (int i = 0; i < kItemCount; ++i) {
    if (!node || node->restype != kItemCodes[i]) return false;
    items[i] = node;
    node = node->rbnext;
  }
  return true;
}

// An item's low 16 bits, sign-extended.
std::int32_t Low16(const resbuf* item) { return static_cast<std::int16_t>(item->resval.rlong & 0xFFFF); }

const ACHAR* TextOf(const resbuf* item) { return item->resval.rstring ? item->resval.rstring : u""; }

// The text style the dimension's text uses: its DIMTXSTY, the drawing's "Standard" for the null id.
AcDbObjectId TextStyleOf(const AcDbDimension* pDim) {
  const AcDbObjectId id = pDim->dimtxsty();
  if (!id.isNull() || !pDim->database()) return id;
  AcDbTextStyleTable* table = nullptr;
  AcDbObjectId standard;
  if (pDim->database()->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk) return standard;
  table->getAt(u"Standard", standard);
  table->close();
  return standard;
}

// Whether the dimension's text font writes old special symbols; false when the style or its font name
// cannot be read.
bool UsesOldSymbolFont(const AcDbDimension* pDim) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, TextStyleOf(pDim), AcDb::kForRead) != Acad::eOk) return false;
  const auto* style = AcDbTextStyleTableRecord::cast(object);
  const ACHAR* font = nullptr;
  bool old = false;
  if (style && style->fileName(font) == Acad::eOk && font) {
    for (const std::u16string_view name : kOldSymbolFonts)
      old = old || kvs::standin::CompareNoCase(font, name) == 0;
  }
  object->close();
  return old;
}

// The kind the host class fixes; -1 where the stored kind stands (rotated, two-line angular, arc
// length and unknown classes).
std::int32_t KindOfHostClass(const AcDbDimension* pDim) {
  if (IsKind(pDim, KvHugeRadius::desc())) return KVS_DIMKIND_HUGE_RADIUS;
  if (IsKind(pDim, AcDbRadialDimension::desc())) return KVS_DIMKIND_RADIAL;
  if (IsKind(pDim, KvArcDimension::desc())) return KVS_DIMKIND_ARC_LENGTH;
  if (IsKind(pDim, AcDb3PointAngularDimension::desc())) return KVS_DIMKIND_ANGULAR_3POINT;
  if (IsKind(pDim, AcDbDiametricDimension::desc())) return KVS_DIMKIND_DIAMETRIC;
  if (IsKind(pDim, AcDbOrdinateDimension::desc())) return KVS_DIMKIND_ORDINATE;
  if (IsKind(pDim, AcDbAlignedDimension::desc())) return KVS_DIMKIND_ALIGNED;  // KvOffsetDimension too
  return -1;
}

void SetBit(std::uint32_t& flags, std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// Every from character of the text replaced by to.
void ReplaceChar(KvsStringW& text, WCHAR from, WCHAR to) {
  const WCHAR oldText[2] = {from, 0}, newText[2] = {to, 0};
  text.Replace(oldText, newText);
}

}  // namespace

HRESULT KvDimensionData::readDim1(AcDbDimension* pDim) {
  if (!pDim) return E_POINTER;
  if (HasAssocContainer(pDim)) return S_FALSE;

  resbuf* chain = pDim->xData(kAppName);
  const resbuf* items[kItemCount] = {};
  if (!chain || !TakeItems(chain, items)) {
    acutRelRb(chain);
    // Without usable data only the plain dimension text is taken, and only under the oldest rules.
    if (textFormat > 1) return S_FALSE;
    symbol = IsKind(pDim, AcDbDiametricDimension::desc()) ? 2 : IsKind(pDim, AcDbRadialDimension::desc()) ? 1 : 0;
    ACHAR* text = pDim->dimensionText();
    const std::u16string_view hostText = text ? text : u"";
    const bool ownText = !hostText.empty() && hostText.find(u"<>") == std::u16string_view::npos;
    if (ownText) {
      valueText = text;
      symbol = 0;
    }
    SetBit(dataFlags, KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT, !ownText);
    acutDelString(text);
    return S_FALSE;
  }

  const std::int32_t version = items[kVersionItem]->resval.rlong;
  const bool convert = UsesOldSymbolFont(pDim);
  for (int i = 0; i < kTextCount; ++i) {
    KvsStringW& field = this->*kTextFields[i];
    field = TextOf(items[kFirstTextItem + i]);
    if (convert) ConvertOldSpecSymbols(field);
  }
  symbol = Low16(items[kSymbolItem]);
  toleranceMode = Low16(items[kToleranceItem]);
  frameKind = Low16(items[kFrameItem]);
  SetBit(dataFlags, KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT, Low16(items[kFollowsItem]) != 0);
  if (version >= 2) {
    const std::int32_t stored = Low16(items[kKindItem]);
    const std::int32_t hostKind = KindOfHostClass(pDim);
    kind = hostKind >= 0 ? hostKind : (stored & 0xFF);
    SetBit(dataFlags, KVS_DIMDATA_HOST_KEEPS_TEXT, (stored & kStoredKeepsText) != 0);
  }
  acutRelRb(chain);

  // Decimal marks written under the process's decimal point become the dimension's separator; a value
  // text with height codes ("\H0.7x;") keeps its characters. A separator that would read as part of a
  // number (a digit, a sign, an exponent letter) is not used.
  const WCHAR point = LocaleDecimalPoint();
  const WCHAR separator = pDim->dimdsep();
  if (IsUsableDecimalSeparator(separator) && separator != point) {
    if (valueText.Find(u"\\H") < 0) ReplaceChar(valueText, point, separator);
    ReplaceChar(upperDeviation, point, separator);
    ReplaceChar(lowerDeviation, point, separator);
    ReplaceChar(fitText, point, separator);
  }
  textFormat = 1;
  return S_OK;
}

void KvDimensionData::writeDim1(AcDbDimension* pDim) {
  if (!pDim) return;
  resbuf* present = pDim->xData(kAppName);
  if (!present) return;  // only a dimension that already carries the data gets them again
  acutRelRb(present);

  const std::int32_t storedKind = hasDataFlag(KVS_DIMDATA_HOST_KEEPS_TEXT) ? (kind | kStoredKeepsText) : kind;
  resbuf* chain = acutBuildList(
      kXdRegAppName, kAppName, kXdInteger32, kWrittenVersion, kXdAsciiString, prefixText.GetString(),
      kXdAsciiString, valueText.GetString(), kXdAsciiString, suffixText.GetString(), kXdAsciiString,
      markerText.GetString(), kXdAsciiString, upperDeviation.GetString(), kXdAsciiString,
      lowerDeviation.GetString(), kXdAsciiString, fitText.GetString(), kXdAsciiString, noteText.GetString(),
      kXdInteger32, symbol, kXdInteger32, toleranceMode, kXdInteger32, frameKind, kXdInteger32,
      hasDataFlag(KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT) ? 1 : 0, kXdInteger32, storedKind, 0);
  RETERRIF3VOID(!chain, E_OUTOFMEMORY);
  const Acad::ErrorStatus status = pDim->setXData(chain);
  acutRelRb(chain);
  RETERRIF3VOID(status != Acad::eOk, E_FAIL);
}
