// The standard dimension style's defaults from the style manager's XML settings: the decimals of a
// style named in a dimstyles/dimstyle element, as its prop elements give them.
#include <Host/AcDbSymbolTables.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypXml.h>
#include <KvsDebug.h>

#include "Dimensions/CKvDimStyle.h"

#ifndef _T
#define _T(text) u##text
#endif

namespace {

// The attribute reads with the defaults of the settings: an empty text, the integer 0.
HRESULT xmlReadAttribute(KvXmlElement element, const WCHAR* name, KvsStringW& value) {
  return ::xmlReadAttribute(element, name, value, u"");
}
HRESULT xmlReadAttribute(KvXmlElement element, const WCHAR* name, std::int32_t& value) {
  return ::xmlReadAttribute(element, name, value, 0);
}

}  // namespace

void ApplyDimStyleXmlDefaults(AcDbDimStyleTableRecord* record, const KvsStringW& name) {
  KvXmlSettings* settings = gpKvStyleManager ? gpKvStyleManager->getXMLSettings(true) : nullptr;
  if (!record || !settings) return;
  KvsStringW path;
  path.Format(u"dimstyles/dimstyle[@name=\"%s\"]/prop", static_cast<const WCHAR*>(name));
  KvsArray<KvXmlElement> props;
  if (FAILED(settings->SelectElements(path, props))) return;
  for (int index = 0; index < props.GetSize(); ++index) {
    const KvXmlElement pDSProp = props[index];
    KvsStringW st;
    ERRCONTINUE2(xmlReadAttribute(pDSProp, _T("name"), st));
    const bool decimals = st.CompareNoCase(u"dimdec") == 0;
    if (!decimals && st.CompareNoCase(u"dimadec") != 0) continue;
    std::int32_t i = 0;
    ERRCONTINUE2(xmlReadAttribute(pDSProp, _T("value"), i));
    if (decimals)
      record->setDimdec(i);
    else
      record->setDimadec(i);
  }
}
