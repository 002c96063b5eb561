// A few words for the statuses of reading and writing drawing files, for messages a user reads.
#pragma once

#include <Host/AcBase.h>

namespace kvs::standin::host {

// What a status of readDwgFile (saving false) or of saveAs and dxfOut (saving true) means, in a few
// words: "not found or not a regular file", "not a drawing", "unsupported format", "damaged or too
// large", ... ; "failed" for a status with no words of its own.
KVS_HOST_API const char16_t* fileStatusWords(Acad::ErrorStatus status, bool saving);

}  // namespace kvs::standin::host
