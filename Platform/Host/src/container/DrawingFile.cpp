// The drawing container's file image and its byte form.
#include "container/DrawingFile.h"

#include "container/Bytes.h"
#include "container/Checksum.h"
#include "container/RecordCodec.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kvs::standin::host {

namespace {

constexpr std::size_t kMagicSize = sizeof(DrawingFile::kMagic) - 1;
constexpr std::size_t kChecksumSize = sizeof(std::uint32_t);
// The largest handle a file may hold: new objects take the handles after it without wrapping.
constexpr Adesk::UInt64 kMaxHandle = Adesk::UInt64(1) << 62;

void PutRecord(ByteWriter& out, std::span<const unsigned char> record) {
  out.Put(static_cast<std::uint32_t>(record.size()));
  out.PutBytes(record.data(), record.size());
}

// A length-prefixed record, checked item by item; its item count goes to items when given.
bool GetRecord(ByteReader& in, DrawingFile::Record& record, std::size_t* items = nullptr) {
  std::uint32_t size = 0;
  if (!in.Get(size) || size > in.Remaining()) return in.Fail();
  if (!RecordCodec::Check(in.Here(), size, items)) return in.Fail();
  record = DrawingFile::Record(in.Here(), size);
  return in.Take(size);
}

// A count of entries, each at least minEntry bytes long: refused when more than what remains.
bool GetCount(ByteReader& in, std::size_t minEntry, std::uint32_t& count) {
  if (!in.Get(count) || count > in.Remaining() / minEntry) return in.Fail();
  return true;
}

// A text's bytes as they stand in the file (a 32-bit unit count, then UTF-16 units), without copying.
bool GetTextBytes(ByteReader& in, std::string_view& bytes) {
  std::uint32_t units = 0;
  if (!in.Get(units) || units > in.Remaining() / sizeof(char16_t)) return in.Fail();
  bytes = std::string_view(reinterpret_cast<const char*>(in.Here()), units * sizeof(char16_t));
  return in.Take(bytes.size());
}

// The classes, and the index of each by the bytes of its name in the file.
bool GetClasses(ByteReader& in, DrawingFile& file, std::unordered_map<std::string_view, std::size_t>& byName) {
  std::uint32_t count = 0;
  if (!GetCount(in, 9, count)) return false;
  // The lists grow as the classes are read: a class takes more memory than its fewest bytes.
  file.classes.reserve(std::min<std::size_t>(count, in.Remaining() / sizeof(DrawingFile::Class)));
  for (std::size_t i = 0; i < count; ++i) {
    DrawingFile::Class entry;
    const unsigned char* name = in.Here();
    if (!in.GetText(entry.name)) return false;
    byName.emplace(std::string_view(reinterpret_cast<const char*>(name) + sizeof(std::uint32_t),
                                    entry.name.size() * sizeof(char16_t)),
                   i);
    if (!in.GetText(entry.parent) || !in.GetFlag(entry.entity)) return false;
    file.classes.push_back(std::move(entry));
  }
  file.classNames.reserve(count);
  for (const DrawingFile::Class& entry : file.classes) file.classNames.push_back(entry.name);
  return true;
}

bool GetObjects(ByteReader& in, DrawingFile& file, const std::unordered_map<std::string_view, std::size_t>& byName) {
  std::uint32_t count = 0;
  if (!GetCount(in, 25, count)) return false;
  // The list grows as the objects are read: an object takes more memory than its fewest bytes. Room
  // is made first for as many as would take no more memory than the bytes left.
  file.objects.reserve(std::min<std::size_t>(count, in.Remaining() / sizeof(DrawingFile::Object)));
  for (std::size_t i = 0; i < count; ++i) {
    DrawingFile::Object object;
    std::string_view className;
    if (!in.Get(object.handle) || !GetTextBytes(in, className) || !in.Get(object.owner) ||
        !in.GetFlag(object.erased) || !GetRecord(in, object.record, &object.items))
      return false;
    const auto found = byName.find(className);
    // Handles ascend (the table keeps its stubs in handle order) and leave room for the ones that follow.
    const Adesk::UInt64 previous = file.objects.empty() ? 0 : file.objects.back().handle;
    if (object.handle <= previous || object.handle > kMaxHandle || found == byName.end()) return in.Fail();
    object.classIndex = found->second;
    object.className = file.classNames[found->second];
    file.objects.push_back(std::move(object));
  }
  return true;
}

// The last four bytes hold the CRC-32 of every byte before them.
bool ChecksumMatches(std::span<const unsigned char> bytes) {
  if (bytes.size() < kMagicSize + sizeof(std::uint32_t) + kChecksumSize) return false;
  const std::size_t body = bytes.size() - kChecksumSize;
  std::uint32_t stored = 0;
  std::memcpy(&stored, bytes.data() + body, sizeof stored);
  return stored == Crc32(bytes.data(), body);
}

}  // namespace

