// The native gate's toolbar slot: a button for a command added to a custom toolbar through the host's
// command line.
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <string_view>

#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"

namespace {

// The product whose menu group is "tkvl_menu".
constexpr std::int32_t kProductWithOwnMenu = 2;
// Name kind of the platform's global command prefix.
constexpr std::int32_t kGlobalCommandPrefix = 55;

// A name as the command line takes it between double quotes: each double quote becomes an apostrophe.
KvsStringW Quoted(std::u16string_view name) {
  KvsStringW text;
  for (const char16_t c : name) text += c == u'"' ? u'\'' : c;
  return text;
}

bool HoldsLineEnd(std::u16string_view text) {
  return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

}  // namespace

HRESULT CKvNativeGate::AddToolbarButton(const WCHAR* stButtonName, const WCHAR* _stCommand, bool addPrefix,
                                        const WCHAR* stToolbarName) {
  RETERRIF(!stButtonName || !_stCommand, E_INVALIDARG);
  const std::u16string toolbar =
      stToolbarName ? std::u16string(stToolbarName)
                    : kvs::gate::LoadGateString(GetModuleInstance(), kvs::gate::IDS_CUSTOM_TOOLBAR);
  const std::u16string_view command(_stCommand);
  // The line runs on the host's command line: a line end would end it early and run the rest as
  // further commands, and a double quote in the command would end its argument.
  RETERRIF(HoldsLineEnd(stButtonName) || HoldsLineEnd(command) || HoldsLineEnd(toolbar) ||
               command.find(u'"') != std::u16string_view::npos,
           E_INVALIDARG);

  KvsStringW line(u"qxAddToolbarButton \"");
  line += Quoted(toolbar);
  line += u"\" \"";
  line += Quoted(stButtonName);
  line += u"\" \"^C^C";
  if (addPrefix) {
    line += u"_.";
    if (gpKvContext) line += gpKvContext->GetName(kGlobalCommandPrefix);
  }
  line += _stCommand;
  line += u"\" ";
  line += gpKvContext && gpKvContext->GetProductCode() == kProductWithOwnMenu ? u"tkvl_menu" : u"kavrix_menu";
  line += u" ";
  return gpKvNativeGate ? gpKvNativeGate->ExecuteCommand(line.GetString(), false, nullptr, false) : E_FAIL;
}
