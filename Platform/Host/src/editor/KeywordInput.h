// Keyword input's state shared by the editor's input calls: the one-shot acedInitGet setup and the
// text of the last keyword answered.
#pragma once

#include <string>

namespace kvs::standin::host {

// What acedInitGet set for the next input call.
struct InitGetSetup {
  int flags = 0;
  std::u16string keywords;
};

// Takes the setup: the caller consumes it, the next call finds flags 0 and no keywords.
InitGetSetup TakeInitGet();
// Records the text of a keyword input that answered, for acedGetInput.
void SetLastKeywordInput(std::u16string text);

}  // namespace kvs::standin::host
