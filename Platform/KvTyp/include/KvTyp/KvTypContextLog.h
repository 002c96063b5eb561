// The platform context's log: a further operation of the context (its slot 27) that formats a message
// as the run-time library's strings do and writes it to the platform's log. A part of its own, so that
// IKvContext keeps its layout; a context without it answers null.
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdarg>

struct IKvContextLog {
  // Slot 27: the text of format and the arguments that follow (KvsStringW::Format's conversions).
  virtual void LogMessageV(const WCHAR* format, va_list args) = 0;

  void LogMessage(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    LogMessageV(format, args);
    va_end(args);
  }

 protected:
  ~IKvContextLog() = default;
};

// The context's log part; null for a null context or one without it.
inline IKvContextLog* KvContextLog(IKvContext* context) {
  return context ? dynamic_cast<IKvContextLog*>(context) : nullptr;
}
