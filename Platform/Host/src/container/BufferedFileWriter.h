// The drawing container's buffered file writer, checksumming the bytes as they go out.
#pragma once

#include "container/Bytes.h"

#include <cstdint>
#include <vector>

namespace kvs::standin::host {

// Collects bytes in a buffer and writes it to the descriptor whenever it passes a chunk, keeping the
// CRC-32 of everything written; Finish appends that checksum and writes the rest. Once a write fails
// every later call fails too.
class BufferedFileWriter {
 public:
  explicit BufferedFileWriter(int fd);

  // Where the next bytes are put.
  ByteWriter& Out() { return m_out; }
  // Writes the buffer out when it holds a chunk or more; false once a write failed.
  bool Spill();
  // Appends the CRC-32 of every byte before it and writes everything; false once a write failed.
  bool Finish();
  // The system's error number of the write that failed (0 while none has).
  int Error() const { return m_error; }

 private:
  bool WriteBuffer();

  int m_fd;
  std::vector<unsigned char> m_buffer;
  ByteWriter m_out;
  std::uint32_t m_crc = 0;
  bool m_ok = true;
  int m_error = 0;
};

}  // namespace kvs::standin::host
