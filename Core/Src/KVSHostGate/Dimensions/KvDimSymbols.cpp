// The prefix symbols of dimension texts.
#include "Dimensions/KvDimSymbols.h"

const WCHAR* const KvDimSymbols[KvDimSymbolCount] = {
    u"",       u"R",      u"%%c", u"\u0004", u"M",      u"\uE714", u"\uE715",
    u"\uE716", u"\uE717", u"SR",  u"S%%c",   u"\uE711", u"\uE710",
};

const WCHAR* KvDimSymbol(int index) {
  return index >= 0 && index < KvDimSymbolCount ? KvDimSymbols[index] : u"";
}
