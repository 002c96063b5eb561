// Test control of the host's application services: the release version, themes, long transactions
// and the command properties of the property palette's factory.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AcOpm.h>
#include <Host/AdUiTheme.h>

#include <string>
#include <vector>

namespace kvs::testing::host {

// The release releaseMajorVersion/releaseMinorVersion answer (24.0 after the reset).
KVS_HOST_API void setReleaseVersion(int major, int minor);

// Themes by name: present (with the default colours, light) or absent; the dark flag and one colour.
// Setting a colour is a change of the theme: "themeModified <name> <element>" goes to host.events, then
// ThemeModified(theme, element) to the theme's reactors. The reset brings back the one default theme
// "PropertyPalette".
KVS_HOST_API void setThemePresent(const std::u16string& name, bool present);
KVS_HOST_API void setThemeDark(const std::u16string& name, bool dark);
KVS_HOST_API void setThemeColor(const std::u16string& name, int element, COLORREF color);
// Takes of GetTheme not yet released, and the number of takes since the reset.
KVS_HOST_API int openThemeTakes();
KVS_HOST_API int themeTakeCount();
// Opt-in end check "host.theme": every take released.
KVS_HOST_API void checkThemeBalanceAtEnd();

// Begins the document's long transaction over the work set: a new AcDbLongTransaction in its
// database (closed), answered by the manager until ended. A document with one already is misuse.
KVS_HOST_API AcDbObjectId beginLongTransaction(AcApDocument* document, const std::vector<AcDbObjectId>& workSet);
// Ends it (the transaction object is erased); a document without one is misuse.
KVS_HOST_API void endLongTransaction(AcApDocument* document);

// The reference-edit orders, run as the host's REFEDIT and REFCLOSE commands run them (journaled to
// host.events; the long-transaction reactors get the transaction open for read):
// referenceEdit: commandWillStart REFEDIT, the document's long transaction begun over workSet (as
// beginLongTransaction), "beginCheckOut <transaction> <origin ids>", commandEnded REFEDIT; answers the
// transaction's id. referenceClose: commandWillStart REFCLOSE, "endCheckIn <transaction>" (save) or
// "abortLongTransaction <transaction>", the transaction ended (as endLongTransaction), commandEnded
// REFCLOSE. A document without a reference edit is misuse.
KVS_HOST_API AcDbObjectId referenceEdit(AcApDocument* document, const std::vector<AcDbObjectId>& workSet,
                                        const std::vector<AcDbObjectId>& origins);
KVS_HOST_API void referenceClose(AcApDocument* document, bool save);

// A further paper layout of that name in the database (not yet one of its layouts), with a block record
// of its own ("*Paper_Space<n>"), made without events; answers the layout's id. The layout manager
// (Host/AcDbLayout.h) switches to and deletes it.
KVS_HOST_API AcDbObjectId addPaperLayout(AcDbDatabase* database, const std::u16string& name);

// Gives a command (global name, compared ignoring case) a property manager over the properties, in
// order, each held with one reference until the reset; a null entry cannot be read. An empty list
// takes the manager away (a command has an empty one until then).
KVS_HOST_API void setCommandProperties(const std::u16string& command, const std::vector<IDynamicProperty*>& properties);
// Gives a command an empty property manager (in place of the one it had).
KVS_HOST_API void giveCommandPropertyManager(const std::u16string& command);
// The properties a command's manager holds now, in order (no reference added; null entries kept); empty
// when it has no manager.
KVS_HOST_API std::vector<IDynamicProperty*> commandProperties(const std::u16string& command);

// Per-instance property sources (Host/AcOpm.h): while refusing, every AddPropertySourceAPI answers false
// (off after the reset). The names of the sources held, in the order added; the source of a name (null
// when absent); the source names a class's extension lists (empty for a class never asked about).
KVS_HOST_API void refusePropertySources(bool refuse);
KVS_HOST_API std::vector<std::u16string> propertySourceNames();
KVS_HOST_API IPropertySource* propertySource(const std::u16string& name);
KVS_HOST_API std::vector<std::u16string> classPropertySourceNames(const std::u16string& className);

}  // namespace kvs::testing::host
