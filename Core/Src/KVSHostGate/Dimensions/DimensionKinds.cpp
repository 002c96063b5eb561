// The dimension kind table.
#include "Dimensions/DimensionKinds.h"

#include "Documents/DocumentParameters.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <KvsIds.h>

#include <Host/AcDbDimensions.h>

namespace {

// The document parameter that makes ordinate platform dimensions host ordinate dimensions.
constexpr std::int32_t kOrdinateDimensionsParam = 3041;

// The kinds share one GUID group and differ only in this number.
constexpr GUID KindId(std::uint32_t number) { return KvsPlatformGuid(number, KVS_GUID_GROUP_0006); }

// The flag is ignored; it is there so that the function fits the row's make pointer, which only
// the ordinate row needs it for.
template <class T>
AcDbDimension* Make(bool) {
  return new T;
}

AcDbDimension* MakeArc(bool) {
  auto* made = new AcDbArcDimension;
  if (made) (void)made->setArcSymbolType(1);  // a constant
  return made;
}

AcDbDimension* MakeOrdinate(bool ordinate) {
  if (ordinate) return new AcDbOrdinateDimension;
  return new AcDbRotatedDimension;
}

// The order matters: FindDimensionKind stops at the first row whose kind the object answers, so a
// more general kind placed earlier would hide a more special one. Suffixes repeat ("$4" for the
// radial and the huge radius rows), so a suffix does not identify a row.
const DimensionKindRow kRows[] = {
    {KindId(0x00000001), u"$0", &Make<AcDbRotatedDimension>, false},
    {KindId(0x00000004), u"$3", &Make<AcDbDiametricDimension>, false},
    {KindId(0x00000002), u"$4", &Make<AcDbRadialDimension>, false},
    {KindId(0x00000005), u"$2", &Make<AcDb3PointAngularDimension>, false},
    {KindId(0x00000003), u"$4", &Make<KvHugeRadius>, false},
    {KindId(0x00000006), u"$2", &MakeArc, false},
    {KindId(0x0000000A), u"$0", &Make<KvOffsetDimension>, false},
    {KindId(0x00000007), u"$6", &MakeOrdinate, true},
};

}  // namespace

const DimensionKindRow* DimensionKindRows(int& count) {
  count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
  return kRows;
}

const DimensionKindRow* FindDimensionKind(IKvObject* dimension) {
  if (!dimension) return nullptr;
  // The loop goes by reference, so the answer points into the static table: it stays valid and is
  // not the caller's to free.
  for (const DimensionKindRow& row : kRows)
    if (dimension->isKindOf(row.kind)) return &row;
  return nullptr;
}

AcDbDimension* NewDimensionForRow(const DimensionKindRow& row, IKvDocument* document) {
  // The parameter is read only for a row that asks for it and only with a document. Without a
  // document the flag is false and the ordinate row makes a rotated dimension, while its suffix
  // stays "$6".
  const bool ordinate = row.readsOrdinateParameter && document &&
                        static_cast<bool>(ReadDocumentParameter(document, kOrdinateDimensionsParam));
  return row.make(ordinate);
}
