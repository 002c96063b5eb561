// Image loading: BMP decoding of every accepted layout, refusals, damage and the file loader.
#include <KT/KtImage.h>
#include <Windows/Gdi.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::kt::BmpPixels;
using kvs::kt::DecodeBmp;

// 3 x 2 pixels, rows from the top.
const std::vector<std::uint32_t> kPixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};

// Appends the low bytes of the value, lowest first, which is the byte order of BMP fields.
// Put(out, 54) adds 36 00 00 00 in hex, and with bytes = 2 the upper half is dropped.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A BMP of kPixels: 24 or 32 bits, rows bottom-up or top-down.
std::vector<std::uint8_t> Bmp(int bits, bool topDown, std::uint32_t compression = 0) {
  const int width = 3, height = 2;
  // Rows are padded to a multiple of 4 bytes. At 24 bits, (72 + 31) / 32 * 4 = 12, so 9 pixel
  // bytes get 3 of padding; at 32 bits the 12 pixel bytes need none. Both layouts therefore make a
  // file of 54 + 24 = 78 bytes.
  const int stride = (width * bits + 31) / 32 * 4;
  std::vector<std::uint8_t> out = {'B', 'M'};
  Put(out, static_cast<std::uint32_t>(54 + stride * height));
  Put(out, 0);
  // The pixels start after the 14-byte file header and the 40-byte info header. This field sits at
  // byte 10, where a case below overwrites it.
  Put(out, 54);
  Put(out, 40);
  Put(out, width);
  // A negative height marks rows stored from the top; -2 is written as 0xFFFFFFFE.
  Put(out, static_cast<std::uint32_t>(topDown ? -height : height));
  Put(out, 1, 2);
  Put(out, static_cast<std::uint32_t>(bits), 2);
  Put(out, compression);
  // The last five info header fields stay zero; their 20 bytes complete the 40 declared above.
  for (int i = 0; i < 5; ++i) Put(out, 0);
  for (int r = 0; r < height; ++r) {
    // Bottom-up files hold the last row first, so r = 0 writes row 1 and the pixel data begins
    // with 0xA0B0C0.
    const int row = topDown ? r : height - 1 - r;
    std::size_t start = out.size();
    // Low byte first gives blue, green, red. At 32 bits the fourth byte is 0, since no value in
    // kPixels uses its top byte.
    for (int column = 0; column < width; ++column) Put(out, kPixels[static_cast<std::size_t>(row * width + column)], bits / 8);
    while (out.size() - start < static_cast<std::size_t>(stride)) out.push_back(0);
  }
  return out;
}

bool Decode(const std::vector<std::uint8_t>& bytes, BmpPixels& out) { return DecodeBmp(bytes.data(), bytes.size(), out); }

TEST(KtImage, DecodesEveryAcceptedLayoutAndRefusesTheRest) {
  // Takes the bytes by value, so each case damages its own copy and the valid file stays intact.
  // The offsets used below are 0 signature, 10 pixel offset, 14 header size, 18 width and 22
  // height.
  const auto setU32 = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  std::vector<std::uint8_t> palette = Bmp(24, false);
  // Byte 28 is the low byte of the bits-per-pixel field, so 24 becomes 8 while the rest of the
  // file stays as it was.
  palette[28] = 8;  // 8 bits a pixel: a palette file
  const std::vector<std::uint8_t> valid = Bmp(24, false);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  };
  // Each refused file differs from an accepted layout in one respect, so a failure points at one
  // check. The sizes are picked to strain the arithmetic: 0x7FFFFFFF times the bytes per pixel
  // overflows 32 bits, and 0x80000000 is the one height whose sign cannot be flipped in 32 bits.
  const Case cases[] = {
      {"24-bit bottom-up", Bmp(24, false), true},
      {"24-bit top-down", Bmp(24, true), true},
      {"32-bit bottom-up", Bmp(32, false), true},
      {"32-bit top-down", Bmp(32, true), true},
      {"truncated pixels", std::vector<std::uint8_t>(valid.begin(), valid.end() - 1), false},
      {"truncated header", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 30), false},
      {"header size past the end", setU32(valid, 14, 0x7FFFFFF0), false},
      {"pixel offset past the end", setU32(valid, 10, 0xFFFFFFF0), false},
      {"pixel offset inside the header", setU32(valid, 10, 20), false},
      {"huge width", setU32(valid, 18, 0x7FFFFFFF), false},
      {"huge negative height", setU32(valid, 22, 0x80000000), false},
      {"zero width", setU32(valid, 18, 0), false},
      {"run-length compressed", Bmp(24, false, 1), false},
      {"bit fields", Bmp(32, false, 3), false},
      {"palette", palette, false},
      {"no signature", setU32(valid, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpPixels decoded;
    // A copy of exactly the file's size, so a read past it shows under the sanitizers.
    std::vector<std::uint8_t> exact(c.bytes);
    exact.shrink_to_fit();
    ASSERT_EQ(Decode(exact, decoded), c.accepted);
    if (!c.accepted) {
      // A refusal must leave no pixels behind, so a caller cannot mistake a partial decode for a
      // picture.
      EXPECT_TRUE(decoded.pixels.empty());
      continue;
    }
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    // One expected vector serves all four layouts: the result has rows from the top, no padding,
    // and a zero top byte whatever the file's order or depth.
    EXPECT_EQ(decoded.pixels, kPixels);
  }
}

