// Image loading: an uncompressed BMP decoder and the file loader that gives a GDI bitmap.
//
// Implementation notes: every length and offset read from the file is checked against what remains
// before it is used, in 64-bit arithmetic, so a damaged header is refused before anything is
// allocated. Fields a decoder needs nothing from (the file size, the image size, the resolution and
// the colour counts) are not checked: files in use often carry 0 or stale values there.
#include <KT/KtImage.h>

#include <Windows/Gdi.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <fstream>

namespace kvs::kt {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; later versions only add fields
constexpr std::int64_t kLargestSide = 65535;
constexpr std::uint64_t kLargestFile = 256ull << 20;

std::uint32_t U32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, BmpPixels& out) {
  out = BmpPixels{};
  if (!data || size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint64_t pixelOffset = U32(data + 10);
  const std::uint8_t* info = data + kFileHeaderSize;
  const std::uint64_t infoSize = U32(info);
  if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return false;
  const auto width = static_cast<std::int64_t>(static_cast<std::int32_t>(U32(info + 4)));
  const auto storedHeight = static_cast<std::int64_t>(static_cast<std::int32_t>(U32(info + 8)));
  const std::uint16_t planes = U16(info + 12);
  const std::uint16_t bits = U16(info + 14);
  const std::uint32_t compression = U32(info + 16);
  const std::int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
  if (planes != 1 || (bits != 24 && bits != 32) || compression != 0) return false;
  if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide) return false;
  const std::uint64_t bytesPerPixel = bits / 8;
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(height);
  if (pixelOffset < kFileHeaderSize + infoSize || pixelOffset > size || pixelBytes > size - pixelOffset) return false;

  out.width = static_cast<std::int32_t>(width);
  out.height = static_cast<std::int32_t>(height);
  out.pixels.resize(static_cast<std::size_t>(width * height));
  for (std::int64_t row = 0; row < height; ++row) {
    const std::int64_t stored = storedHeight < 0 ? row : height - 1 - row;
    const std::uint8_t* source = data + pixelOffset + static_cast<std::uint64_t>(stored) * stride;
    for (std::int64_t column = 0; column < width; ++column) {
      const std::uint8_t* pixel = source + static_cast<std::uint64_t>(column) * bytesPerPixel;
      out.pixels[static_cast<std::size_t>(row * width + column)] =
          static_cast<std::uint32_t>(pixel[0]) | static_cast<std::uint32_t>(pixel[1]) << 8 |
          static_cast<std::uint32_t>(pixel[2]) << 16;
    }
  }
  return true;
}

}  // namespace kvs::kt

HBITMAP KtLoadImageBitmap(LPCWSTR fileName) {
  if (!fileName) return nullptr;
  if (kvs::testing::faults().check("kt.image.load", kvs::standin::ToUtf8(fileName))) return nullptr;
  const std::optional<std::filesystem::path> path = kvs::standin::ToPosixPath(fileName);
  if (!path) return nullptr;
  std::ifstream in(*path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff length = in.tellg();
  if (length < 0 || static_cast<std::uint64_t>(length) > kvs::kt::kLargestFile) return nullptr;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return nullptr;
  kvs::kt::BmpPixels decoded;
  if (!kvs::kt::DecodeBmp(bytes.data(), bytes.size(), decoded)) return nullptr;
  return CreateBitmap(decoded.width, decoded.height, 1, 32, decoded.pixels.data());
}
