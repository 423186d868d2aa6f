#include "resource/save_folder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>

#include "platform/encoding.h"
#include "platform/files.h"
#include "resource/keystream.h"
#include "resource/trace.h"

namespace velmira {
namespace {

namespace fs = std::filesystem;

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The folder itself (not what a link there names) is a folder.
bool isRealFolder(const std::string& path, std::error_code& ec) {
    return fs::is_directory(fs::symlink_status(path, ec));
}

} // namespace

SaveFolder::SaveFolder(std::string path, const Trace* trace)
    : root_(withSlash(std::move(path))), trace_(trace) {}

SaveFolder SaveFolder::inside(std::string root, std::string name, const Trace* trace) {
    SaveFolder folder;
    folder.root_ = withSlash(std::move(root));
    folder.inner_ = std::move(name);
    folder.trace_ = trace;
    return folder;
}

SaveFolder SaveFolder::none(const Trace* trace) {
    SaveFolder folder;
    folder.usable_ = false;
    folder.trace_ = trace;
    return folder;
}

std::string SaveFolder::path() const {
    if (!usable_) return {};
    return inner_.empty() ? root_ : root_ + inner_ + "/";
}

bool SaveFolder::reachable() const {
    if (!usable_) return false;
    if (inner_.empty()) return true;
    std::error_code ec;
    return isRealFolder(root_ + inner_, ec);
}

bool SaveFolder::read(std::string_view name, std::vector<uint8_t>& out, size_t maxBytes,
                      std::error_code* reason) const {
    out.clear();
    const auto fail = [reason](std::errc why) {
        if (reason) *reason = std::make_error_code(why);
        return false;
    };
    if (!reachable()) return fail(std::errc::no_such_file_or_directory);
    const std::string path = this->path() + std::string(name);
    std::error_code ec;
    // A folder, device or pipe of that name is not a save file (and a pipe would block).
    const fs::file_status status = fs::status(path, ec);
    if (!fs::is_regular_file(status)) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            if (reason) *reason = ec;
            return false;
        }
        return fail(fs::exists(status) ? std::errc::invalid_argument
                                       : std::errc::no_such_file_or_directory);
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The stream keeps no error of its own; the system's open left it in errno.
        const int code = errno;
        if (code == 0) return fail(std::errc::io_error);
        if (reason) *reason = std::error_code(code, std::generic_category());
        return false;
    }
    // One block of the file's size (as far as maxBytes), so that a large file is held
    // once, not grown into; a file that grows meanwhile is read on past it.
    const uint64_t size = fs::file_size(path, ec);
    try {
        out.reserve(ec ? 0 : static_cast<size_t>(std::min<uint64_t>(size, maxBytes)));
    } catch (const std::bad_alloc&) {
        return fail(std::errc::not_enough_memory);
    }
    char chunk[16384];
    while (out.size() < maxBytes && file) {
        const size_t want = std::min(sizeof chunk, maxBytes - out.size());
        file.read(chunk, static_cast<std::streamsize>(want));
        out.insert(out.end(), chunk, chunk + file.gcount());
    }
    if (file.bad()) {
        out.clear();
        return fail(std::errc::io_error);
    }
    Keystream stream(Keystream::kSaveFolderSeed);
    stream.apply(out.data(), out.size());
    return true;
}

