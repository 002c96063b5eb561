// The console: standard handles over descriptors 0-2, the wide write as UTF-8, and the console
// allocation calls that have nothing to do.
#include <Windows/Console.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// One object per standard descriptor; its address is the handle.
struct StdStream {
  int descriptor;
};
StdStream s_streams[3] = {{0}, {1}, {2}};

// The descriptor of a standard handle, -1 for any other handle.
int DescriptorOf(HANDLE handle) {
  for (StdStream& stream : s_streams)
    if (handle == &stream) return stream.descriptor;
  return -1;
}

bool WriteAll(int descriptor, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

HANDLE GetStdHandle(DWORD stdHandle) {
  int descriptor = -1;
  if (stdHandle == STD_INPUT_HANDLE) descriptor = 0;
  if (stdHandle == STD_OUTPUT_HANDLE) descriptor = 1;
  if (stdHandle == STD_ERROR_HANDLE) descriptor = 2;
  if (descriptor < 0) return INVALID_HANDLE_VALUE;
  if (fcntl(descriptor, F_GETFD) < 0) return nullptr;
  return &s_streams[descriptor];
}

BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD count, DWORD* written, LPVOID) {
  if (written) *written = 0;
  int descriptor = DescriptorOf(console);
  if (descriptor != 1 && descriptor != 2) return FALSE;
  if (!buffer && count > 0) return FALSE;
  std::string bytes =
      count ? kvs::standin::ToUtf8(std::u16string_view(static_cast<const WCHAR*>(buffer), count))
            : std::string();
  kvs::testing::record("win.console", "write", bytes);
  if (!WriteAll(descriptor, bytes)) return FALSE;
  if (written) *written = count;
  return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* read, LPVOID) {
  if (read) *read = 0;
  if (DescriptorOf(file) != 0 || (!buffer && size > 0)) return FALSE;
  ssize_t n = -1;
  do {
    n = ::read(0, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FALSE;
  if (read) *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL GetConsoleMode(HANDLE console, DWORD* mode) {
  if (mode) *mode = 0;
  const int descriptor = DescriptorOf(console);
  if (descriptor < 0 || !isatty(descriptor)) return FALSE;
  if (mode && descriptor == 0) *mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  return TRUE;
}

BOOL CompareObjectHandles(HANDLE first, HANDLE second) {
  const int a = DescriptorOf(first), b = DescriptorOf(second);
  struct stat one {};
  struct stat other {};
  if (a < 0 || b < 0 || fstat(a, &one) != 0 || fstat(b, &other) != 0) return FALSE;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

BOOL AllocConsole() {
  return TRUE;
}

BOOL AttachConsole(DWORD) {
  return TRUE;
}

BOOL FreeConsole() {
  return TRUE;
}
