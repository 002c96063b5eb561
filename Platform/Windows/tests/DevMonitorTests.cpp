// Tests of the developer monitor: record decoding, and that tests never get a monitor of their own.
#include "user/DevMonitor.h"

#include <Windows/Kernel.h>
#include <Windows/User.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {
namespace KVS_UNITY_ID {

struct Fields {
  const char16_t* text;
  std::uint32_t textLength;
  const char* file;
  std::uint32_t fileLength;
  std::uint32_t line;
  std::uint32_t marker = 1929;
};

// A 72-byte record as a sender lays it out.
std::array<unsigned char, 72> MakeRecord(const Fields& f) {
  std::array<unsigned char, 72> record{};
  auto put = [&record](std::size_t offset, const auto& value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
  };
  static const char16_t program[] = u"host.exe";
  put(0, std::uint32_t{4242});
  put(4, std::uint32_t{17});
  put(8, f.textLength);
  put(16, f.text);
  put(24, f.fileLength);
  put(32, f.file);
  put(40, f.line);
  put(44, std::uint32_t{0xC080100});
  put(48, std::uint32_t{0x0000BE});
  put(52, f.marker);
  put(56, static_cast<const char16_t*>(program));
  put(64, std::uint32_t{8});
  return record;
}

TEST(DevMonitor, DecodesRecordsDefensively) {
  const char16_t text[] = u"ERROR 'no layer'";
  const char file[] = "Layers.cpp";
  struct Case {
    const char* name;
    Fields fields;
    std::optional<std::string> line;
  } cases[] = {
      {"full", {text, 16, file, 10, 88}, "[4242:17] ERROR 'no layer'  (Layers.cpp:88) cat=0xC080100 colour=0x0000BE"},
      {"no file", {text, 16, nullptr, 0, 0}, "[4242:17] ERROR 'no layer' cat=0xC080100 colour=0x0000BE"},
      {"lengths past the terminators", {text, 4000, file, 9000, 5},
       "[4242:17] ERROR 'no layer'  (Layers.cpp:5) cat=0xC080100 colour=0x0000BE"},
      {"short lengths", {text, 5, file, 6, 5}, "[4242:17] ERROR  (Layers:5) cat=0xC080100 colour=0x0000BE"},
      {"no text", {nullptr, 3, nullptr, 0, 0}, "[4242:17]  cat=0xC080100 colour=0x0000BE"},
      {"Cyrillic", {u"\u0421\u043B\u043E\u0439", 4, nullptr, 0, 0},
       "[4242:17] \xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB9 cat=0xC080100 colour=0x0000BE"},
      {"wrong marker", {text, 16, file, 10, 88, 1930}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = MakeRecord(c.fields);
    EXPECT_EQ(kvs::standin::DecodeMonitorRecord(record.data()), c.line);
  }
  EXPECT_EQ(kvs::standin::DecodeMonitorRecord(nullptr), std::nullopt);
}

// Even with the variable set, a test sees only the "_indebmon" windows it makes itself.
TEST(DevMonitor, NeverStartsInTests) {
  kvs::standin::SetEnvironmentOverlay(u"KVS_DEBUG_MONITOR", u"1");
  EXPECT_EQ(FindWindowW(u"_indebmon", nullptr), nullptr);
  EXPECT_EQ(FindWindowA("_indebmon", nullptr), nullptr);

  WNDCLASSW monitorClass{};
  monitorClass.lpfnWndProc = DefWindowProcW;
  monitorClass.lpszClassName = u"_INDEBMON";
  ASSERT_NE(RegisterClassW(&monitorClass), 0);
  HWND window = CreateWindowExW(0, u"_indebmon", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FindWindowA("_indebmon", nullptr), window);
  kvs::standin::SetEnvironmentOverlay(u"KVS_DEBUG_MONITOR", std::nullopt);
}

}  // namespace KVS_UNITY_ID
}  // namespace
