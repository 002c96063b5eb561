// Keyword input: acedInitGet, acedGetKword and acedGetInput over the editor's input loop.
#include "editor/KeywordInput.h"

#include <Host/AcEdInput.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "editor/KeywordList.h"
#include "editor/ScriptedInput.h"
#include "module/HostReset.h"

namespace kvs::standin::host {

namespace {

namespace test = kvs::testing::host;

struct KeywordState {
  InitGetSetup setup;
  // Empty until a keyword has been answered, which is different from an answer whose text is
  // empty: acedGetInput fails on the first and succeeds on the second.
  std::optional<std::u16string> lastInput;
};

KeywordState& State() {
  static auto* state = new KeywordState;  // never destroyed: inputs may run at exit
  static bool registered = false;
  // The flag is set just under an active test, so a first call made earlier does not prevent the
  // registration later on.
  if (!registered && kvs::testing::active()) {
    registered = true;
    EnsureReset();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.keywordInput", [] { *state = {}; });
  }
  return *state;
}

// Copies text into a buffer of size characters, truncating so that the terminating null fits.
void CopyOut(const std::u16string& text, ACHAR* buffer, int size) {
  // size must be at least 1, which acedGetKword checks. With size 4, "Length" is stored as "Len"
  // and the null.
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.data(), count, buffer);
  buffer[count] = 0;
}

struct KwordAnswer {
  // Starts as cancelled, so a run that ends without an answer counts as a cancel.
  int status = RTCAN;
  std::u16string text;
};

// One acedGetKword: the events it takes until it answers.
KwordAnswer AskKeyword(const std::u16string& prompt, const InitGetSetup& setup) {
  const KeywordList keywords(setup.keywords);
  ScriptedInput input("getKword", prompt, {"Type", "Enter", "Escape", "DynInputClick"});
  input.SetMenuItems(keywords.Locals());
  KwordAnswer answer;
  auto answers = [&answer](int status, std::u16string text) {
    answer = {status, std::move(text)};
    return true;
  };
  input.Run([&](const kvs::testing::ScriptEvent& event) {
    const std::string_view kind = event.kind();
    if (kind == "Escape") return answers(RTCAN, {});
    // The click's text is returned as it stands, without being matched against the keywords.
    if (kind == "DynInputClick")
      return answers(RTNORM, static_cast<const test::DynInputClick&>(event).returned);
    // Enter is treated as typing an empty text.
    const std::u16string typed =
        kind == "Type" ? static_cast<const test::Type&>(event).text : std::u16string();
    // With RSG_NONULL set, an empty text falls through instead: Match gives -1 for it, the
    // RSG_OTHERKWD case excludes it, and the prompt is repeated.
    if (typed.empty() && !(setup.flags & RSG_NONULL)) return answers(RTNONE, {});
    // Tried before arbitrary text is accepted, so a listed word comes back as its global keyword
    // even when the local one was typed.
    if (const int index = keywords.Match(typed); index >= 0) return answers(RTNORM, keywords.Global(index));
    if (!typed.empty() && (setup.flags & RSG_OTHERKWD)) return answers(RTNORM, typed);
    input.Reprompt();
    return false;
  });
  return answer;
}

}  // namespace

InitGetSetup TakeInitGet() {
  // Reading and clearing in one step keeps the flags and keywords from leaking into a later input
  // call.
  return std::exchange(State().setup, InitGetSetup{});
}

void SetLastKeywordInput(std::u16string text) {
  State().lastInput = std::move(text);
}

}  // namespace kvs::standin::host

int acedInitGet(int flags, const ACHAR* keywordList) {
  // Replaces the previous setup as a whole; a null list means no keywords.
  kvs::standin::host::State().setup = {flags, keywordList ? keywordList : u""};
  return RTNORM;
}

int acedGetKword(const ACHAR* prompt, ACHAR* result, int size) {
  using namespace kvs::standin::host;
  // Refused before TakeInitGet, so a call with a bad buffer leaves the setup for the next input.
  if (!result || size < 1) return RTERROR;
  const InitGetSetup setup = TakeInitGet();
  const std::u16string text = prompt ? prompt : u"";
  kvs::testing::record("host.prompt", "prompt", kvs::standin::ToUtf8(text));
  const KwordAnswer answer = AskKeyword(text, setup);
  // Cancel and empty input thus leave an empty string in the caller's buffer.
  result[0] = 0;
  if (answer.status != RTNORM) return answer.status;
  CopyOut(answer.text, result, size);
  // Keeps the full text, even where the caller's buffer took a truncated one.
  SetLastKeywordInput(answer.text);
  return RTNORM;
}

int acedGetInput(ACHAR* result) {
  using namespace kvs::standin::host;
  if (!result) return RTERROR;
  const std::optional<std::u16string>& last = State().lastInput;
  // The caller's buffer must have room for kvsGetInputSize characters; it is set to an empty
  // string when there is no last input.
  CopyOut(last ? *last : std::u16string(), result, kvsGetInputSize);
  return last ? RTNORM : RTERROR;
}
