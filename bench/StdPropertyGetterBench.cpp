// The standard property getters: every row of a rotated dimension's group and the General rows, read
// through the table's getters from 1e4 rotated dimensions of one drawing (open for read beforehand),
// against reading the same values by hand through the host's accessors and the same shared queries into a
// property value, as many times right after. The ratio is what reading through the table of rules adds.
#include "BenchRatio.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityQueries.h"
#include "KVSHostGate/ModuleObjects.h"
#include "PropManager2/ArrowNameQueries.h"
#include "PropManager2/DimensionTextQueries.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdListLookup.h"
#include "PropManager2/StdValueRulesDimension.h"
#include "PropManager2/StyleNameQueries.h"

#include <benchmark/benchmark.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <KvTyp/KvTypValues.h>
#include <KvsIds.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kGetterDimensions = 10000;

// The drawing, made once and kept for the process: 1e4 rotated dimensions with a few variables of
// their own, all open for read while the process runs (reads only, so the opens never conflict).
struct GetterDrawing {
  AcDbDatabase* database = nullptr;
  std::vector<AcDbObjectId> ids;
  std::vector<AcDbDimension*> open;
  std::vector<StdPropertyGetter> getters;  // the General rows, then the rotated dimension's
};

void FillNames(StdPropertyNameList& list, int count) {
  list.RemoveAll();
  for (int i = 0; i < count; ++i) list.Add(KvsStringW(u"entry"));
}

