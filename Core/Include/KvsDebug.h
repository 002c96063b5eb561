// Failure reporting: the reporting macros, the error and warning sinks, the traces to the debug monitor
// and the scoped log record.
//
// Implementation notes: every line goes to the debug monitor, an outside viewer window of class
// "_indebmon" that may or may not run. The functions below are compiled into each shared object that
// links the core library (hidden visibility), so each module keeps its own monitor channels: a window
// found or lost by one module says nothing about another. Nothing is written to a file or shown.
#pragma once

#include <KT/KT.h>
#include <KvsPlatform.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

// ---- Colours (COLORREF order 0x00BBGGRR) and categories of monitor lines -----------------------
inline constexpr COLORREF KVS_COLOUR_ERROR = 0x0000BE;
inline constexpr COLORREF KVS_COLOUR_WARNING = 0x0064BE;
inline constexpr COLORREF KVS_COLOUR_NOT_IMPLEMENTED = 0x000050;
inline constexpr COLORREF KVS_COLOUR_LOG_RECORD = 0x645050;
inline constexpr COLORREF KVS_COLOUR_LOG_NOTIMPL = 0x64BE00;
inline constexpr COLORREF KVS_COLOUR_LOG_OTHER_FAILURE = 0xFF0A0A;
inline constexpr DWORD KVS_CATEGORY_SINK = 0xC080000;   // lines of the error and warning sinks
inline constexpr DWORD KVS_CATEGORY_TRACE = 0x8040000;  // traces of the core headers, pointer alerts

// ---- Sinks -------------------------------------------------------------------------------------
// Count the event in KT's error (warning) counter and send "ERROR(<code hex>) '<text>'" ("ERROR '<text>'"
// for KVS_NO_CODE; "WARNING..." for warnings) with category KVS_CATEGORY_SINK. A null text is empty.
// Never throw; without a monitor window only the counting and the formatting happen.
void ReportError(HRESULT hr, const WCHAR* text, const char* file, int line);
void ReportWarning(HRESULT hr, const WCHAR* text, const char* file, int line);
// ReportError with an 8-bit text (ANSI code page); for catch handlers that report caught exceptions.
void ReportErrorA(HRESULT hr, const char* text, const char* file, int line);

// ---- Traces --------------------------------------------------------------------------------------
// Each sends one line to the monitor and answers true when a monitor window took it. Each keeps its own
// channel, made on first use: when no monitor window existed then, the function never sends. A null
// file sends no file name and line 0. The 8-bit text is in the ANSI code page.
bool TraceToDebugMonitor(const char* text, DWORD category, COLORREF colour, const char* file, int line);
bool TraceToDebugMonitorW(const WCHAR* text, DWORD category, COLORREF colour, const char* file, int line);
// Sends the string's characters, then destroys the string before returning.
bool SendLogRecord(KvsStringW text, DWORD category, COLORREF colour, const char* file, int line);
bool SendLogRecordA(KvsStringA text, DWORD category, COLORREF colour, const char* file, int line);

// ---- Debug monitor -------------------------------------------------------------------------------
inline constexpr UINT KVS_MONITOR_MESSAGE = 0x5002;   // wParam: &KvsMonitorRecord, lParam: process id
inline constexpr DWORD KVS_MONITOR_RECORD_MARK = 1929;  // constant field of every record

// The data of one monitor message (fixed layout, little-endian, 64-bit pointers). The addresses are
// addresses in the sending process.
struct KvsMonitorRecord {
  DWORD processId;
  DWORD threadId;
  DWORD textLength;  // UTF-16 units
  DWORD padding1;
  const WCHAR* text;  // zero-terminated
  DWORD fileLength;   // bytes; 0 without a file name
  DWORD padding2;
  const char* file;  // zero-terminated, or null
  DWORD line;        // 0 without a file name
  DWORD category;    // with bit 0x100 set
  DWORD colour;      // masked to 24 bits
  DWORD mark;        // KVS_MONITOR_RECORD_MARK
  const WCHAR* programName;
  DWORD programNameLength;
  DWORD padding3;
};
static_assert(sizeof(KvsMonitorRecord) == 72);
static_assert(offsetof(KvsMonitorRecord, textLength) == 8 && offsetof(KvsMonitorRecord, text) == 16);
static_assert(offsetof(KvsMonitorRecord, fileLength) == 24 && offsetof(KvsMonitorRecord, file) == 32);
static_assert(offsetof(KvsMonitorRecord, line) == 40 && offsetof(KvsMonitorRecord, category) == 44);
static_assert(offsetof(KvsMonitorRecord, colour) == 48 && offsetof(KvsMonitorRecord, mark) == 52);
static_assert(offsetof(KvsMonitorRecord, programName) == 56 && offsetof(KvsMonitorRecord, programNameLength) == 64);

