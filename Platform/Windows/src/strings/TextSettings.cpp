// The process-wide text settings: the ANSI code page and the decimal point of formatted reals.
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <string>

#include "strings/CodePages.h"

namespace kvs::standin {
namespace {

constexpr UINT kDefaultAnsiCodePage = 1251;
constexpr char16_t kDefaultDecimalPoint = u'.';

UINT gAnsiCodePage = kDefaultAnsiCodePage;
char16_t gDecimalPoint = kDefaultDecimalPoint;

// The first change of a setting registers the reset that puts both back before the next test.
void registerResetOnce() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.strings", [] {
    gAnsiCodePage = kDefaultAnsiCodePage;
    gDecimalPoint = kDefaultDecimalPoint;
  });
}

}  // namespace

UINT AnsiCodePage() {
  return gAnsiCodePage;
}

void SetAnsiCodePage(UINT codePage) {
  // CP_ACP would refer to itself; CP_OEMCP and CP_UTF8 are real choices.
  if (codePage == CP_ACP || !CodePageConverterName(codePage))
    kvs::testing::misuse("SetAnsiCodePage: unsupported code page " + std::to_string(codePage));
  registerResetOnce();
  gAnsiCodePage = codePage == CP_OEMCP ? 866 : codePage;
}

char16_t DecimalPoint() {
  return gDecimalPoint;
}

void SetDecimalPoint(char16_t point) {
  if (point == 0) kvs::testing::misuse("SetDecimalPoint: the decimal point cannot be the terminator");
  registerResetOnce();
  gDecimalPoint = point;
}

}  // namespace kvs::standin
