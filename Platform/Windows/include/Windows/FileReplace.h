// Replacing a file without ever leaving a half-written one in its place.
#pragma once

#include <Windows/Types.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace kvs::standin {

// write(fd) fills an unpredictable temporary beside path ("<name>.saving-<16 hex digits>" from the
// system's random source, created O_EXCL|O_NOFOLLOW, never through an existing file or link, with the
// mode of the file it replaces), which is flushed and renamed over path (backup: the old file first
// becomes "<stem>.bak"); then the folder is flushed. A path that is a symbolic link is written
// through: everything happens beside the file the link finally names (FinalLinkTarget), and the link
// stays; links that go round are refused. False, with the temporary removed, when write
// answers false or any step fails.
KVS_WINDOWS_API bool ReplaceFile(const std::filesystem::path& path, const std::function<bool(int fd)>& write,
                                 bool backup = false);
// The path a symbolic link finally names, each link's relative text taken from the link's own folder;
// the path itself when it is no link, or when its links go round or run deeper than 40.
KVS_WINDOWS_API std::filesystem::path FinalLinkTarget(const std::filesystem::path& path);
// The system's error number of the step at which the last failed ReplaceFile call of this thread stopped
// (0 when write answered false, or when no call failed since the last take); taking it clears it.
KVS_WINDOWS_API int TakeReplaceError();
// Removes the temporaries ReplaceFile calls are writing at this moment. Async-signal-safe: for a
// program's SIGINT and SIGTERM handlers, so that an interrupted save leaves no temporary behind.
KVS_WINDOWS_API void RemoveTemporariesBeingWritten();
// ReplaceFile with the given bytes.
KVS_WINDOWS_API bool ReplaceFileBytes(const std::filesystem::path& path, std::string_view bytes);
// ReplaceFile with the parts' bytes one after the other, as if they were one text.
KVS_WINDOWS_API bool ReplaceFileParts(const std::filesystem::path& path,
                                      std::initializer_list<std::string_view> parts);

}  // namespace kvs::standin