// One connection to the monitor window. The window is looked up once, at construction; a channel that
// found none, or that lost its window and found no other at the next send, stays silent for good.
class DebugMonitorChannel {
 public:
  DebugMonitorChannel();
  DebugMonitorChannel(const DebugMonitorChannel&) = delete;
  DebugMonitorChannel& operator=(const DebugMonitorChannel&) = delete;

  // Sends one line synchronously (returns when the monitor has handled it); true when sent.
  bool Send(const WCHAR* text, const char* file, int line, DWORD category, COLORREF colour);
  // As Send with an 8-bit text in the ANSI code page; false when the conversion yields nothing.
  bool SendA(const char* text, const char* file, int line, DWORD category, COLORREF colour);

  HWND Window() const { return window; }
  DWORD ProcessId() const { return processId; }
  const WCHAR* ProgramName() const { return programName; }

 private:
  DWORD processId;
  WCHAR programPath[256];    // the main program's full path
  const WCHAR* programName;  // just after the last separator of programPath
  DWORD programNameLength;
  HWND window;
};

// ---- Scoped log record -----------------------------------------------------------------------------
// Composes one line piece by piece and sends it (category 0) when it goes out of scope, provided KT is
// loaded and the text is not empty. Every operation returns the record, so calls chain.
class KvsLogRecord {
 public:
  KvsLogRecord(const char* file, int line);
  ~KvsLogRecord();
  KvsLogRecord(const KvsLogRecord&) = delete;
  KvsLogRecord& operator=(const KvsLogRecord&) = delete;

  // A null text appends "[Wrong string <pointer>]".
  KvsLogRecord& Append(const WCHAR* text);
  KvsLogRecord& Append(const KvsStringW& text);
  // Appends the integer formatted "%i".
  KvsLogRecord& Append(int value);
  // Appends "[<hr as %08X>]: <system text or "Unknown error">" and sets the colour by the code; S_OK
  // and S_FALSE (also with a facility) append nothing. (HRESULT and int are one type here, hence the
  // separate name.)
  KvsLogRecord& AppendResult(HRESULT hr);
  // Appends printf-style formatted text (wide format and arguments).
  KvsLogRecord& Format(const WCHAR* format, ...);
  KvsLogRecord& SetColour(COLORREF value);

  const KvsStringW& Text() const { return text; }
  COLORREF Colour() const { return colour; }

 private:
  const char* file;
  KvsStringW text;
  int line;
  COLORREF colour = KVS_COLOUR_LOG_RECORD;
  DWORD category = 0;
};

// ---- Reporting macros ----------------------------------------------------------------------------
// Each passes its literal text, the code, __FILE__ and __LINE__ to its sink, then acts. FAILED means
// negative as a 32-bit integer. Conditions, codes and expressions are evaluated once; an expression's
// value is both tested and reported. The texts are wide literals built from the macro's name:
//   expression forms:  "<NAME> marco, expr:<source text> "
//   condition forms:   "<NAME> marco, expr: <source text> "
//   plain forms:       "<NAME> marco"
// (the stringised source text joins the u"" literal, so the whole text is wide). Each form stringises
// its own argument and passes the text on: an argument passed on unstringised would be macro-expanded
// first, and a condition such as `p == NULL` would be logged as what NULL expands to.
#define KVS_MACRO_EXPR_TEXT_(name, text) u"" #name " marco, expr:" text " "
#define KVS_MACRO_COND_TEXT_(name, text) u"" #name " marco, expr: " text " "
#define KVS_MACRO_PLAIN_TEXT_(name) u"" #name " marco"
#define KVS_MACRO_FAILED_(value) (static_cast<HRESULT>(value) < 0)

