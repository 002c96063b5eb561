// Building the standard property maps from the table's rows, and loading the localised texts and the
// value-name lists from KvxCtl's string table.
//
// Implementation notes: KvxCtl is loaded already when the build runs; it is only looked up here. Without
// it every text is empty, and the entries and positions are built all the same.
#include "GateObjects/EntityFactoryRows.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"
#include "Resources/GateStrings.h"

#include <KvTyp/KvTyp.h>
#include <KvsIds.h>
#include <Windows/Kernel.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// The General strings, in the order of the English names, and their kinds.
constexpr UINT kGeneralCategoryId = 94;
constexpr UINT kGeneralNameIds[kStdGeneralCount] = {95, 33120, 96, 97, 98, 99, 100, 183};
constexpr std::int32_t kGeneralKinds[kStdGeneralCount] = {5, 7, 45, 2, 6, 1, 3, 2};

// The host classes registered with the foreign entity's factory, and their display names.
struct UnknownEntityClass {
  const CLSID& classId;
  UINT nameId;
};
constexpr UnknownEntityClass kUnknownEntityClasses[] = {
    {CLSID_KvsMline, 478},   {CLSID_KvsAttribute, 479}, {CLSID_KvsViewport, 480},
    {CLSID_KvsLeader, 700},  {CLSID_KvsShape, 486},     {CLSID_KvsSolid, 487},
    {CLSID_KvsWipeout, 488}, {CLSID_KvsMLeader, 658},   {CLSID_KvsTable, 659},
};

// The justification names: string 344 in 15 parts, under these keys (vertical mode * 256 + horizontal).
constexpr UINT kTextJustifyId = 344;
constexpr std::uint16_t kTextJustifyKeys[] = {0, 1, 2, 3, 4, 5, 768, 769, 770, 512, 513, 514, 256, 257, 258};
// String 345 in 9 parts: the MText attachments 1 to 9.
constexpr UINT kMTextAttachmentId = 345;
constexpr std::size_t kMTextAttachmentCount = 9;

constexpr UINT kInsertUnitsId = 257;

// The arrowhead block names and their display names.
struct ArrowName {
  const WCHAR* blockName;
  UINT nameId;
};
constexpr ArrowName kArrowNames[] = {
    {u"_CLOSEDBLANK", 616}, {u"", 617},
    {u"_CLOSED", 618},      {u"_DOT", 619},
    {u"_ARCHTICK", 620},    {u"_OBLIQUE", 621},
    {u"_OPEN", 622},        {u"_OPEN30", 623},
    {u"_OPEN90", 624},      {u"_ORIGIN", 625},
    {u"_ORIGIN2", 626},     {u"_DOTSMALL", 627},
    {u"_DOTBLANK", 628},    {u"_SMALL", 629},
    {u"_BOXBLANK", 630},    {u"_BOXFILLED", 631},
    {u"_DATUMBLANK", 632},  {u"_DATUMFILLED", 633},
    {u"_INTEGRAL", 634},    {u"_NONE", 635},
};

// Loads the module's texts.
class TextLoader {
 public:
  TextLoader() : m_module(GetModuleHandleW(u"KvxCtl.dll")) {}

  // The text of id; empty when the module or the string is missing.
  KvsStringW Text(UINT id) const {
    if (!m_module) return KvsStringW();
    return KvsStringW(kvs::gate::LoadGateString(m_module, id).c_str());
  }
  // The list sized first, then each element loaded in order.
  void Fill(StdPropertyNameList& list, std::initializer_list<UINT> ids) const {
    list.SetSize(static_cast<std::int64_t>(ids.size()));
    int index = 0;
    for (UINT id : ids) list[index++] = Text(id);
  }
  // The parts of text id split at the separators, in place of the list's contents.
  void Split(StdPropertyNameList& list, UINT id, const WCHAR* separators) const {
    list.RemoveAll();
    for (const KvsStringW& part : Text(id).Split(separators)) list.Add(part);
  }

 private:
  HMODULE m_module;
};

void LoadGeneralStrings(const TextLoader& texts, StdPropertyMaps& maps) {
  maps.generalCategoryName = texts.Text(kGeneralCategoryId);
  for (int i = 0; i < kStdGeneralCount; ++i) maps.generalDisplayNames[i] = texts.Text(kGeneralNameIds[i]);
}

void SeedGeneralInfos(StdPropertyMaps& maps) {
  for (int i = 0; i < kStdGeneralCount; ++i) {
    KvPropertyInfo info;
    info.kind = kGeneralKinds[i];
    info.displayName = maps.generalDisplayNames[i];
    info.category = maps.generalCategoryName;
    maps.infoMap.SetAt(maps.generalNames[i], info);
  }
}

KvsStringW RowName(const StdPropertyRecord& row) {
  KvsStringW name(row.name);
  if (row.suffix) name += row.suffix;
  return name;
}

// The entry of the key of row first: every row from there on with that key, each consumed.
StdPropertyClassEntry ConsumeKey(const TextLoader& texts, StdPropertyMaps& maps, std::int64_t first) {
  const GUID key = maps.table[first].key;
  StdPropertyClassEntry entry;
  for (std::int64_t i = first; i < maps.table.GetSize(); ++i) {
    StdPropertyRecord& row = maps.table[i];
    if (row.key != key) continue;
    const KvsStringW name = RowName(row);
    entry.names.Add(name);
    entry.getters.Add(row.getter);
    KvPropertyInfo info;
    if (row.categoryId) info.category = texts.Text(row.categoryId);
    info.displayName = texts.Text(row.nameId);
    if (row.suffix) info.displayName += row.suffix;
    info.kind = static_cast<std::int32_t>(row.kind);
    info.flags |= KVS_PROPERTY_READONLY;
    maps.infoMap.SetAt(name, info);
    row.key = GUID_NULL;
  }
  const bool general = key == kStdPropertyKeyGeneral;
  const std::uint32_t offset = general                    ? 0
                               : HasGeneralThickness(key) ? kStdGeneralCount
                                                          : kStdGeneralCount - 1;
  for (int i = 0; i < entry.names.GetSize(); ++i) {
    entry.indexByName.SetAt(entry.names[i], static_cast<std::uint32_t>(i));
    entry.positionByName.SetAt(entry.names[i], static_cast<std::uint32_t>(i) + offset);
  }
  return entry;
}

