#include "app/picture_prefetch.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "graphics/layers.h"
#include "graphics/picture_cache.h"
#include "resource/archive.h"
#include "resource/sjis.h"
#include "resource/text_lines.h"
#include "script/command_table.h"
#include "script/script_state.h"
#include "script/script_structure.h"
#include "script/statement.h"

namespace velmira {

PicturePrefetch::~PicturePrefetch() {
    if (worker_) worker_->join();
}

void PicturePrefetch::lookAhead() {
    const ScriptContext* context = &script_.root();
    while (context->child && context->child->file)
        context = context->child.get();
    const ScriptFile* file = context->file.get();
    if (!file || (file == lookedFile_ && context->line == lookedLine_)) return;
    lookedFile_ = file;
    lookedLine_ = context->line;

    // From the line running now: a page shows when the line after its text runs, so the
    // line that waits for the page to be turned may itself be an `img` line.
    const uint32_t first = context->line > 0 ? context->line - 1 : 0;
    const int end = static_cast<int>(std::min<uint64_t>(
        uint64_t{first} + kLookAheadLines, static_cast<uint64_t>(file->lines.count())));
    int read = 0;
    for (int i = static_cast<int>(first); i < end && read < kPicturesAtOnce; ++i) {
        const std::string_view text = file->lines.view(i);
        if (lineKind(text) != LineKind::Statement) continue;
        const Statement statement = splitStatement(text.substr(1));
        switch (statement.kind) {
        case StatementKind::Goto:
        case StatementKind::Load:
        case StatementKind::Exit:
        case StatementKind::Quit:
            return;
        case StatementKind::Command:
            break;
        default:
            continue;
        }
        if (!sjis::equalsIgnoringCase(statement.keyword, "img")) continue;
        TokenList arguments;
        arguments.split(statement.arguments);
        for (int t = 1; !arguments.token(t).empty() && read < kPicturesAtOnce; ++t) {
            const ImgItem item =
                classifyImgItem(arguments.token(t), script_.screenWidth(), script_.screenHeight());
            if (item.kind != ImgItem::Kind::Picture) continue;
            if (!sjis::endsWithIgnoringCase(item.name, ".img")) {
                if (request(item.name)) ++read;
                continue;
            }
            // A definition names its pictures: the base, the face and the slots' overlays of
            // the frame the line selects.
            MemberStamp stamp;
            if (!archives_.stamp("anime", item.name, stamp) || stamp.size > kMaxFileBytes) continue;
            Layer layer;
            try {
                if (!layer.definition.load(archives_, "anime", item.name)) continue;
                parseLayerDefinition(layer, item.frame, 0,
                                     ScreenSize{script_.screenWidth(), script_.screenHeight()});
            } catch (const std::bad_alloc&) {
                continue; // the line's own load reports it
            }
            if (request(layer.baseName)) ++read;
            if (request(layer.faceName)) ++read;
            for (const LayerSlot& slot : layer.slots)
                if (request(slot.name)) ++read;
        }
    }
}

bool PicturePrefetch::request(std::string_view name) {
    if (name.empty() || cache_.holds(name)) return false;
    // Only a member that is there is read, so a look never adds to the trace what the
    // script's own load would not.
    MemberStamp stamp;
    if (!archives_.stamp("img", name, stamp) || stamp.size > kMaxFileBytes) return false;
    ArchiveReader reader(archives_);
    std::vector<uint8_t> bytes;
    if (!reader.open("img", name) || !reader.readAll(bytes, static_cast<uint32_t>(kMaxFileBytes)))
        return false;
    if (cache_.request(name, stamp, std::move(bytes))) startWorker();
    return true;
}

void PicturePrefetch::startWorker() {
    // The previous worker has ended (the cache let it stop): joining it takes no time.
    if (worker_) worker_->join();
    worker_ = threads_.start([this] {
        while (cache_.decodeNext()) {
        }
    });
    // No thread to be had: the pictures are decoded now, as their loads would.
    if (!worker_) {
        while (cache_.decodeNext()) {
        }
    }
}

} // namespace velmira