// The forms are `if (...) { ... } else (void)0` rather than do/while, so that `continue` and `break`
// act on the caller's loop; the trailing else takes the caller's semicolon and keeps a following else
// from attaching here.

// Condition holds: report the code, return it.
#define RETERRIF(cond, code)                                                          \
  if (cond) {                                                                         \
    const auto kvsCode_ = (code);                                                     \
    ReportError(kvsCode_, KVS_MACRO_COND_TEXT_(RETERRIF, #cond), __FILE__, __LINE__); \
    return kvsCode_;                                                                  \
  } else                                                                              \
    (void)0
// Condition holds: report the code, return the value.
#define RETERRIF3(cond, code, value)                                                 \
  if (cond) {                                                                        \
    ReportError((code), KVS_MACRO_COND_TEXT_(RETERRIF3, #cond), __FILE__, __LINE__); \
    return value;                                                                    \
  } else                                                                             \
    (void)0
// Condition holds: report the code, return (no value).
#define RETERRIF3VOID(cond, code)                                                        \
  if (cond) {                                                                            \
    ReportError((code), KVS_MACRO_COND_TEXT_(RETERRIF3VOID, #cond), __FILE__, __LINE__); \
    return;                                                                              \
  } else                                                                                 \
    (void)0
// Always: report the code, return it.
#define RETERR(code)                                                          \
  if (const auto kvsCode_ = (code); true) {                                   \
    ReportError(kvsCode_, KVS_MACRO_PLAIN_TEXT_(RETERR), __FILE__, __LINE__); \
    return kvsCode_;                                                          \
  } else                                                                      \
    (void)0
// The code FAILED: report it, return it.
#define ERRRET(code)                                                          \
  if (const auto kvsCode_ = (code); KVS_MACRO_FAILED_(kvsCode_)) {            \
    ReportError(kvsCode_, KVS_MACRO_PLAIN_TEXT_(ERRRET), __FILE__, __LINE__); \
    return kvsCode_;                                                          \
  } else                                                                      \
    (void)0
// The expression's value FAILED: report it, return it.
#define ERRRET2(expr)                                                                \
  if (const auto kvsCode_ = (expr); KVS_MACRO_FAILED_(kvsCode_)) {                   \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(ERRRET2, #expr), __FILE__, __LINE__); \
    return kvsCode_;                                                                 \
  } else                                                                             \
    (void)0
// The expression's value FAILED: report it, return the value.
#define ERRRET3(expr, value)                                                         \
  if (const auto kvsCode_ = (expr); KVS_MACRO_FAILED_(kvsCode_)) {                   \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(ERRRET3, #expr), __FILE__, __LINE__); \
    return value;                                                                    \
  } else                                                                             \
    (void)0
// Always: report the code, go on.
#define LOGERR(code) ReportError((code), KVS_MACRO_PLAIN_TEXT_(LOGERR), __FILE__, __LINE__)
// The expression's value FAILED: report it, go on.
#define LOGERR2(expr)                                                                \
  if (const auto kvsCode_ = (expr); KVS_MACRO_FAILED_(kvsCode_)) {                   \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(LOGERR2, #expr), __FILE__, __LINE__); \
  } else                                                                             \
    (void)0
// Condition holds: report the code, go on.
#define LOGERRIF(cond, code)                                                        \
  if (cond) {                                                                       \
    ReportError((code), KVS_MACRO_EXPR_TEXT_(LOGERRIF, #cond), __FILE__, __LINE__); \
  } else                                                                            \
    (void)0
// Condition holds: report the code, store it in the caller's result variable, which must be named `hr`,
// and go on.
#define LOGERRIF_OPER(cond, code)                                                          \
  if (cond) {                                                                              \
    const auto kvsCode_ = (code);                                                          \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(LOGERRIF_OPER, #cond), __FILE__, __LINE__); \
    hr = kvsCode_;                                                                         \
  } else                                                                                   \
    (void)0
// Condition holds: report the code, start the next pass of the enclosing loop.
#define CONTINUEERRIF(cond, code)                                                        \
  if (cond) {                                                                            \
    ReportError((code), KVS_MACRO_COND_TEXT_(CONTINUEERRIF, #cond), __FILE__, __LINE__); \
    continue;                                                                            \
  } else                                                                                 \
    (void)0
// The code FAILED: report it, start the next pass.
#define ERRCONTINUE(code)                                                          \
  if (const auto kvsCode_ = (code); KVS_MACRO_FAILED_(kvsCode_)) {                 \
    ReportError(kvsCode_, KVS_MACRO_PLAIN_TEXT_(ERRCONTINUE), __FILE__, __LINE__); \
    continue;                                                                      \
  } else                                                                           \
    (void)0
// The expression's value FAILED: report it, start the next pass.
#define ERRCONTINUE2(expr)                                                                \
  if (const auto kvsCode_ = (expr); KVS_MACRO_FAILED_(kvsCode_)) {                        \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(ERRCONTINUE2, #expr), __FILE__, __LINE__); \
    continue;                                                                             \
  } else                                                                                  \
    (void)0
// Condition holds: report the code, leave the enclosing loop.
#define BREAKERRIF(cond, code)                                                        \
  if (cond) {                                                                         \
    ReportError((code), KVS_MACRO_COND_TEXT_(BREAKERRIF, #cond), __FILE__, __LINE__); \
    break;                                                                            \
  } else                                                                              \
    (void)0
// The code FAILED: report it, leave the loop.
#define ERRBREAK(code)                                                          \
  if (const auto kvsCode_ = (code); KVS_MACRO_FAILED_(kvsCode_)) {              \
    ReportError(kvsCode_, KVS_MACRO_PLAIN_TEXT_(ERRBREAK), __FILE__, __LINE__); \
    break;                                                                      \
  } else                                                                        \
    (void)0
// Condition holds: report the code, throw it as KvsThrowCode.
#define THROWERRIF(cond, code)                                                          \
  if (cond) {                                                                           \
    const auto kvsCode_ = (code);                                                       \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(THROWERRIF, #cond), __FILE__, __LINE__); \
    throw static_cast<KvsThrowCode>(kvsCode_);                                          \
  } else                                                                                \
    (void)0
// Always: report the code, throw it as KvsThrowCode.
#define THROWERR(code)                                                          \
  if (const auto kvsCode_ = (code); true) {                                     \
    ReportError(kvsCode_, KVS_MACRO_PLAIN_TEXT_(THROWERR), __FILE__, __LINE__); \
    throw static_cast<KvsThrowCode>(kvsCode_);                                  \
  } else                                                                        \
    (void)0
// The expression's value FAILED: report it, throw it as KvsThrowCode.
#define ERRTHROW2(expr)                                                                \
  if (const auto kvsCode_ = (expr); KVS_MACRO_FAILED_(kvsCode_)) {                     \
    ReportError(kvsCode_, KVS_MACRO_EXPR_TEXT_(ERRTHROW2, #expr), __FILE__, __LINE__); \
    throw static_cast<KvsThrowCode>(kvsCode_);                                         \
  } else                                                                               \
    (void)0
// Condition holds: report the code as a warning, return it.
#define RETWARNIF(cond, code)                                                            \
  if (cond) {                                                                            \
    const auto kvsCode_ = (code);                                                        \
    ReportWarning(kvsCode_, KVS_MACRO_COND_TEXT_(RETWARNIF, #cond), __FILE__, __LINE__); \
    return kvsCode_;                                                                     \
  } else                                                                                 \
    (void)0
// Condition holds: report the code as a warning, return the value.
#define RETWARNIF3(cond, code, value)                                                   \
  if (cond) {                                                                           \
    ReportWarning((code), KVS_MACRO_COND_TEXT_(RETWARNIF3, #cond), __FILE__, __LINE__); \
    return value;                                                                       \
  } else                                                                                \
    (void)0
// Condition holds: report the code as a warning, go on.
#define LOGWARNIF(cond, code)                                                          \
  if (cond) {                                                                          \
    ReportWarning((code), KVS_MACRO_EXPR_TEXT_(LOGWARNIF, #cond), __FILE__, __LINE__); \
  } else                                                                               \
    (void)0
// The expression's value FAILED: report it as a warning, go on.
#define LOGWARN2(expr)                                                                  \
  if (const auto kvsCode_ = (expr); KVS_MACRO_FAILED_(kvsCode_)) {                      \
    ReportWarning(kvsCode_, KVS_MACRO_EXPR_TEXT_(LOGWARN2, #expr), __FILE__, __LINE__); \
  } else                                                                                \
    (void)0
