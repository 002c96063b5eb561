// The host linetypes and text styles a carried platform object's geometry uses. They are filed as hard
// pointers at the end of the platform-object block, so that the host carries them along when it copies
// or writes out the entity.
#pragma once

#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSubent.h>

#include <cstdint>

class IKvEntity;

// The style names met in a geometry list, each once, in the order met.
struct KvStyleReferenceNames {
  KvsArray<std::int32_t> linetypeCodes;
  KvsArray<KvsStringW> linetypeNames;
  KvsArray<KvsStringW> textStyleNames;
};

// The names of the sink's geometry: its IKvCdEntity's own geometry (m_2dOriginalCache) when it has that
// part and the list is not empty, else its current list, visited from the last item to the first. An
// item with a linetype name (property 777) gives that name, else its non-zero linetype code; a text
// gives its style name. An empty text style name stands for the style manager's current text style.
void KvCollectStyleNames(IKvEntity* sink, KvStyleReferenceNames& names);

// The host ids of the names in database, in gathering order: the linetype codes, the linetype names
// (null ids included), then the text styles that exist, each group from its last name to its first.
// Text styles are looked up through the style cache except for an id-translation filer.
void KvGatherStyleIds(const KvStyleReferenceNames& names, AcDbDatabase* database, AcDb::FilerType type,
                      AcDbObjectIdArray& ids);

// Writes the style references of the sink: the count, then the gathered ids from the last to the first,
// each as a hard pointer. A null sink writes the count 0.
void KvWriteStyleReferences(AcDbDwgFiler* filer, IKvEntity* sink, AcDbDatabase* database);
