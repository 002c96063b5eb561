// The reason of the last failed call into the library, kept per thread.
#include "Failure.h"

namespace kvs::standin::kvsbrowser {
namespace {
thread_local std::string t_reason;
thread_local std::string t_note;
}  // namespace

void ClearFailure() {
  t_reason.clear();
  t_note.clear();
}

void Note(std::string note) {
  t_note = std::move(note);
}

const std::string& OperationNote() {
  return t_note;
}

std::int32_t Fail(std::int32_t code, std::string reason) {
  // One line: a server's message may go on with its context.
  if (t_reason.empty()) t_reason = reason.substr(0, reason.find_first_of("\r\n"));
  return code;
}

bool Fail(std::string reason) {
  Fail(0, std::move(reason));
  return false;
}

std::int32_t FailWithFile(std::int32_t code, const std::string& role, const std::filesystem::path& file) {
  const std::string kept = t_reason.empty() ? "cannot be read" : t_reason;
  t_reason.clear();
  const std::string quoted = "\"" + file.string() + "\"";
  const std::string named = role + " " + quoted;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return Fail(code, named + " does not exist");
  // A reason that names the file already ("x" is not a regular file) takes the role before it.
  if (kept.rfind(quoted, 0) == 0) return Fail(code, role + " " + kept);
  return Fail(code, named + ": " + kept);
}

bool FailWithFile(const std::string& role, const std::filesystem::path& file) {
  FailWithFile(0, role, file);
  return false;
}
const std::string& FailureReason() {
  return t_reason;
}

}  // namespace kvs::standin::kvsbrowser
