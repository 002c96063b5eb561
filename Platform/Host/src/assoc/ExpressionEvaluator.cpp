// The expression evaluator over the parser library. Only this file includes the library's header; its
// exceptions end here. The library knows more than the grammar (powers, comparisons, logic, the
// conditional, assignment, chained expressions, strings, functions and constants): functions and
// constants are cleared, and every character outside the grammar is refused before the text reaches
// it, which takes the other operators out; a name followed by "(" is then a syntax error.
#include "assoc/ExpressionEvaluator.h"

#include <muParser.h>

#include <cctype>
#include <cmath>
#include <deque>
#include <locale>
#include <map>
#include <sstream>
#include <string>

namespace kvs::standin::host::assoc {
namespace {

bool InGrammar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
         c == u'.' || c == u' ' || c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'(' || c == u')';
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The library refuses a run of signs in front of an operand ("--12.5", "- -3"); the run becomes its net
// sign, at the place of its last sign, the others blanked so that positions in messages stay right.
void CollapseSigns(std::string& text) {
  bool operandExpected = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (operandExpected && (c == '+' || c == '-')) {
      bool negative = false;
      std::size_t last = i;
      for (std::size_t j = i; j < text.size() && (text[j] == '+' || text[j] == '-' || text[j] == ' '); ++j) {
        if (text[j] == ' ') continue;
        negative ^= text[j] == '-';
        last = j;
        text[j] = ' ';
      }
      text[last] = negative ? '-' : ' ';
      i = last;
      continue;
    }
    // An operand is expected after "(" and after a binary operator; a sign ends the run above.
    operandExpected = c == '(' || c == '+' || c == '-' || c == '*' || c == '/';
  }
}

// The text as the library reads it: the grammar's characters are ASCII, so each unit maps to one byte.
bool Narrow(const std::u16string& text, std::string& narrow, std::u16string& message) {
  narrow.clear();
  if (text.size() > kMaxExpressionLength) {
    message = u"The expression is longer than " + Widen(std::to_string(kMaxExpressionLength)) + u" characters";
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!InGrammar(text[i])) {
      message = u"Character not allowed in an expression at position " + Widen(std::to_string(i + 1));
      return false;
    }
    narrow.push_back(static_cast<char>(text[i]));
  }
  CollapseSigns(narrow);
  if (narrow.find_first_not_of(' ') == std::string::npos) {
    message = u"Empty expression";
    return false;
  }
  return true;
}

void Restrict(mu::Parser& parser) {
  parser.ClearFun();
  parser.ClearConst();
  parser.ClearPostfixOprt();
}

static_assert(kMaxNameLength == static_cast<std::size_t>(mu::MaxLenIdentifier));
// The library refuses an expression of its limit or more characters, as a syntax error at position 1.
static_assert(kMaxExpressionLength == static_cast<std::size_t>(mu::MaxLenExpression) - 1);

std::u16string SyntaxMessage(const mu::ParserError& error) {
  return u"Syntax error in the expression at position " + Widen(std::to_string(error.GetPos() + 1));
}

// The library lists a number it cannot read ("5e", "6E524") as a name, and refuses a name over its
// limit only when evaluating; both are refused here, each with its own message. at is 0-based.
bool CheckName(const std::string& name, std::size_t at, std::u16string& message) {
  const std::u16string position = Widen(std::to_string(at + 1));
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') {
    message = u"Not a valid number in the expression at position " + position + u": " + Widen(name);
    return false;
  }
  if (name.size() > kMaxNameLength) {
    message = u"A name in the expression is longer than " + Widen(std::to_string(kMaxNameLength)) +
              u" characters at position " + position;
    return false;
  }
  return true;
}

bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The first position of each name token of the text, read as the library reads it: where a digit or a
// point starts a number that a stream read of a double takes ("5.E-7" whole, exponent included), the
// number is passed over; otherwise a run of name characters is a name ("5e", and "6E524", which does
// not fit a double, the library lists as names too).
std::map<std::string, std::size_t> FirstNameTokens(const std::string& text) {
  std::map<std::string, std::size_t> first;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.') {
      std::istringstream number(text.substr(i) + " ");
      number.imbue(std::locale::classic());
      double value = 0.0;
      number >> value;
      const std::streamoff taken = number.fail() ? 0 : static_cast<std::streamoff>(number.tellg());
      if (taken > 0) {
        i += static_cast<std::size_t>(taken);
        continue;
      }
    }
    if (!NameChar(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && NameChar(text[i])) ++i;
    first.emplace(text.substr(start, i - start), start);
  }
  return first;
}

}  // namespace

ExpressionResult ParseExpression(const std::u16string& text) {
  ExpressionResult result;
  std::string narrow;
  if (!Narrow(text, narrow, result.message)) return result;
  try {
    mu::Parser parser;
    Restrict(parser);
    parser.SetExpr(narrow);
    // Lists the variables the expression uses, defined or not, after a full syntax check.
    const mu::varmap_type& used = parser.GetUsedVar();
    // The library's map is ordered by name; first-use order is read off the text's tokens.
    const std::map<std::string, std::size_t> tokens = FirstNameTokens(narrow);
    std::map<std::string, std::size_t> firstUse;
    for (const auto& [name, unused] : used) {
      const auto found = tokens.find(name);
      firstUse[name] = found == tokens.end() ? std::string::npos : found->second;
    }
    std::multimap<std::size_t, std::string> byPosition;
    for (const auto& [name, at] : firstUse) byPosition.emplace(at, name);
    for (const auto& [at, name] : byPosition) {
      if (!CheckName(name, at, result.message)) {
        result.names.clear();
        return result;
      }
      result.names.push_back(Widen(name));
    }
    result.ok = true;
  } catch (const mu::ParserError& error) {
    result.message = SyntaxMessage(error);
  } catch (...) {
    result.message = u"The expression cannot be read";
  }
  return result;
}

ExpressionResult EvaluateExpression(const std::u16string& text,
                                    const std::function<bool(const std::u16string& name, double& value)>& valueOf) {
  ExpressionResult result = ParseExpression(text);
  if (!result.ok) return result;
  result.ok = false;
  std::string narrow;
  Narrow(text, narrow, result.message);
  try {
    mu::Parser parser;
    Restrict(parser);
    std::deque<double> values;  // stable addresses for the library's variable pointers
    for (const std::u16string& name : result.names) {
      double value = 0.0;
      if (!valueOf(name, value)) {
        result.message = u"Unknown name in the expression: " + name;
        return result;
      }
      values.push_back(value);
      parser.DefineVar(std::string(name.begin(), name.end()), &values.back());
    }
    parser.SetExpr(narrow);
    const double value = parser.Eval();
    if (!std::isfinite(value)) {
      result.message = u"The expression has no finite value (a division by zero?)";
      return result;
    }
    result.value = value;
    result.ok = true;
  } catch (const mu::ParserError& error) {
    result.message = SyntaxMessage(error);
  } catch (...) {
    result.message = u"The expression cannot be evaluated";
  }
  return result;
}

}  // namespace kvs::standin::host::assoc
