// Variables: names unique in their network, expressions over the network's other variables (parsed and
// checked for unknown names and cycles when set, computed only on request), values.
#include <Host/AcDbAssoc.h>

#include "assoc/AssocSupport.h"
#include "assoc/ExpressionEvaluator.h"
#include "rx/HostClass.h"

#include <set>

using kvs::standin::host::assoc::Peek;
namespace assoc = kvs::standin::host::assoc;

// Keeps a variable's name, expression, evaluator id and value, and checks a new name or expression
// against the other variables of the owning network. The setters refuse an object that is not open
// for write, validate their input next and change members last, so a refused call leaves the
// variable as it was. Setting an expression does not compute it. evaluateExpression does that on
// request from the other variables' stored values, and hands the result back without storing it.
KVS_HOST_DEFINE_CLASS(AcDbAssocVariable, AcDbAssocAction, u"ACDBASSOCVARIABLE")

namespace {

// The variable of that name in the network, other than self, read without opening; null when none.
const AcDbAssocVariable* VariableNamed(const AcDbObjectId& networkId, const std::u16string& name,
                                       const AcDbAssocVariable* self) {
  const auto* network = AcDbAssocNetwork::cast(Peek(networkId));
  if (!network) return nullptr;
  const AcDbObjectIdArray& actions = network->kvsActions();
  for (int i = 0; i < actions.length(); ++i) {
    // The cast drops actions that are not variables. Names compare unit by unit, so "Width" and
    // "width" are two different names.
    const auto* variable = AcDbAssocVariable::cast(Peek(actions[i]));
    if (variable && variable != self && name == variable->name()) return variable;
  }
  return nullptr;
}

}  // namespace

// The length limit equals the parser library's identifier limit, so an accepted name can also be
// used in an expression. Digits are refused only in first place: "d1" passes, "1d" fails at i = 0.
bool AcDbAssocVariable::isValidName(const std::u16string& name) {
  if (name.empty() || name.size() > assoc::kMaxNameLength) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
  }
  return true;
}

Acad::ErrorStatus AcDbAssocVariable::setName(const ACHAR* name, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  // A null name becomes empty text, which isValidName refuses.
  const std::u16string text = name ? name : u"";
  if (!isValidName(text)) return Acad::eInvalidInput;
  // Passing this leaves the variable itself out of the search, so setting its present name again
  // is no duplicate.
  if (VariableNamed(owningNetwork(), text, this)) return Acad::eDuplicateRecordName;
  assertWriteEnabled();
  m_name = text;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocVariable::setExpression(const ACHAR* expression, const ACHAR* evaluatorId,
                                                   bool checkCyclicalDependencies, bool, std::u16string& errorMessage,
                                                   bool) {
  errorMessage.clear();
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  const std::u16string text = expression ? expression : u"";
  // Empty text skips the checks and clears the expression; evaluateExpression then returns the
  // stored value.
  if (!text.empty()) {
    const assoc::ExpressionResult parsed = assoc::ParseExpression(text);
    if (!parsed.ok) {
      errorMessage = parsed.message;
      return Acad::eInvalidInput;
    }
    const AcDbObjectId network = owningNetwork();
    for (const std::u16string& used : parsed.names) {
      // Null self lets the variable's own name count as known, so "a + 1" set on a gets past this
      // loop and is left to the cycle walk below.
      if (!VariableNamed(network, used, nullptr)) {
        errorMessage = u"Unknown name in the expression: " + used;
        return Acad::eInvalidInput;
      }
    }
    if (checkCyclicalDependencies) {
      // Walks the names reachable from the new expression; reaching this variable closes a cycle.
      std::vector<std::u16string> pending = parsed.names;
      std::set<std::u16string> seen;
      // Example: a holds "b + 1" and b holds "c". Setting c to "a" visits a, then b, then meets c,
      // which is m_name, and is refused.
      while (!pending.empty()) {
        const std::u16string current = pending.back();
        pending.pop_back();
        if (current == m_name) {
          errorMessage = u"The expression refers back to its own variable: " + m_name;
          return Acad::eInvalidInput;
        }
        // Expanding a name once also ends the walk when other variables already form a cycle,
        // which can be stored with the check switched off.
        if (!seen.insert(current).second) continue;
        const AcDbAssocVariable* variable = VariableNamed(network, current, this);
        if (!variable || !*variable->expression()) continue;
        const assoc::ExpressionResult next = assoc::ParseExpression(variable->expression());
        if (next.ok) pending.insert(pending.end(), next.names.begin(), next.names.end());
      }
    }
  }
  assertWriteEnabled();
  m_expression = text;
  m_evaluatorId = evaluatorId ? evaluatorId : u"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocVariable::setExpression(const ACHAR* expression, const ACHAR* evaluatorId,
                                                   bool checkCyclicalDependencies, bool updateDependents) {
  std::u16string unused;
  return setExpression(expression, evaluatorId, checkCyclicalDependencies, updateDependents, unused);
}

Acad::ErrorStatus AcDbAssocVariable::setEvaluatorId(const ACHAR* evaluatorId) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_evaluatorId = evaluatorId ? evaluatorId : u"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocVariable::setValue(const AcDbEvalVariant& value) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_value = value;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocVariable::evaluateExpression(AcDbEvalVariant& value, std::u16string& errorMessage) const {
  assertReadEnabled();
  errorMessage.clear();
  if (m_expression.empty()) {
    value = m_value;
    return Acad::eOk;
  }
  const AcDbObjectId network = owningNetwork();
  const assoc::ExpressionResult result =
      assoc::EvaluateExpression(m_expression, [&](const std::u16string& name, double& number) {
        // Reads the other variable's stored value and does not evaluate its expression: if b holds
        // "c * 2" and the value 4, "b + 1" gives 5 whatever c is now.
        const AcDbAssocVariable* variable = VariableNamed(network, name, this);
        return variable && variable->m_value.getValue(number) == Acad::eOk;
      });
  if (!result.ok) {
    errorMessage = result.message;
    return Acad::eInvalidInput;
  }
  value = AcDbEvalVariant(result.value);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocVariable::evaluateExpression(AcDbEvalVariant& value) const {
  std::u16string unused;
  return evaluateExpression(value, unused);
}

std::function<void()> AcDbAssocVariable::kvsSnapshot() {
  // Members are captured by value but the object by pointer, so the returned function must run
  // while this variable still exists.
  return [this, parent = AcDbAssocAction::kvsSnapshot(), name = m_name, expression = m_expression,
          evaluator = m_evaluatorId, value = m_value]() {
    parent();
    m_name = name;
    m_expression = expression;
    m_evaluatorId = evaluator;
    m_value = value;
  };
}
