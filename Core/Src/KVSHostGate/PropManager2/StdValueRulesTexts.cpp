// The value rules of the text rows that fit no form.
#include "PropManager2/StdValueRulesTexts.h"

#include "EntCvt/CEntCvt.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdListLookup.h"

#include <Host/AcDbAttribute.h>
#include <Host/AcDbText.h>

namespace stdtext {

namespace {

// The value of an attribute definition or of an attribute through the accessor of its class.
template <class Result, class Definition, class Attribute>
Result AttributeValue(const AcDbText* text, Definition ofDefinition, Attribute ofAttribute) {
  if (const AcDbAttributeDefinition* definition = AcDbAttributeDefinition::cast(text)) return ofDefinition(definition);
  if (const AcDbAttribute* attribute = AcDbAttribute::cast(text)) return ofAttribute(attribute);
  return Result();
}

}  // namespace

KvsStringW TextJustifyName(const AcDbText* text) {
  const auto key = static_cast<std::uint16_t>(static_cast<int>(text->verticalMode()) * 256 +
                                              static_cast<int>(text->horizontalMode()));
  return StdCodeText(gPropertyState.stdMaps.textJustifyNames, key);
}

double MTextLineSpaceDistance(const AcDbMText* mtext) {
  return mtext->textHeight() * 1.6 * mtext->lineSpacingFactor();
}

KvsStringW AttributeTag(const AcDbText* text) {
  return AttributeValue<KvsStringW>(
      text, [](const AcDbAttributeDefinition* d) { return TakeHostString(d->tag()); },
      [](const AcDbAttribute* a) { return TakeHostString(a->tag()); });
}

KvsStringW AttributePrompt(const AcDbText* text) {
  return AttributeValue<KvsStringW>(
      text, [](const AcDbAttributeDefinition* d) { return TakeHostString(d->prompt()); },
      [](const AcDbAttribute*) { return KvsStringW(); });
}

bool AttributeInvisible(const AcDbText* text) {
  return AttributeValue<bool>(
      text, [](const AcDbAttributeDefinition* d) { return d->isInvisible(); },
      [](const AcDbAttribute* a) { return a->isInvisible(); });
}

bool AttributeConstant(const AcDbText* text) {
  return AttributeValue<bool>(
      text, [](const AcDbAttributeDefinition* d) { return d->isConstant(); },
      [](const AcDbAttribute* a) { return a->isConstant(); });
}

bool AttributeVerifiable(const AcDbText* text) {
  return AttributeValue<bool>(
      text, [](const AcDbAttributeDefinition* d) { return d->isVerifiable(); },
      [](const AcDbAttribute* a) { return a->isVerifiable(); });
}

bool AttributePreset(const AcDbText* text) {
  return AttributeValue<bool>(
      text, [](const AcDbAttributeDefinition* d) { return d->isPreset(); },
      [](const AcDbAttribute* a) { return a->isPreset(); });
}

bool AttributeLockPosition(const AcDbText* text) {
  return AttributeValue<bool>(
      text, [](const AcDbAttributeDefinition* d) { return d->lockPositionInBlock(); },
      [](const AcDbAttribute* a) { return a->lockPositionInBlock(); });
}

}  // namespace stdtext
