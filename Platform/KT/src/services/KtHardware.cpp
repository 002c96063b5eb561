// Ordinal 634: the computer's hardware configuration as text for people.
#include <KT/KtServices.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "services/KtServicesState.h"

namespace {

// /proc/cpuinfo grows with the processor count; the model name is in the first processor's block.
constexpr std::size_t kCpuinfoReadLimit = 256 * 1024;
// Longer model names are cut here.
constexpr std::size_t kModelNameLimit = 256;

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string ReadCpuinfo() {
  std::ifstream in("/proc/cpuinfo", std::ios::binary);
  // Files under /proc report no useful size, so a fixed buffer is filled and then cut to the bytes
  // really read. If the file cannot be opened, that count is 0 and the text comes back empty.
  std::string text(kCpuinfoReadLimit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string Megabytes(unsigned long long count, unsigned int unit) {
  // A unit of 0 counts as one byte. The division drops the remainder, so 1572864 bytes read as "1
  // MB".
  const unsigned long long bytes = count * (unit ? unit : 1);
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}

}  // namespace

namespace kvs::standin::kt {

// Takes the first "model name" line with a value: "model name\t: Test CPU" gives "Test CPU".
// Returns empty text when there is none.
std::u16string CpuModelName(std::string_view cpuinfo) {
  while (!cpuinfo.empty()) {
    const std::size_t end = cpuinfo.find('\n');
    const std::string_view line = cpuinfo.substr(0, end);
    // Without a final newline the whole rest is consumed, which ends the loop.
    cpuinfo.remove_prefix(end == std::string_view::npos ? cpuinfo.size() : end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "model name") continue;
    std::string_view value = Trim(line.substr(colon + 1));
    if (value.empty()) continue;
    return FromUtf8(value.substr(0, kModelNameLimit));
  }
  return {};
}

// A failed system query leaves out its own lines and the rest still follow; the processor line is
// written in either case.
std::u16string ReadHardwareText() {
  std::u16string text;
  const auto line = [&](const std::u16string& label, const std::u16string& value) {
    text += label + u": " + value + u"\r\n";
  };
  utsname names{};
  if (uname(&names) == 0)
    line(u"Operating system", FromUtf8(std::string(names.sysname) + " " + names.release + " " + names.version +
                                       " (" + names.machine + ")"));
  const std::u16string model = CpuModelName(ReadCpuinfo());
  line(u"Processor", model.empty() ? u"unknown" : model);
  if (const long count = sysconf(_SC_NPROCESSORS_ONLN); count > 0)
    line(u"Processors", FromUtf8(std::to_string(count)));
  // The struct keyword is required, since the function of the same name hides the type.
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    line(u"Memory", FromUtf8(Megabytes(info.totalram, info.mem_unit) + ", free " +
                             Megabytes(info.freeram, info.mem_unit)));
    line(u"Swap", FromUtf8(Megabytes(info.totalswap, info.mem_unit) + ", free " +
                           Megabytes(info.freeswap, info.mem_unit)));
  }
  return text;
}

}  // namespace kvs::standin::kt

// Under the test main both result and text come from the service state, so tests do not depend on
// the machine they run on. The caller's string is emptied first and filled only on success, so a
// failure leaves it empty.
HRESULT KtGetHardwareText(KvsStringW* text, DWORD) {
  if (!text) return E_POINTER;
  text->Empty();
  std::u16string answer;
  HRESULT result = S_OK;
  if (kvs::testing::active()) {
    const auto& services = kvs::standin::kt::Services();
    result = services.hardwareResult;
    answer = services.hardwareText;
    char hex[16];
    // The cast prints a failing HRESULT as its bit pattern, E_FAIL as 0x80004005; with the
    // terminator that takes 11 of the 16 characters.
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(result));
    kvs::testing::record("kt.services", "hardwareText", hex);
  } else {
    answer = kvs::standin::kt::ReadHardwareText();
    if (answer.empty()) result = E_FAIL;
  }
  if (SUCCEEDED(result)) *text = KvsStringW(answer.c_str(), static_cast<int>(answer.size()));
  return result;
}
