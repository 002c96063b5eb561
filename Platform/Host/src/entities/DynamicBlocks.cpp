// Dynamic blocks: the definitions' property tables and the references' own values, kept in the
// stand-in's tables by object id.
#include <Host/AcDbBlockReference.h>

#include "db/ObjectAccess.h"
#include "xdata/RawXdata.h"

#include <Host/AcDbXdata.h>
#include <Host/Testing/DynamicBlockTesting.h>

#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <map>

using kvs::standin::host::ObjectAccess;

namespace {

// Keeps dynamic block data in two maps by object id: each definition's list of properties, and
// each reference's definition with its own values. A value belongs to the property at the same
// index, and a property object finds both again on each call from its reference id and index.
// kvsSetDefinition has to run before kvsMakeDynamic, which copies the default values at that
// moment; setValue then checks and replaces one value. Apart from the maps, a test helper writes a
// definition's true name as xdata.
struct DynamicReference {
  AcDbObjectId definition;
  std::vector<AcDbEvalVariant> values;
};

struct DynamicTables {
  std::map<AcDbObjectId, std::vector<AcDbDynBlockPropertyDefinition>> definitions;
  std::map<AcDbObjectId, DynamicReference> references;
};

// One set of tables for the whole process, built at the first call.
DynamicTables& Tables() {
  static DynamicTables tables;
  return tables;
}

// The reference's entry while the reference is dynamic; null otherwise.
DynamicReference* ReferenceOf(const AcDbObjectId& id) {
  // Asked before the table, so an entry still stored there does not count once the reference is no
  // longer dynamic.
  if (!AcDbDynBlockReference::isDynamicBlock(id)) return nullptr;
  const auto found = Tables().references.find(id);
  return found == Tables().references.end() ? nullptr : &found->second;
}

// The definition's record of the property and the reference's value; both null when gone.
struct PropertySlot {
  const AcDbDynBlockPropertyDefinition* definition = nullptr;
  AcDbEvalVariant* value = nullptr;
};
PropertySlot Slot(const AcDbObjectId& referenceId, int index) {
  DynamicReference* reference = ReferenceOf(referenceId);
  if (!reference || index < 0) return {};
  const auto found = Tables().definitions.find(reference->definition);
  if (found == Tables().definitions.end()) return {};
  const auto at = static_cast<std::size_t>(index);
  // Both lengths are checked because kvsSetDefinition can replace the list while references keep
  // their old values: with 3 properties now and 2 values from before, index 2 gives an empty slot.
  if (at >= found->second.size() || at >= reference->values.size()) return {};
  // These point into the tables' vectors, so they must be used before the tables change and not be
  // kept.
  return {&found->second[at], &reference->values[at]};
}

}  // namespace

// ---- AcDbDynBlockReferenceProperty ----

std::u16string AcDbDynBlockReferenceProperty::propertyName() const {
  const PropertySlot slot = Slot(m_reference, m_index);
  return slot.definition ? slot.definition->name : std::u16string();
}

std::u16string AcDbDynBlockReferenceProperty::description() const {
  const PropertySlot slot = Slot(m_reference, m_index);
  return slot.definition ? slot.definition->description : std::u16string();
}

bool AcDbDynBlockReferenceProperty::readOnly() const {
  const PropertySlot slot = Slot(m_reference, m_index);
  return slot.definition && slot.definition->readOnly;
}

AcDbEvalVariant AcDbDynBlockReferenceProperty::value() const {
  const PropertySlot slot = Slot(m_reference, m_index);
  return slot.value ? *slot.value : AcDbEvalVariant();
}

