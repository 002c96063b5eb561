// The drawing container's file image: what a drawing file holds, and its byte form.
#pragma once

#include <Host/AcBase.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin::host {

class ByteWriter;

// Implementation notes: the file is the magic "KVSHOSTDB", the format number (32-bit), the header
// record (32-bit length, then typed items), the classes that have instances (32-bit count; each its
// name, its parent's name and an entity flag byte), then the objects (32-bit count; each its handle
// (64-bit), class name, owner handle (64-bit), erased flag byte, and its record: a 32-bit length and
// typed items), and last the CRC-32 of every byte before it (32-bit). Text is a 32-bit unit count and
// UTF-16 units; numbers are little-endian. Records are in RecordCodec's form.
struct DrawingFile {
  // An object's record: bytes within the image it was parsed from (or any that outlive the file).
  struct Record : std::span<const unsigned char> {
    using std::span<const unsigned char>::span;
    void clear() { *this = Record(); }
  };
  struct Class {
    std::u16string name;
    std::u16string parent;
    bool entity = false;
  };
  struct Object {
    Adesk::UInt64 handle = 0;
    std::u16string_view className;  // Parse points it at its class's entry in classNames
    Adesk::UInt64 owner = 0;
    bool erased = false;
    Record record;
    std::size_t items = 0;       // the record's item count, set by Parse
    std::size_t classIndex = 0;  // into classes, set by Parse
  };

  static constexpr char kMagic[] = "KVSHOSTDB";  // written without its terminator
  // The fixed start: the magic and the format number.
  static constexpr std::size_t kStartSize = sizeof(kMagic) - 1 + sizeof(std::uint32_t);
  // The largest file a reader takes in (1 GiB); the format itself declares no total size.
  static constexpr std::uint64_t kMaxFileSize = std::uint64_t(1) << 30;
  std::uint32_t format = 0;
  std::vector<unsigned char> header;
  std::vector<Class> classes;
  // The class names as parsed, for the objects' className views: kept apart from classes, so that a
  // change to classes leaves every view valid. Moving the file keeps them; a copy's views name the
  // original's, so a file is not copied.
  std::vector<std::u16string> classNames;
  std::vector<Object> objects;

  DrawingFile() = default;
  DrawingFile(DrawingFile&&) = default;
  DrawingFile& operator=(DrawingFile&&) = default;
  DrawingFile(const DrawingFile&) = delete;
  DrawingFile& operator=(const DrawingFile&) = delete;

  // The object of the handle; null when the file holds none (objects are in handle order once parsed).
  const Object* Find(Adesk::UInt64 handle) const;
  // The byte form.
  std::vector<unsigned char> Serialise() const;
  // The byte form's start: the magic, the format, the header record, the classes and the object count.
  static void PutStart(ByteWriter& out, std::uint32_t format, std::span<const unsigned char> header,
                       const std::vector<Class>& classes, std::size_t objectCount);
  // One object's byte form.
  static void PutObject(ByteWriter& out, Adesk::UInt64 handle, std::u16string_view className,
                        Adesk::UInt64 owner, bool erased, std::span<const unsigned char> record);
  // Checks the fixed start of a byte form (the first kStartSize bytes, or fewer when the file is
  // shorter): eNotADrawingFile without the magic, eDamagedDrawing when the format number is cut,
  // eBadDrawingVersion for a format other than expected.
  static Acad::ErrorStatus CheckStart(std::span<const unsigned char> bytes, std::uint32_t expectedFormat);
  // Reads and checks the whole byte form (the records stay within the bytes, which must outlive the file):
  // eNotADrawingFile without the magic, eBadDrawingVersion for a format other than expected, eDamagedDrawing
  // for a checksum that does not match (checked before the rest is read), a count or length past the end, a
  // record that is not well-formed, an object whose class is not listed, a handle not above the one before
  // (so none is null or repeated) or above 2^62, or bytes after the last object. Nothing is allocated for a
  // count or length that does not fit what remains.
  static Acad::ErrorStatus Parse(std::span<const unsigned char> bytes, std::uint32_t expectedFormat,
                                 DrawingFile& file);
};

}  // namespace kvs::standin::host