// Every truncation and every single-bit flip of a small valid file. A truncation is always refused.
// BMP carries no check data, so a flip in the pixels or in a field the decoder ignores loads; any
// load is of the file's declared size and nothing is read past the buffer.
TEST(KtImage, DamagedFilesNeverReadPastTheBuffer) {
  const std::vector<std::uint8_t> valid = Bmp(24, false);
  // Runs from 0 to 77 bytes, stopping short of the whole file, which would decode.
  for (std::size_t length = 0; length < valid.size(); ++length) {
    std::vector<std::uint8_t> cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    cut.shrink_to_fit();
    BmpPixels decoded;
    EXPECT_FALSE(Decode(cut, decoded)) << "truncated to " << length;
    EXPECT_TRUE(decoded.pixels.empty());
  }
  for (std::size_t at = 0; at < valid.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<std::uint8_t> flipped(valid);
      // Flips one bit, giving 78 * 8 = 624 files. Either outcome can be right: a width of 3 turned
      // into 2 still has enough pixel data behind it, so only the consistency of the result is
      // checked.
      flipped[at] = static_cast<std::uint8_t>(flipped[at] ^ (1 << bit));
      BmpPixels decoded;
      if (!Decode(flipped, decoded)) {
        EXPECT_TRUE(decoded.pixels.empty());
        continue;
      }
      EXPECT_EQ(decoded.pixels.size(), static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height));
      // From byte 54 on only pixels and row padding are touched, so the header still says 3 wide.
      if (at >= 54) {
        EXPECT_EQ(decoded.width, 3) << "a pixel flip keeps the size";
      }
    }
  }
}

TEST(KtImage, LoadsAFileAsABitmap) {
  const std::filesystem::path file = kvs::testing::scratch() / "picture.bmp";
  const std::vector<std::uint8_t> bytes = Bmp(32, true);
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the loader opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  const std::u16string name = file.u16string();
  HBITMAP bitmap = KtLoadImageBitmap(name.c_str());
  ASSERT_NE(bitmap, nullptr);
  BITMAP described{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof described, &described), static_cast<int>(sizeof described));
  EXPECT_EQ(described.bmWidth, 3);
  EXPECT_EQ(described.bmHeight, 2);
  std::vector<std::uint32_t> pixels(6);
  // 24 bytes are 3 * 2 pixels of 4 bytes each, which also shows that the bitmap is 32 bits deep
  // with its top row first.
  EXPECT_EQ(GetBitmapBits(bitmap, 24, pixels.data()), 24);
  EXPECT_EQ(pixels, kPixels);
  EXPECT_TRUE(DeleteObject(bitmap));

  // The same file loaded a moment ago, so the null below comes from the injected fault and not
  // from the contents.
  kvs::testing::faults().failNth("kt.image.load", 1);
  EXPECT_EQ(KtLoadImageBitmap(name.c_str()), nullptr) << "an unreadable file";
  const std::u16string missing = (kvs::testing::scratch() / "none.bmp").u16string();
  EXPECT_EQ(KtLoadImageBitmap(missing.c_str()), nullptr);
  // Holds only because the bitmap was deleted above and neither failed load left a GDI object
  // behind.
  EXPECT_EQ(kvs::testing::gdi::liveObjects(), kvs::testing::gdi::Counts{});
}

}  // namespace KVS_UNITY_ID
}  // namespace