const DrawingFile::Object* DrawingFile::Find(Adesk::UInt64 handle) const {
  const auto found = std::lower_bound(objects.begin(), objects.end(), handle,
                                      [](const Object& object, Adesk::UInt64 h) { return object.handle < h; });
  return found != objects.end() && found->handle == handle ? &*found : nullptr;
}

std::vector<unsigned char> DrawingFile::Serialise() const {
  std::size_t size = kMagicSize + 16 + kChecksumSize + header.size();
  for (const Class& entry : classes) size += 9 + 2 * (entry.name.size() + entry.parent.size());
  for (const Object& object : objects) size += 25 + 2 * object.className.size() + object.record.size();
  std::vector<unsigned char> bytes;
  bytes.reserve(size);
  ByteWriter out(bytes);
  PutStart(out, format, header, classes, objects.size());
  for (const Object& object : objects)
    PutObject(out, object.handle, object.className, object.owner, object.erased, object.record);
  out.Put(Crc32(bytes.data(), bytes.size()));
  return bytes;
}

void DrawingFile::PutStart(ByteWriter& out, std::uint32_t format, std::span<const unsigned char> header,
                           const std::vector<Class>& classes, std::size_t objectCount) {
  out.PutBytes(kMagic, kMagicSize);
  out.Put(format);
  PutRecord(out, header);
  out.Put(static_cast<std::uint32_t>(classes.size()));
  for (const Class& entry : classes) {
    out.PutText(entry.name);
    out.PutText(entry.parent);
    out.Put(static_cast<std::uint8_t>(entry.entity));
  }
  out.Put(static_cast<std::uint32_t>(objectCount));
}

void DrawingFile::PutObject(ByteWriter& out, Adesk::UInt64 handle, std::u16string_view className, Adesk::UInt64 owner,
                            bool erased, std::span<const unsigned char> record) {
  out.Put(handle);
  out.PutText(className);
  out.Put(owner);
  out.Put(static_cast<std::uint8_t>(erased));
  PutRecord(out, record);
}

Acad::ErrorStatus DrawingFile::CheckStart(std::span<const unsigned char> bytes,
                                          std::uint32_t expectedFormat) {
  ByteReader start(bytes.data(), bytes.size());
  if (!start.Take(kMagicSize) || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0)
    return Acad::eNotADrawingFile;
  std::uint32_t format = 0;
  if (!start.Get(format)) return Acad::eDamagedDrawing;
  return format == expectedFormat ? Acad::eOk : Acad::eBadDrawingVersion;
}

Acad::ErrorStatus DrawingFile::Parse(std::span<const unsigned char> bytes, std::uint32_t expectedFormat,
                                     DrawingFile& file) {
  file = DrawingFile{};
  if (Acad::ErrorStatus status = CheckStart(bytes, expectedFormat); status != Acad::eOk) return status;
  if (!ChecksumMatches(bytes)) return Acad::eDamagedDrawing;
  file.format = expectedFormat;
  // The rest up to the checksum.
  ByteReader in(bytes.data(), bytes.size() - kChecksumSize);
  in.Take(kMagicSize + sizeof(file.format));
  Record header;
  std::unordered_map<std::string_view, std::size_t> classes;
  if (!GetRecord(in, header) || !GetClasses(in, file, classes) || !GetObjects(in, file, classes) || !in.AtEnd()) {
    file = DrawingFile{};
    return Acad::eDamagedDrawing;
  }
  file.header.assign(header.begin(), header.end());
  return Acad::eOk;
}

}  // namespace kvs::standin::host
