// The parameter object of older drawings: it carried the document's parameter data before the named
// stream "KVS_PARAMS_DATA" did. Reading one moves its data into that stream of the drawing being read
// and queues the object for erasure once the drawing is open.
#pragma once

#include <Host/AcDb.h>

#include <cstdint>

// The only record version, and the largest payload a record may claim (bytes).
inline constexpr std::int32_t kKvxParamsVersion = 1;
inline constexpr std::uint32_t kKvxParamsMaxLength = 0x10000000;
// The named stream the payload becomes.
inline constexpr const WCHAR* kKvxParamsStream = u"KVS_PARAMS_DATA";

class AcDbKvxParams : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbKvxParams)
  // The pseudo-constructor the host is given.
  static AcRxObject* pseudoConstructor();

  // The host fields, then Int32 version 1, UInt32 length (not 0) and length bytes of stream data,
  // which go to "KVS_PARAMS_DATA" of the drawing being read; the id is queued (gLegacyParamIds).
  // 301 for another version, an empty or oversized payload or a filer error; eOk also when the
  // stream cannot be made or stored.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
};