bool SaveFolder::write(std::string_view name, const std::vector<uint8_t>& bytes,
                       std::error_code* reason) const {
    // A run without a folder said so once at start-up.
    if (name.empty() || !usable_) {
        if (reason) *reason = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    std::vector<uint8_t> scrambled(bytes);
    Keystream stream(Keystream::kSaveFolderSeed);
    stream.apply(scrambled.data(), scrambled.size());
    std::string error;
    bool written = false;
    if (inner_.empty()) {
        // The player's folder is made with its parents, through whatever links it holds.
        std::error_code ec;
        const fs::path folder = root_.empty() ? fs::path(".") : fs::path(root_);
        fs::create_directories(folder, ec);
        if (fs::is_directory(folder, ec)) {
            written = platform::replaceFile(root_ + std::string(name), scrambled, &error, reason);
        } else {
            error = "cannot create the folder";
            // Something else of that name is in the way, or the folder cannot be made.
            std::error_code seen;
            if (reason && fs::exists(folder, seen))
                *reason = std::make_error_code(std::errc::not_a_directory);
            else if (reason)
                *reason = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
        }
    } else {
        // The inner folder is made when missing, and so is the player's root above it (the
        // data folder of a new account); a link at the inner folder fails the write.
        std::error_code ec;
        if (!root_.empty()) fs::create_directories(root_, ec);
        written = platform::replaceFileBelow(root_, {inner_, std::string(name)}, scrambled, &error,
                                             reason);
    }
    noteWrite(name, written, error);
    return written;
}

void SaveFolder::noteWrite(std::string_view name, bool written, const std::string& error) const {
    const auto known = failing_.find(name);
    if (written) {
        if (known != failing_.end()) failing_.erase(known);
        return;
    }
    if (known != failing_.end()) return;
    failing_.emplace(name);
    if (trace_)
        trace_->write("save folder: cannot write " + std::string(name) + " (" +
                      platform::utf8ToSjis(error) +
                      "); further failures of this file go unreported until it is written");
}

bool SaveFolder::overwriteStart(std::string_view name, const std::vector<uint8_t>& bytes,
                                size_t maxBytes, std::error_code* reason) const {
    std::vector<uint8_t> content;
    const size_t bound = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    if (!read(name, content, bound, reason)) return false;
    if (content.size() > maxBytes) {
        if (reason) *reason = std::make_error_code(std::errc::file_too_large);
        return false;
    }
    if (content.size() < bytes.size()) content.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), content.begin());
    return write(name, content, reason);
}

bool SaveFolder::exists(std::string_view name) const {
    std::error_code ec;
    return reachable() && fs::is_regular_file(path() + std::string(name), ec);
}

bool SaveFolder::remove(std::string_view name) const {
    if (!reachable()) return false;
    std::error_code ec;
    const std::string path = this->path() + std::string(name);
    // Only a file: remove() would also take an empty folder of that name.
    return !fs::is_directory(fs::symlink_status(path, ec)) && fs::remove(path, ec);
}

size_t SaveFolder::removeStaleTemporaryFiles() const {
    if (!usable_) return 0;
    if (inner_.empty()) return platform::removeStaleTemporaryFiles(root_);
    return platform::removeStaleTemporaryFiles(root_, {inner_});
}

std::string saveFolderName(std::string_view productId, std::string_view title) {
    std::string name = platform::sjisToUtf8(productId.empty() ? title : productId);
    // One file name: no separator, no control character.
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    // Within a file name's limit of 255 bytes, cut before a character, not within one.
    static constexpr size_t kMaxBytes = 200;
    if (name.size() > kMaxBytes) {
        size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
            --cut;
        name.resize(cut);
    }
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "_" + name;
    return name;
}

SaveFolder chooseSaveFolder(const std::string& gameFolder, const std::string& namedFolder,
                            const Trace& trace, const std::string& userFolder,
                            const std::string& gameName) {
    const auto chosen = [&trace](const SaveFolder& folder, const char* why) {
        trace.write("save folder: " + platform::utf8ToSjis(folder.path()) + " (" + why + ")");
    };
    if (!namedFolder.empty()) {
        SaveFolder folder(namedFolder, &trace);
        chosen(folder, "named by --save-dir");
        return folder;
    }
    static constexpr char kName[] = "save";
    const std::string root = withSlash(gameFolder);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(root + kName, ec);
    const bool missing = status.type() == fs::file_type::not_found;
    if (!missing && !fs::is_directory(status)) {
        trace.write("save folder: \"save\" in the game's folder is a link or not a folder, so "
                    "the game runs without saving (--save-dir names a folder to save in)");
        return SaveFolder::none(&trace);
    }
    // The game's own folder where the player may write there (a game unpacked into the
    // home), or where there is nowhere else.
    const bool writable = platform::folderCanBeWritten(missing ? root : root + kName);
    if (writable || userFolder.empty()) {
        SaveFolder folder = SaveFolder::inside(root, kName, &trace);
        chosen(folder, writable ? "the game's folder can be written"
                                : "the game's folder cannot be written and there is no home "
                                  "folder: saves will fail");
        return folder;
    }
    // An installed game: a folder of its own among the player's data, named by the game,
    // so it may not be a link planted there.
    SaveFolder folder = SaveFolder::inside(withSlash(userFolder), gameName, &trace);
    chosen(folder, missing ? "the game's folder cannot be written"
                           : "the game's save folder cannot be written");
    return folder;
}

} // namespace velmira
