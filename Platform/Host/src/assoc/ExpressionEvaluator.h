// The arithmetic of associative variables' expressions: a parse that lists the names an expression
// uses, and an evaluation over the values of those names. The grammar is written in Host/AcDbAssoc.h
// (AcDbAssocVariable); one library parses it, behind this header only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kvs::standin::host::assoc {

// The longest name the expressions read (the library's limit); a variable's name is held to it too.
inline constexpr std::size_t kMaxNameLength = 100;
// The longest expression the library reads; a longer one is refused with its own message.
inline constexpr std::size_t kMaxExpressionLength = 19999;

struct ExpressionResult {
  bool ok = false;
  std::u16string message;           // our own text when !ok
  std::vector<std::u16string> names;  // the names used, each once, in first-use order
  double value = 0.0;               // evaluation only
};

// Checks the text against the grammar and lists the names it uses; nothing is evaluated.
ExpressionResult ParseExpression(const std::u16string& text);
// Evaluates the text; valueOf answers each name's value (false: the name is unknown). A result that
// is not finite (a division by zero) is a failure.
ExpressionResult EvaluateExpression(const std::u16string& text,
                                    const std::function<bool(const std::u16string& name, double& value)>& valueOf);

}  // namespace kvs::standin::host::assoc