Acad::ErrorStatus AcDbDynBlockReferenceProperty::getAllowedValues(AcArray<AcDbEvalVariant>& values) const {
  const PropertySlot slot = Slot(m_reference, m_index);
  if (!slot.definition) return Acad::eNullObjectId;
  // Appended to whatever the array already holds. No values here means that setValue does not
  // restrict them.
  for (const AcDbEvalVariant& allowed : slot.definition->allowedValues) values.append(allowed);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDynBlockReferenceProperty::setValue(const AcDbEvalVariant& value) {
  const PropertySlot slot = Slot(m_reference, m_index);
  Acad::ErrorStatus status = Acad::eOk;
  if (!slot.definition) {
    status = Acad::eNullObjectId;
  } else if (slot.definition->readOnly) {
    // Read-only is tested before the value itself, so even a value of the wrong type gets
    // eNotApplicable here.
    status = Acad::eNotApplicable;
  } else if (value.getType() != slot.definition->value.getType()) {
    // The type must match that of the definition's default value; nothing is converted.
    status = Acad::eInvalidInput;
  } else {
    const auto& allowed = slot.definition->allowedValues;
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), value) == allowed.end())
      status = Acad::eInvalidInput;
  }
  if (status == Acad::eOk) *slot.value = value;
  // Refused calls are recorded too, with their status number, and with ? as the name when the
  // property is gone.
  kvs::testing::record("host.dynblock", "setValue",
                       ObjectAccess::Name(m_reference) + " " +
                           kvs::testing::text(slot.definition ? slot.definition->name : u"?") + " " +
                           std::to_string(static_cast<int>(status)));
  return status;
}

// ---- AcDbDynBlockReference ----

AcDbObjectId AcDbDynBlockReference::dynamicBlockTableRecord() const {
  const DynamicReference* reference = ReferenceOf(m_id);
  return reference ? reference->definition : AcDbObjectId();
}

void AcDbDynBlockReference::getBlockProperties(AcArray<AcDbDynBlockReferenceProperty>& properties) const {
  const DynamicReference* reference = ReferenceOf(m_id);
  if (!reference) return;
  const auto found = Tables().definitions.find(reference->definition);
  if (found == Tables().definitions.end()) return;
  // The same limit as in Slot, so each property handed out can be found at this moment.
  const std::size_t count = std::min(found->second.size(), reference->values.size());
  for (std::size_t i = 0; i < count; ++i) properties.append(AcDbDynBlockReferenceProperty(m_id, static_cast<int>(i)));
}

void AcDbDynBlockReference::kvsSetDefinition(AcDbObjectId definitionId,
                                             std::vector<AcDbDynBlockPropertyDefinition> properties) {
  // Replaces an earlier list whole; references already made dynamic keep the values they copied.
  Tables().definitions[definitionId] = std::move(properties);
}

Acad::ErrorStatus AcDbDynBlockReference::kvsMakeDynamic(AcDbObjectId blockRefId, AcDbObjectId definitionId) {
  AcDbBlockReference* reference = nullptr;
  // When the reference cannot be opened, the tables stay as they were.
  if (const Acad::ErrorStatus es = acdbOpenObject(reference, blockRefId, AcDb::kForWrite); es != Acad::eOk) return es;
  reference->kvsSetDynamic(true);
  reference->close();
  DynamicReference& entry = Tables().references[blockRefId];
  entry.definition = definitionId;
  // A repeated call starts again from the defaults and drops values set before.
  entry.values.clear();
  // An unknown definition gets an empty entry by this lookup, and the reference has no properties.
  for (const AcDbDynBlockPropertyDefinition& property : Tables().definitions[definitionId])
    entry.values.push_back(property.value);
  return Acad::eOk;
}

void AcDbDynBlockReference::kvsClearDynamicBlocks() {
  // The references' own dynamic flags are not reset here; without an entry, ReferenceOf gives null
  // for them and they show no properties.
  Tables().definitions.clear();
  Tables().references.clear();
}

Acad::ErrorStatus kvs::testing::host::setDynamicBlockTrueName(AcDbObjectId definitionId, const ACHAR* trueName) {
  constexpr const ACHAR* kTrueNameApp = u"AcDbDynamicBlockTrueName";
  AcDbObject* record = nullptr;
  if (const Acad::ErrorStatus es = acdbOpenObject(record, definitionId, AcDb::kForWrite); es != Acad::eOk) return es;
  // An application name has to be registered in the database before xdata can be stored under it.
  kvsAddRegApp(record->database(), kTrueNameApp);
  resbuf* chain = acutBuildList(kXdRegAppName, kTrueNameApp, RTSTR, trueName ? trueName : u"", 0);
  Acad::ErrorStatus status = chain ? Acad::eOk : Acad::eOutOfMemory;
  if (chain) {
    const kvs::standin::host::RawXdataScope raw;
    status = record->setXData(chain);
  }
  acutRelRb(chain);
  // Reached whether or not the list could be built, so the record does not stay open for write.
  record->close();
  return status;
}
