// GUID generation (random in programs, numbered in tests) and the registry text form of GUIDs.
#include <Windows/Com.h>
#include <Windows/ComTask.h>
#include <Windows/Testing/Guids.h>
#include <Windows/Testing/Testing.h>

#include "com/SystemGuid.h"

#include <cstdlib>

namespace kvs::standin {
namespace {

// Makes GUIDs and converts them to and from the braced registry text. CoCreateGuid takes a system
// GUID in programs; under the test main it builds one from a counter that the Windows reset puts
// back to its first value. StringFromGUID2 writes the form that ParseGuid reads, both using the
// same fixed offsets. StringFromCLSID puts that text in a block from CoTaskMemAlloc, which the
// caller releases with CoTaskMemFree.
constexpr std::uint64_t kFirstTestGuid = 1;
constexpr std::uint64_t kTestGuidMask = 0xFFFFFFFFFFFFull;  // the 48 bits the text shows

std::uint64_t gNextTestGuid = kFirstTestGuid;

// The first use under the test main registers the reset that numbers each test's GUIDs from 1.
void registerResetOnce() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.guids",
                              [] { gNextTestGuid = kFirstTestGuid; });
}

int HexValue(WCHAR ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  return -1;
}

// Reads `digits` hex digits at text[at]; false when one is not a hex digit.
bool ReadHex(LPCWSTR text, int at, int digits, std::uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return false;
    // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return true;
}

void WriteHex(LPWSTR out, std::uint64_t value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Fills from the right, so short values get leading zeros: 0x2A in 4 digits is "002A". No
  // terminator is written.
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
}

// The positions of the dashes and the closing brace in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr int kDashes[] = {9, 14, 19, 24};

HRESULT ParseGuid(LPCWSTR text, GUID* guid) {
  if (!guid) return E_INVALIDARG;
  *guid = GUID_NULL;
  // From here on a failure leaves the result at GUID_NULL, as the fields are filled only once the
  // whole text is accepted.
  if (!text || text[0] != u'{') return E_INVALIDARG;
  // Stops at the first terminator, so the fixed offsets used below stay inside a short text.
  for (int i = 1; i < KVS_GUID_TEXT_LENGTH; ++i)
    if (!text[i]) return E_INVALIDARG;
  for (int dash : kDashes)
    if (text[dash] != u'-') return E_INVALIDARG;
  // Text after the closing brace is refused too.
  if (text[37] != u'}' || text[38] != 0) return E_INVALIDARG;
  std::uint64_t data1, data2, data3, clock, node;
  if (!ReadHex(text, 1, 8, data1) || !ReadHex(text, 10, 4, data2) || !ReadHex(text, 15, 4, data3) ||
      !ReadHex(text, 20, 4, clock) || !ReadHex(text, 25, 12, node))
    return E_INVALIDARG;
  guid->Data1 = static_cast<std::uint32_t>(data1);
  guid->Data2 = static_cast<std::uint16_t>(data2);
  guid->Data3 = static_cast<std::uint16_t>(data3);
  // The fourth group is stored high byte first: "8A3C" gives 0x8A, then 0x3C.
  guid->Data4[0] = static_cast<std::uint8_t>(clock >> 8);
  guid->Data4[1] = static_cast<std::uint8_t>(clock);
  // Takes the low byte first, so the last two digits of the text land in Data4[7].
  for (int i = 7; i >= 2; --i, node >>= 8) guid->Data4[i] = static_cast<std::uint8_t>(node);
  return S_OK;
}

}  // namespace
}  // namespace kvs::standin

using namespace kvs::standin;

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  if (!kvs::testing::active()) {
    *guid = NewSystemGuid();
    return S_OK;
  }
  registerResetOnce();
  *guid = kvs::testing::testGuid(gNextTestGuid);
  // After the highest 48-bit number the counter goes on from 0.
  gNextTestGuid = (gNextTestGuid + 1) & kTestGuidMask;
  return S_OK;
}

int StringFromGUID2(REFGUID guid, LPWSTR buffer, int bufferLength) {
  // The buffer needs 39 units, 38 for the text and one for the terminator; a smaller one is left
  // unwritten.
  if (!buffer || bufferLength < KVS_GUID_TEXT_LENGTH + 1) return 0;
  buffer[0] = u'{';
  WriteHex(buffer + 1, guid.Data1, 8);
  WriteHex(buffer + 10, guid.Data2, 4);
  WriteHex(buffer + 15, guid.Data3, 4);
  WriteHex(buffer + 20, guid.Data4[0], 2);
  WriteHex(buffer + 22, guid.Data4[1], 2);
  // Byte 2 goes to offset 25 and byte 7 to offset 35, ending just before the brace at 37.
  for (int i = 2; i < 8; ++i) WriteHex(buffer + 25 + 2 * (i - 2), guid.Data4[i], 2);
  for (int dash : kDashes) buffer[dash] = u'-';
  buffer[37] = u'}';
  buffer[38] = 0;
  return KVS_GUID_TEXT_LENGTH + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPWSTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPWSTR>(CoTaskMemAlloc((KVS_GUID_TEXT_LENGTH + 1) * sizeof(WCHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *text, KVS_GUID_TEXT_LENGTH + 1);
  return S_OK;
}

LPVOID CoTaskMemAlloc(std::size_t size) {
  // malloc(0) may answer null, which a caller would take for lack of memory, so one byte is
  // requested instead.
  return std::malloc(size ? size : 1);
}

void CoTaskMemFree(LPVOID block) {
  std::free(block);
}

HRESULT IIDFromString(LPCWSTR text, IID* iid) {
  return ParseGuid(text, iid);
}

HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid) {
  return ParseGuid(text, clsid);
}

namespace kvs::testing {

void setGuidSeed(std::uint64_t nextNumber) {
  // Registers the reset here as well, so a seed set before the first CoCreateGuid is still undone
  // by it.
  registerResetOnce();
  gNextTestGuid = nextNumber & kTestGuidMask;
}

std::uint64_t guidSeed() {
  return gNextTestGuid;
}

}  // namespace kvs::testing
