// The native text editing of a platform text that lives on a host text or multiline text: the record
// handed to KvxCtl's text editor, the edit itself and the write-back to the host entity.
#pragma once

#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <cstdint>

// The record exchanged with KvxCtl's KvEditNativeText; the editor changes the text record.
struct NativeTextEditRecord {
  kvsWorkID object;
  kvsText text;
  KvGePoint3d position;
  KvGePoint3d alignmentPoint;
  KvGeVector3d normal;
  KvGeVector3d direction;  // the reference direction of the rotation
  double scale = 1.0;
  double frameHeight = 0.0;  // multiline text only
  double frameWidth = 0.0;   // multiline text only
  DWORD colour = 0;          // platform colour word
  std::uint8_t justify = 1;  // the text record's justification is applied
  std::uint8_t contents = 1;  // the contents are written to a multiline text
  std::uint8_t fit = 0;       // the host text uses the fit mode
  std::uint8_t aligned = 0;   // the host text uses the aligned mode
  std::uint8_t keepHeight = 0;  // a multiline text's height is not written
};

// Edits the platform text of the work id in KvxCtl's native text editor and writes the result to its
// host text or multiline text. S_OK once the editor ran, whether the user confirmed or cancelled;
// E_ACCESSDENIED on a locked layer; E_FAIL when the object is no platform text on a host text (a
// multiline text with fields included), or when the editor cannot be found, or when the host refused a
// value of the confirmed edit (reported). 0 or more means handled.
HRESULT EditNativeText(const kvsWorkID& id);

// Writes the record to its host entity (the editor's preview and the final write): nothing when the
// host object cannot be opened for write. With fit or aligned the record takes the adjusted height and
// width factor; with justify on a multiline text it takes the moved location as its position. S_FALSE
// when the host object cannot be opened for write; E_FAIL (reported) when the host refused an edited
// value, which keeps the host's own.
HRESULT ApplyNativeTextEdit(NativeTextEditRecord& record);

// The rotation of a host text or multiline text for the record, in [0, 2 pi): the angle of its text
// record's direction in the plane of the normal, from that plane's x axis (the host's angle 0). The
// platform text of a host text has its direction in the text's plane, so an unchanged edit keeps both
// the rotation and the plane.
double NativeTextRotation(const NativeTextEditRecord& record);
