// acedGetString over the running command's input.
#include <Host/AcEdString.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/CommandStack.h"

namespace {

bool IsEscapeWord(const std::u16string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char16_t c) { return c == u'\x1B'; });
}

}  // namespace

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, std::size_t bufLen) {
  if (!result || bufLen == 0) return RTERROR;
  result[0] = 0;
  if (prompt) kvs::testing::record("host.prompt", "prompt", kvs::standin::ToUtf8(prompt));
  auto& stack = kvs::standin::host::CommandStack::Instance();
  std::u16string text, word;
  if (cronly == 0) {
    if (stack.TakeInput(word)) {
      if (IsEscapeWord(word)) return RTCAN;
      text = word;
    }
  } else {
    // Spaces allowed: the rest of the line as typed, unless an escape word cancels it first.
    const std::vector<std::u16string> words = stack.Input();
    if (std::any_of(words.begin(), words.end(), IsEscapeWord)) {
      while (stack.TakeInput(word))
        if (IsEscapeWord(word)) return RTCAN;
    }
    stack.TakeRest(text);
  }
  if (text.size() >= bufLen) return RTERROR;
  std::copy(text.begin(), text.end(), result);
  result[text.size()] = 0;
  return RTNORM;
}
