/*
 * Reads the ProductID and Title settings from system.dat before the engine starts and converts
 * them from Shift-JIS to UTF-8; an empty ProductID gives the window class "velmira".
 */
#include "app/game_identity.h"

#include "platform/encoding.h"
#include "resource/archive.h"
#include "resource/config.h"
#include "resource/settings.h"
#include "resource/trace.h"

namespace velmira {

GameIdentity readGameIdentity(const std::string& dataFolder) {
    const Trace silent;
    ArchiveIndex archives(dataFolder, silent);
    // system.dat is mounted first because the configuration below is loaded from these archives.
    archives.mountSystemDat();
    ConfigStore config;
    config.load(archives);
    EngineSettings settings;
    settings.read(config, false);
    GameIdentity identity;
    identity.windowClass =
        settings.productId.empty() ? "velmira" : platform::sjisToUtf8(settings.productId);
    identity.title = platform::sjisToUtf8(settings.title);
    return identity;
}

} // namespace velmira
