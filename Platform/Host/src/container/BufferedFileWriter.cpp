// The drawing container's buffered file writer, checksumming the bytes as they go out.
#include "container/BufferedFileWriter.h"

#include "container/Checksum.h"

#include <unistd.h>

#include <cerrno>

namespace kvs::standin::host {

namespace {

constexpr std::size_t kChunk = std::size_t(1) << 20;
// Most drawings are far smaller than a chunk: the buffer starts small and grows up to a chunk and a bit.
constexpr std::size_t kFirstReserve = std::size_t(1) << 16;

// 0, or the system's error number of the write that failed.
int WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

BufferedFileWriter::BufferedFileWriter(int fd) : m_fd(fd), m_out(m_buffer) { m_buffer.reserve(kFirstReserve); }

bool BufferedFileWriter::Spill() { return m_buffer.size() < kChunk ? m_ok : WriteBuffer(); }

bool BufferedFileWriter::Finish() {
  if (m_ok) m_out.Put(Crc32(m_crc, m_buffer.data(), m_buffer.size()));
  return WriteBuffer();
}

bool BufferedFileWriter::WriteBuffer() {
  if (m_ok) {
    m_crc = Crc32(m_crc, m_buffer.data(), m_buffer.size());
    m_error = WriteAll(m_fd, m_buffer.data(), m_buffer.size());
    m_ok = m_error == 0;
  }
  m_buffer.clear();
  return m_ok;
}

}  // namespace kvs::standin::host
