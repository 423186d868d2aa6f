#include "script/script_library.h"

#include <new>

#include "resource/member_limits.h"
#include "script/script_structure.h"

namespace velmira {
namespace {

constexpr char kScriptFolder[] = "script";

} // namespace

bool ScriptFile::load(const ArchiveIndex& index, std::string_view name) {
    labels.clear();
    ArchiveReader reader(index);
    if (!reader.open(kScriptFolder, name) || !lines.load(reader)) return false;
    try {
        for (int i = 0; i < lines.count(); ++i) {
            const std::string_view line = lines.view(i);
            if (lineKind(line) == LineKind::Label)
                labels.emplace(line.substr(1), static_cast<uint32_t>(i) + 1);
        }
    } catch (const std::bad_alloc&) {
        // A file of nothing but labels costs far more than its bytes: one that cannot be
        // indexed is missing, like one that cannot be read.
        labels.clear();
        lines.clear();
        reader.report(kMemberOutOfMemory);
        return false;
    }
    return true;
}

std::shared_ptr<const ScriptFile> ScriptLibrary::load(std::string_view name) {
    MemberStamp stamp;
    const bool stamped = archives_.stamp(kScriptFolder, name, stamp);
    const std::string key(name);
    if (stamped) {
        const auto kept = files_.find(key);
        if (kept != files_.end() && kept->second.stamp == stamp) return kept->second.file;
    }
    auto file = std::make_shared<ScriptFile>();
    // Reading also when the stamp failed, so that the reader traces why it cannot open.
    if (!file->load(archives_, name)) {
        files_.erase(key);
        return nullptr;
    }
    if (stamped) {
        if (files_.size() >= kMaxFiles) files_.clear();
        files_[key] = Kept{std::move(stamp), file};
    }
    return file;
}

} // namespace velmira