void GroupRows(const TextLoader& texts, StdPropertyMaps& maps) {
  for (std::int64_t i = 0; i < maps.table.GetSize(); ++i) {
    const GUID key = maps.table[i].key;
    if (key == GUID_NULL) continue;
    const StdPropertyClassEntry entry = ConsumeKey(texts, maps, i);
    maps.classMap.SetAt(key, entry);
    if (gpKvObjManager) gpKvObjManager->OnNewClassId(key);
  }
}

void RegisterUnknownEntityClasses(const TextLoader& texts) {
  if (!gpKvObjManager) return;
  for (const UnknownEntityClass& entry : kUnknownEntityClasses) {
    const KvsStringW name = texts.Text(entry.nameId);
    gpKvObjManager->RegisterFactory(entry.classId, &MakeUnknownEntity, name.GetString(), -1, 0, 0);
  }
}

void LoadJustifyNames(const TextLoader& texts, StdPropertyMaps& maps) {
  std::vector<KvsStringW> parts = texts.Text(kTextJustifyId).Split(u"\t");
  if (parts.size() == std::size(kTextJustifyKeys))
    for (std::size_t i = 0; i < parts.size(); ++i) maps.textJustifyNames.SetAt(kTextJustifyKeys[i], parts[i]);
  parts = texts.Text(kMTextAttachmentId).Split(u"\t");
  if (parts.size() == kMTextAttachmentCount)
    for (std::size_t i = 0; i < parts.size(); ++i)
      maps.mtextAttachmentNames.SetAt(static_cast<std::uint16_t>(i + 1), parts[i]);
}

void LoadFixedLists(const TextLoader& texts, StdPropertyMaps& maps) {
  texts.Fill(maps.lineSpacingStyleNames, {346, 347});
  texts.Fill(maps.flowDirectionNames, {348, 349, 350});
  texts.Fill(maps.splineMethodNames, {351, 352});
  texts.Fill(maps.hatchTypeNames, {353, 354, 355});
  texts.Fill(maps.poly3dTypeNames, {356, 357, 358});
  texts.Fill(maps.mlineJustificationNames, {359, 360, 361});
  texts.Fill(maps.standardScaleNames, {362, 363});
  texts.Fill(maps.shadePlotNames, {364, 365, 366, 367});
  texts.Split(maps.insertUnitNames, kInsertUnitsId, u"\t");
}

void LoadArrowNames(const TextLoader& texts, StdPropertyMaps& maps) {
  for (const ArrowName& arrow : kArrowNames)
    maps.arrowBlockNames.SetAt(KvsStringW(arrow.blockName), texts.Text(arrow.nameId));
}

void LoadDimensionLists(const TextLoader& texts, StdPropertyMaps& maps) {
  texts.Fill(maps.centerMarkTypeNames, {608, 609, 610});
  texts.Fill(maps.fractionTypeNames, {587, 588, 589});
  texts.Split(maps.decimalPrecisionNames, 330, u";");
  texts.Split(maps.fractionalPrecisionNames, 521, u";");
  texts.Split(maps.architecturalPrecisionNames, 522, u";");
  texts.Split(maps.engineeringPrecisionNames, 523, u";");
  texts.Split(maps.scientificPrecisionNames, 524, u";");
  texts.Fill(maps.toleranceAlignmentNames, {386, 400});
  texts.Fill(maps.tolerancePosVertNames, {639, 640, 641});
  texts.Fill(maps.toleranceDisplayNames, {431, 438, 440, 451, 499});
  texts.Fill(maps.altUnitFormatNames, {511, 512, 513, 514, 515, 516, 517, 518});
  texts.Fill(maps.angularUnitFormatNames, {529, 530, 531, 532});
  texts.Fill(maps.linearUnitFormatNames, {511, 512, 513, 516, 517, 518});
  texts.Split(maps.dmsPrecisionNames, 543, u";");
  texts.Split(maps.gradianPrecisionNames, 544, u";");
  texts.Split(maps.radianPrecisionNames, 545, u";");
  texts.Fill(maps.textMovementNames, {548, 549, 550});
  texts.Fill(maps.dimFitNames, {553, 554, 555, 556});
  texts.Fill(maps.textPosVertNames, {571, 572, 573, 574, 575});
  texts.Fill(maps.textPosHorNames, {577, 578, 579, 580, 581});
  texts.Fill(maps.leaderTypeNames, {701, 702, 703, 704});
}

}  // namespace

void BuildStdPropertyMaps() {
  StdPropertyMaps& maps = gPropertyState.stdMaps;
  const TextLoader texts;
  LoadGeneralStrings(texts, maps);
  SeedGeneralInfos(maps);
  GroupRows(texts, maps);
  RegisterUnknownEntityClasses(texts);
  LoadJustifyNames(texts, maps);
  LoadFixedLists(texts, maps);
  LoadArrowNames(texts, maps);
  LoadDimensionLists(texts, maps);
}
