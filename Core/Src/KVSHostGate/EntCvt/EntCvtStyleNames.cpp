// The conversions' questions to the platform's style manager and object manager.
#include "EntCvt/EntCvtStyleNames.h"

#include <KvTyp/KvTyp.h>

namespace {

std::u16string ToText(const KvsStringW& text) {
  return std::u16string(static_cast<const WCHAR*>(text), static_cast<std::size_t>(text.GetLength()));
}

}  // namespace

bool kvs::gate::StandardLinetypeName(std::int32_t code, std::u16string& name) {
  name.clear();
  if (!gpKvStyleManager) return false;
  KvsStringW text;
  if (gpKvStyleManager->GetStandardLinetypeName(code, text) != S_OK || text.IsEmpty()) return false;
  name = ToText(text);
  return true;
}

bool kvs::gate::StandardLinetypeCode(const std::u16string& name, std::int32_t& code) {
  code = gpKvStyleManager ? gpKvStyleManager->GetStandardLinetypeIndex(name.c_str()) : 0;
  return code != 0;
}

std::u16string kvs::gate::StandardTextStyleName() {
  return gpKvStyleManager ? ToText(gpKvStyleManager->CurrentTextStyle(true)) : std::u16string();
}

std::int32_t kvs::gate::GenerationValue() { return gpKvObjManager ? gpKvObjManager->GetRefreshStamp() : 0; }

// The host stand-in has no external references yet: every database is a drawing of its own.
std::u16string kvs::gate::XrefNamePrefix(AcDbDatabase*) { return {}; }
