// Damaged copies of a saved drawing for the damage walks. Never included by the system's own code.
#pragma once

#include <Host/AcBase.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kvs::testing::host {

// One damaged copy: how it was made ("cut", "flip", "huge") and where.
struct Damage {
  const char* kind;
  std::size_t offset;
  std::string Describe() const { return std::string(kind) + " at " + std::to_string(offset); }
};

// Calls visit(damage, bytes) for every truncation of good (0 to size - 1 bytes kept), every byte with all
// its bits flipped, and 0x7FFFFFFF and 0xFFFFFFFF written over the four bytes at every offset.
template <class Visit>
void ForEachDamage(const std::vector<unsigned char>& good, Visit visit) {
  std::vector<unsigned char> copy;
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    copy.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    visit(Damage{"cut", cut}, copy);
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    copy = good;
    copy[at] ^= 0xFF;
    visit(Damage{"flip", at}, copy);
  }
  for (const std::uint32_t huge : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
    for (std::size_t at = 0; at + sizeof huge <= good.size(); ++at) {
      copy = good;
      std::memcpy(copy.data() + at, &huge, sizeof huge);
      visit(Damage{huge == 0x7FFFFFFFu ? "huge 0x7FFFFFFF" : "huge 0xFFFFFFFF", at}, copy);
    }
  }
}

// A fresh checksum in place of a drawing file's last four bytes, so damage reaches the checks behind it;
// fewer than four bytes stay as they are.
KVS_HOST_API void resealDrawing(std::vector<unsigned char>& bytes);

// Writes the bytes as the whole file, unbuffered; false when the file cannot be written. Walks give each
// variant a new file: rewriting one file makes the file system flush it on every close.
inline bool writeDrawingFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::setvbuf(file, nullptr, _IONBF, 0);
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace kvs::testing::host
