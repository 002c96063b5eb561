// The reason of the last failed call into the library, kept per thread.
#include "Failure.h"


namespace kvs::standin::kvsbrowser {
namespace {
thread_local std::string t_reason;
}  // namespace

void ClearFailure() { t_reason.clear(); }

std::int32_t Fail(std::int32_t code, std::string reason) {
  // One line: a server's message may go on with its context.
  if (t_reason.empty()) t_reason = reason.substr(0, reason.find_first_of("\r\n"));
  return code;
}

bool Fail(std::string reason) {
  Fail(0, std::move(reason));
  return false;
}

const std::string& FailureReason() { return t_reason; }

}  // namespace kvs::standin::kvsbrowser
