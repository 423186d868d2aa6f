// Writing files so that no crash, full disk or second writer leaves a torn file, and no
// link planted in the target's folder is ever followed. Reading needs nothing of the
// platform: the engine reads through std::filesystem and streams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace velmira::platform {

// Makes bytes the content of path. They go to a temporary file created exclusively beside
// path under a name of its own (never through a link, never shared with another writer),
// are synced to the disk, and the temporary file is renamed over path; the folder is then
// synced so that the rename lasts too. A link at path itself is replaced, not followed; an
// existing file's permissions are kept. False, with a reason in error when given, if any
// step fails (a failed folder sync included); path then still holds its old content,
// except after a failed folder sync, when it may already hold the new one. reason, when
// given, gets the system's error of the failed step (ENOSPC on a full disk, EROFS, EACCES,
// EFBIG past the file-size limit...), for what a player is told.
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes,
                 std::string* error = nullptr, std::error_code* reason = nullptr);

// The same for root/parts[0]/.../parts[n-1]: the folders named by every part but the last
// are created below root when missing. A part that is empty, "." or "..", holds "/" or a
// NUL byte, or names a link or anything but a folder fails the write, so nothing is ever
// written outside root.
bool replaceFileBelow(const std::string& root, const std::vector<std::string>& parts,
                      std::span<const uint8_t> bytes, std::string* error = nullptr,
                      std::error_code* reason = nullptr);

// Removes what replacements cut short by a crash or a power loss left in the folder
// root/parts[0]/.../parts[n-1]: regular files named as the temporary files above are
// named, last changed before this process started and not made by it. Nothing else is
// touched: a file of any other name, a link, a folder. A part that is missing, or names a
// link or anything but a folder, ends the sweep there (nothing is looked at through a
// link). Returns how many files were removed.
size_t removeStaleTemporaryFiles(const std::string& root,
                                 const std::vector<std::string>& parts = {});

// A folder written as a whole: the caller fills a fresh folder made beside path, then
// puts it in path's place in one step, so that a failure on the way (a full disk, a file
// that cannot be converted) leaves path as it was.
// Makes an empty folder beside path (same folder, hidden name unique to this call, the
// permissions a new folder gets); its path, or empty with a reason in error.
std::string makeFolderBeside(const std::string& path, std::string* error = nullptr);
// Puts built (made by makeFolderBeside(path)) in path's place. Nothing at path: built is
// renamed to it. A folder at path: the two are exchanged at once (built then holds the old
// folder, for the caller to remove); a file system that cannot exchange gets path renamed
// aside, built renamed to path and the old folder moved to built (path renamed back should
// the second step fail). A link at path is refused, not followed, and so is anything but a
// folder. The folder holding path is synced afterwards. False with a reason in error;
// path then holds what it held, except after a failed sync of its folder.
bool swapFolderInto(const std::string& built, const std::string& path,
                    std::string* error = nullptr);
// Removes, with all they hold, the folders makeFolderBeside(path) made in processes that
// no longer run (a pack killed on the way): folders of its name pattern beside path whose
// process is gone. A link of that name, or a file, is left alone. Returns how many were
// removed.
size_t removeStaleFoldersBeside(const std::string& path);

// This process may create and remove files in the folder path (its effective user and
// groups, a read-only file system included): how a save folder is chosen without writing
// into it. False also when path is missing or not a folder.
bool folderCanBeWritten(const std::string& path);

// What every program of the project does first: a write past the file-size limit
// (ulimit -f, systemd's LimitFSIZE) then fails with EFBIG, as on a full disk, instead of
// ending the process by SIGXFSZ with a temporary file left behind.
void ignoreFileSizeSignal();

// replaceFile for content written piece by piece (a recording too large to hold in
// memory): the pieces go to the temporary file beside path, and only commit() makes them
// path's content, with the same guarantees. Until then, and when any step fails, path
// keeps its old content; a replacement not committed is removed by discard() or the
// destructor, and a failed append or overwrite discards it at once. Not for use by two
// threads at once.
class FileReplacement {
  public:
    FileReplacement() = default;
    ~FileReplacement() { discard(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file; false (with a reason) when it cannot be made.
    bool open(const std::string& path, std::string* error = nullptr);
    bool isOpen() const { return file_ >= 0; }
    // Bytes appended so far.
    uint64_t size() const { return size_; }
    bool append(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Rewrites bytes already appended, from offset (a header completed at the end); a
    // range past what was appended is refused and changes nothing.
    bool overwrite(uint64_t offset, std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Syncs the temporary file, renames it over path and syncs the folder. The
    // replacement is closed afterwards, whatever the result.
    bool commit(std::string* error = nullptr);
    void discard();

  private:
    // A write failed: discards the replacement and fails with the write's errno.
    bool abandon(std::string* error);

    int folder_ = -1;
    int file_ = -1;
    std::string name_;
    std::string temporary_;
    uint64_t size_ = 0;
};

} // namespace velmira::platform
