// The standard property getters' queries of names and styles: linetype, transparency, hyperlink,
// dimension style, text style and multiline style names, and the annotative flag. Each opens what it
// needs for read only and closes it before it returns.
#pragma once

#include <Host/AcDb.h>
#include <KvsStrings.h>

class AcDbDimension;
class AcDbMline;

// "ByBlock" for a null id or the drawing's ByBlock linetype, "ByLayer", "Continuous", else the record's
// name; empty when the record does not open.
KvsStringW GetLinetypeDisplayName(const AcDbObjectId& linetypeId);
// The local ByLayer or ByBlock text, or the transparency in percent ("25" for 75 % opaque).
KvsStringW GetTransparencyText(const AcDbEntity* entity);
// The description of the entity's first hyperlink; empty when it has none.
KvsStringW GetEntityHyperlink(const AcDbEntity* entity);
// The user-visible name of a dimension style record, kept until the next command starts (an empty
// name too, for a record that does not open).
KvsStringW GetDimStyleName(const AcDbObjectId& dimStyleId);
// The name of a text style record, kept the same way.
KvsStringW GetTextStyleName(const AcDbObjectId& textStyleId);
// The name of the dimension's text style; a null DIMTXSTY stands for the drawing's current text style.
// A record that does not open is reported and gives an empty text.
KvsStringW GetDimTextStyleName(const AcDbDimension* p);
// The name of the multiline's style; empty when it does not open.
KvsStringW GetMlineStyleName(const AcDbMline* mline);
// The object's answer through the annotative protocol extension; false without one.
bool IsAnnotative(const AcDbObject* object);
