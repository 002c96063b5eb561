// acedGetString over the running command's input.
#include <Host/AcEdString.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <string>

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
  while (stack.TakeInput(word)) {
    if (IsEscapeWord(word)) return RTCAN;
    if (cronly == 0) {
      text = word;
      break;
    }
    if (!text.empty()) text += u' ';
    text += word;
  }
  if (text.size() >= bufLen) return RTERROR;
  std::copy(text.begin(), text.end(), result);
  result[text.size()] = 0;
  return RTNORM;
}
