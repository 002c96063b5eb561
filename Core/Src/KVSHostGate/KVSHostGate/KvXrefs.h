// External references of the working drawing: binding a loaded reference into the drawing and listing
// the loaded ones.
#pragma once

#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

// Binds the resolved external reference named xrefName (attachment or overlay, not dependent) into the
// working drawing: its drawing is read again from its file and inserted in place of the reference's
// block under the name of a new GUID's text, so the block references stay and show the bound block.
// Unless keepLayerNames is set, the inserted layers are renamed "<xref>$<n>$<layer>", n the first
// counter from 0 whose name the drawing does not hold (layer "0" and dependent layers keep theirs).
// Answers 1 when bound. E_FAIL for an empty name, no such reference, a reference without a file, a
// read or insert that fails, and when no block reference to the bound block remains (the reference is
// then detached). The read drawing is deleted on every path. The first argument is not used.
HRESULT KvBindXref(void* unused, const WCHAR* xrefName, bool keepLayerNames);

// Appends the name of every resolved external reference of the working drawing that is not dependent,
// in block table order, and to flags true for an attachment or false for an overlay. Answers 0. The
// first argument is not used.
HRESULT KvListLoadedXrefs(void* unused, KvsArray<KvsStringW>& names, KvsArray<bool>& flags);