const GetterDrawing& TheGetterDrawing() {
  static const GetterDrawing* made = [] {
    AttachModuleObjects(kModuleDataObjects);
    auto* drawing = new GetterDrawing;
    drawing->database = new AcDbDatabase(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(drawing->database);
    StdPropertyMaps& maps = gPropertyState.stdMaps;
    for (StdPropertyNameList* list :
         {&maps.linearUnitFormatNames, &maps.altUnitFormatNames, &maps.textPosVertNames, &maps.textPosHorNames,
          &maps.fractionTypeNames, &maps.decimalPrecisionNames, &maps.tolerancePosVertNames,
          &maps.textMovementNames, &maps.dimFitNames, &maps.toleranceDisplayNames, &maps.toleranceAlignmentNames})
      FillNames(*list, 6);
    AcDbObject* object = nullptr;
    acdbOpenObject(object, drawing->database->modelSpaceId(), AcDb::kForWrite);
    auto* space = AcDbBlockTableRecord::cast(object);
    for (int i = 0; i < kGetterDimensions; ++i) {
      const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
      auto* dim = new AcDbRotatedDimension;
      dim->setXLine1Point(AcGePoint3d(x, y, 0));
      dim->setXLine2Point(AcGePoint3d(x + 10, y, 0));
      dim->setDimLinePoint(AcGePoint3d(x, y + 5, 0));
      dim->setDimasz(1.0 + (i % 7));
      dim->setDimzin(i % 16);
      dim->setDimpost(u"<> mm");
      dim->setDimensionStyle(drawing->database->dimstyle());
      AcDbObjectId id;
      space->appendAcDbEntity(id, dim);
      dim->close();
      drawing->ids.push_back(id);
    }
    space->close();
    for (const AcDbObjectId& id : drawing->ids) {
      AcDbDimension* dim = nullptr;
      if (acdbOpenObject(dim, id, AcDb::kForRead) == Acad::eOk) drawing->open.push_back(dim);
    }
    for (const GUID& key : {IID_IUnknown, CLSID_KvsRotatedDimension})
      for (int i = 0; i < maps.table.GetSize(); ++i)
        if (maps.table[i].key == key) drawing->getters.push_back(maps.table[i].getter);
    return drawing;
  }();
  acdbHostApplicationServices()->setWorkingDatabase(made->database);
  return *made;
}

// The value assignments by hand.
void Put(KVSVariant& value, double x) { value = x; }
void Put(KVSVariant& value, bool x) { value = x; }
void Put(KVSVariant& value, DWORD x) { value = x; }
void Put(KVSVariant& value, std::int32_t x) { value = x; }
void Put(KVSVariant& value, AcDb::LineWeight x) { value = static_cast<std::int32_t>(x); }
void Put(KVSVariant& value, ACHAR x) {
  const ACHAR text[2] = {x, 0};
  value = text;
}
void Put(KVSVariant& value, const KvsStringW& x) { value = x; }
void Put(KVSVariant& value, ACHAR* x) { value = TakeHostString(x); }

bool HasBit4(int bits) { return (bits & 4) != 0; }
bool HasBit8(int bits) { return (bits & 8) != 0; }

// Every General value and every rotated dimension value of d by hand, in the rows' order.
void ReadByHand(const AcDbDimension* d, KVSVariant& value) {
  const StdPropertyMaps& maps = gPropertyState.stdMaps;
  Put(value, CEntCvt::ColorFromAc(d->color()));  // Color
  Put(value, GetEntityLayerName(d));  // Layer
  Put(value, GetEntityLinetypeName(d));  // Linetype
  Put(value, d->linetypeScale());  // Linetype Scale
  Put(value, CEntCvt::LineWeightFromAc(d->lineWeight()));  // Line Weight
  Put(value, GetTransparencyText(d));  // Transparency
  Put(value, GetEntityHyperlink(d));  // Hyperlink
  Put(value, GetEntityThickness(d));  // Thickness
  Put(value, GetDimStyleName(d->dimensionStyle()));  // Dim style
  Put(value, IsDimAssociative(d));  // Associative
  Put(value, IsAnnotative(d));  // Annotative
  Put(value, GetFirstArrowName(d));  // Arrow 1
  Put(value, GetSecondArrowName(d));  // Arrow 2
  Put(value, d->dimasz());  // Arrow size
  Put(value, !(d->dimsd1()));  // Dim line 1
  Put(value, !(d->dimsd2()));  // Dim line 2
  Put(value, CEntCvt::ColorFromAc(d->dimclrd()));  // Dim line color
  Put(value, GetLinetypeDisplayName(d->dimltype()));  // Dim line linetype
  Put(value, d->dimlwd());  // Dim line lineweight
  Put(value, d->dimdle());  // Dim line ext
  Put(value, GetLinetypeDisplayName(d->dimltex1()));  // Ext line 1 linetype
  Put(value, GetLinetypeDisplayName(d->dimltex2()));  // Ext line 2 linetype
  Put(value, !(d->dimse1()));  // Ext line 1
  Put(value, !(d->dimse2()));  // Ext line 2
  Put(value, d->dimfxlenOn());  // Ext line fixed
  Put(value, d->dimfxlen());  // Ext line fixed length
  Put(value, CEntCvt::ColorFromAc(d->dimclre()));  // Ext line color
  Put(value, d->dimlwe());  // Ext line lineweight
  Put(value, d->dimexe());  // Ext line ext
  Put(value, d->dimexo());  // Ext line offset
  Put(value, GetDimFillColor(d));  // Fill color
  Put(value, StdListText(maps.fractionTypeNames, d->dimfrac()));  // Fractional type
  Put(value, CEntCvt::ColorFromAc(d->dimclrt()));  // Text color
  Put(value, d->dimtxt());  // Text height
  Put(value, d->dimgap());  // Text offset
  Put(value, d->dimtoh());  // Text outside align
  Put(value, StdListText(maps.textPosHorNames, d->dimjust()));  // Text pos hor
  Put(value, StdListText(maps.textPosVertNames, d->dimtad()));  // Text pos vert
  Put(value, GetDimTextStyleName(d));  // Text style
  Put(value, d->dimtih());  // Text inside align
  Put(value, d->textPosition().x);  // Text position X
  Put(value, d->textPosition().y);  // Text position Y
  Put(value, d->textRotation());  // Text rotation
  {
    double measured = 0.0;
    if (d->measurement(measured) != Acad::eOk) measured = 0.0;
    Put(value, measured);  // Measurement
  }
  Put(value, TakeHostString(d->dimensionText()));  // Text override
  Put(value, d->dimtofl());  // Dim line forced
  Put(value, d->dimsoxd());  // Dim line inside
  Put(value, d->dimscale());  // Dim scale overall
  Put(value, StdListText(maps.dimFitNames, d->dimatfit()));  // Fit
  Put(value, d->dimtix());  // Text inside
  Put(value, StdListText(maps.textMovementNames, d->dimtmove()));  // Text movement
  Put(value, d->dimdsep());  // Decimal separator
  Put(value, stddim::PostPrefix(d->dimpost()));  // Dim prefix
  Put(value, stddim::PostSuffix(d->dimpost()));  // Dim suffix
  Put(value, d->dimrnd());  // Dim roundoff
  Put(value, d->dimlfac());  // Dim scale linear
  Put(value, StdListText(maps.linearUnitFormatNames, d->dimlunit() - 1));  // Dim units
  Put(value, HasBit4(d->dimzin()));  // Suppress leading zeros
  Put(value, HasBit8(d->dimzin()));  // Suppress trailing zeros
  Put(value, stddim::ZeroFeet(d->dimzin()));  // Suppress zero feet
  Put(value, stddim::ZeroInches(d->dimzin()));  // Suppress zero inches
  Put(value, GetDimPrecisionName(d));  // Precision
  Put(value, d->dimalt());  // Alt enabled
  Put(value, StdListText(maps.altUnitFormatNames, d->dimaltu() - 1));  // Alt format
  Put(value, StdListText(maps.decimalPrecisionNames, d->dimaltd()));  // Alt precision
  Put(value, d->dimaltrnd());  // Alt round
  Put(value, d->dimaltf());  // Alt scale factor
  Put(value, HasBit4(d->dimaltz()));  // Alt suppress leading zeros
  Put(value, HasBit8(d->dimaltz()));  // Alt suppress trailing zeros
  Put(value, stddim::ZeroFeet(d->dimaltz()));  // Alt suppress zero feet
  Put(value, stddim::ZeroInches(d->dimaltz()));  // Alt suppress zero inches
  Put(value, stddim::PostPrefix(d->dimapost()));  // Alt prefix
  Put(value, stddim::PostSuffix(d->dimapost()));  // Alt suffix
  Put(value, GetToleranceDisplayName(d));  // Tolerance display
  Put(value, d->dimtp());  // Tolerance limit upper
  Put(value, stddim::LowerLimit(d->dimtm()));  // Tolerance limit lower
  Put(value, StdListText(maps.tolerancePosVertNames, d->dimtolj()));  // Tolerance pos vert
  Put(value, GetToleranceAlignmentName(d));  // Tolerance alignment
  Put(value, StdListText(maps.decimalPrecisionNames, d->dimtdec()));  // Tolerance precision
  Put(value, HasBit4(d->dimtzin()));  // Tolerance suppress leading zeros
  Put(value, HasBit8(d->dimtzin()));  // Tolerance suppress trailing zeros
  Put(value, stddim::ZeroFeet(d->dimtzin()));  // Tolerance suppress zero feet
  Put(value, stddim::ZeroInches(d->dimtzin()));  // Tolerance suppress zero inches
  Put(value, d->dimtfac());  // Tolerance text height
  Put(value, StdListText(maps.decimalPrecisionNames, d->dimalttd()));  // Alt tolerance precision
  Put(value, HasBit4(d->dimalttz()));  // Alt tolerance suppress leading zeros
  Put(value, HasBit8(d->dimalttz()));  // Alt tolerance suppress trailing zeros
  Put(value, stddim::ZeroFeet(d->dimalttz()));  // Alt tolerance suppress zero feet
  Put(value, stddim::ZeroInches(d->dimalttz()));  // Alt tolerance suppress zero inches
}

void ReadAllByHand(const GetterDrawing& drawing) {
  KVSVariant value;
  for (const AcDbDimension* d : drawing.open) {
    ReadByHand(d, value);
    benchmark::DoNotOptimize(&value);
  }
}

// The rows' getters over every dimension; the anchor reads the same values by hand, as many times right
// after.
void StdPropertyGetters(benchmark::State& state) {
  const GetterDrawing& drawing = TheGetterDrawing();
  if (drawing.open.size() != kGetterDimensions || drawing.getters.size() != 8 + 81) {
    state.SkipWithError("the drawing or the table of rows is incomplete");
    return;
  }
  ReadAllByHand(drawing);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    KVSVariant value;
    for (const AcDbDimension* d : drawing.open) {
      for (StdPropertyGetter getter : drawing.getters) getter(d, value);
      benchmark::DoNotOptimize(&value);
    }
  }
  kvs::bench::ReportPairedRatio(state, clock, "ByHand", [&] { ReadAllByHand(drawing); });
  state.SetItemsProcessed(state.iterations() * kGetterDimensions);
}

}  // namespace

BENCHMARK(StdPropertyGetters)->Unit(benchmark::kMillisecond);
