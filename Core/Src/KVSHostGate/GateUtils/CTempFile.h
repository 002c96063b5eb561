// A new temporary file in the process's temporary folder, deleted with its holder.
#pragma once

#include <Windows/Kernel.h>
#include <Windows/Types.h>

#include <cstddef>
#include <string>

class CTempFile {
 public:
  // Makes a new empty file (mode 0600) whose name starts with the prefix; valid() answers false when
  // the folder or the file cannot be had.
  explicit CTempFile(const WCHAR* prefix);
  // Deletes the file, whatever became of it.
  ~CTempFile();
  CTempFile(const CTempFile&) = delete;
  CTempFile& operator=(const CTempFile&) = delete;

  bool valid() const { return m_name[0] != u'\0'; }
  // The file's full name (empty when not valid).
  const WCHAR* name() const { return m_name; }
  // The file's whole content into bytes; false when it cannot be read whole.
  bool Read(std::string& bytes) const;
  // Replaces the file's content with size bytes, keeping its mode; false when not all were written.
  bool Write(const void* data, std::size_t size) const;

 private:
  WCHAR m_name[MAX_PATH] = {};
};
