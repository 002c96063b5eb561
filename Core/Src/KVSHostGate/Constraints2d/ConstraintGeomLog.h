// Reporting forms of the geometry selection and creation code whose logged text is given rather than
// stringised: the statements differ from the texts the log has always carried for them (holders in
// place of raw pointers, arrays named by their host type).
#pragma once

#include <KvsDebug.h>

// Condition holds: report the code with the text as RETERRIF would, return it.
#define KVS_RETERRIF_AS(cond, code, text)                                           \
  if (cond) {                                                                       \
    const auto kvsCode_ = (code);                                                   \
    ReportError(kvsCode_, KVS_MACRO_COND_TEXT_(RETERRIF, text), __FILE__, __LINE__); \
    return kvsCode_;                                                                \
  } else                                                                            \
    (void)0
// Condition holds: report the code with the text as LOGERRIF would, go on.
#define KVS_LOGERRIF_AS(cond, code, text)                                           \
  if (cond) {                                                                       \
    ReportError((code), KVS_MACRO_EXPR_TEXT_(LOGERRIF, text), __FILE__, __LINE__);  \
  } else                                                                            \
    (void)0
// Condition holds: report the code as a warning with the text as RETWARNIF would, return it.
#define KVS_RETWARNIF_AS(cond, code, text)                                             \
  if (cond) {                                                                          \
    const auto kvsCode_ = (code);                                                      \
    ReportWarning(kvsCode_, KVS_MACRO_COND_TEXT_(RETWARNIF, text), __FILE__, __LINE__); \
    return kvsCode_;                                                                   \
  } else                                                                               \
    (void)0
// The expression's value FAILED: report it with the text as ERRTHROW2 would, throw it as KvsThrowCode.
#define KVS_ERRTHROW2_AS(expr, text)                                                   \
  if (const auto kvsCode_ = (expr); KVS_MACRO_FAILED_(kvsCode_)) {                     \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(ERRTHROW2, text), __FILE__, __LINE__);  \
    throw static_cast<KvsThrowCode>(kvsCode_);                                         \
  } else                                                                               \
    (void)0
