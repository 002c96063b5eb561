// Replacing a file without ever leaving a half-written one in its place.
#pragma once

#include <Windows/Types.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace kvs::standin {

// write(fd) fills an unpredictable temporary beside path ("<name>.saving-<16 hex digits>" from the
// system's random source, made by CreateFileBeingWritten, never through an existing file or link, with
// the mode of the file it replaces), which is flushed and renamed over path (backup: the old file first
// becomes "<stem>.bak"); then the folder is flushed. Interrupts wait from the first rename to the last,
// and once the old file has moved the new one is no longer removed as a temporary: an interrupt never
// leaves path absent. A path that is a symbolic link is written through: everything happens beside the
// file the link finally names (FinalLinkTarget), and the link stays; links that go round are refused.
// False, with the temporary removed, when write answers false or any step fails (a backup that moved
// is moved back; when that fails too the finished temporary is kept).
KVS_WINDOWS_API bool ReplaceFile(const std::filesystem::path& path, const std::function<bool(int fd)>& write,
                                 bool backup = false);
// The path a symbolic link finally names, each link's relative text taken from the link's own folder;
// the path itself when it is no link, or when its links go round or run deeper than 40.
KVS_WINDOWS_API std::filesystem::path FinalLinkTarget(const std::filesystem::path& path);
// The system's error number of the step at which the last failed ReplaceFile call of this thread stopped
// (when write answered false, errno as write left it, 0 when it set none; 0 when no call failed since
// the last take); taking it clears it.
KVS_WINDOWS_API int TakeReplaceError();

// The table of files being written: temporaries that are to be removed when the process is interrupted
// (SIGINT, SIGTERM, SIGHUP). Its fixed entries are read by a signal handler without allocation or lock.
// While the table holds an entry, each of those signals whose disposition is not "ignore" goes to the
// table's handler, which keeps errno, removes every file of the table (and its SQLite journal, for an
// entry made with journal), then hands the signal on to the disposition it found: an earlier handler is
// called; the default action ends the process as the signal would have. An ignored signal stays
// ignored and removes nothing. The earlier dispositions are put back once the table is empty again.

// Creates path (open with flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC and mode) and enters it in
// the table, with SIGINT, SIGTERM and SIGHUP blocked from before the open until it is entered, so that no
// interrupt can leave it. The descriptor, or -1 with errno set and nothing entered. entry: the file's
// entry for FileWritten, -1 when the table is full or the name too long (an interrupt then leaves it).
KVS_WINDOWS_API int CreateFileBeingWritten(const std::filesystem::path& path, int flags, unsigned mode,
                                           bool journal, int& entry);
// Takes the entry out of the table (its file was renamed into place, or removed); -1 is ignored.
KVS_WINDOWS_API void FileWritten(int entry);
// Removes every file of the table (with its journal) at this moment. Async-signal-safe.
KVS_WINDOWS_API void RemoveTemporariesBeingWritten();
// Flushes a folder's entries to disk after a rename in it (an empty path is the current folder); a file
// system that cannot flush folders passes. False with errno set on failure.
KVS_WINDOWS_API bool SyncFolder(const std::filesystem::path& folder);
// ReplaceFile with the given bytes.
KVS_WINDOWS_API bool ReplaceFileBytes(const std::filesystem::path& path, std::string_view bytes);
// ReplaceFile with the parts' bytes one after the other, as if they were one text.
KVS_WINDOWS_API bool ReplaceFileParts(const std::filesystem::path& path,
                                      std::initializer_list<std::string_view> parts);

}  // namespace kvs::standin
