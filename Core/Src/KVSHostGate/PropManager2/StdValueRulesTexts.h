// The value rules of the text rows that fit no form of StdValueRules.h: the text's justification name,
// the multiline text's line distance and list indexes, and the attribute rows, which read an attribute
// definition's values from a definition and an attribute's own from an attribute.
#pragma once

#include <KvsStrings.h>

#include <cstdint>

class AcDbMText;
class AcDbText;

namespace stdtext {

// The name under vertical mode * 256 + horizontal mode; "" for a key without a name.
KvsStringW TextJustifyName(const AcDbText* text);
// Text height * 1.6 * line spacing factor.
double MTextLineSpaceDistance(const AcDbMText* mtext);
// Line spacing style 1 (at least) gives entry 0, any other entry 1.
constexpr std::int64_t SpacingStyleIndex(std::int64_t style) {
  return style == 1 ? 0 : 1;
}
// Flow direction 1 (left to right) gives entry 0, 3 (top to bottom) entry 1, any other entry 2.
constexpr std::int64_t FlowDirectionIndex(std::int64_t flow) {
  return flow == 1 ? 0 : flow == 3 ? 1 : 2;
}

// The attribute rows: the definition's values for an attribute definition, the attribute's own for an
// attribute (which has no prompt), the zero value for any other text.
KvsStringW AttributeTag(const AcDbText* text);
KvsStringW AttributePrompt(const AcDbText* text);
bool AttributeInvisible(const AcDbText* text);
bool AttributeConstant(const AcDbText* text);
bool AttributeVerifiable(const AcDbText* text);
bool AttributePreset(const AcDbText* text);
bool AttributeLockPosition(const AcDbText* text);

}  // namespace stdtext
