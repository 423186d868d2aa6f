// Runs a game in the real window and, when its first page shows, opens the memo's edit
// field over it holding "old", as the save screen does when its memo line is clicked.
// Prints "editing" when the field is open and, when it closed, "memo: TEXT" (UTF-8) or
// "memo cancelled"; then the program quits. Exit 77 when the platform has no text entry.
//
// usage: velmira_memo_probe GAME_DIR SAVE_DIR
#include <cstdio>
#include <optional>
#include <string>

#include "app/engine.h"
#include "platform/encoding.h"
#include "platform/sdl/sdl_platform.h"

namespace {

using namespace velmira;

class OpenMemoOnFirstPage final : public EngineObserver {
  public:
    explicit OpenMemoOnFirstPage(platform::Platform& platform) : platform_(platform) {}
    void setEngine(Engine& engine) { engine_ = &engine; }

    void page(const PageEvent& event) override {
        if (event.kind != PageEvent::Kind::Shown || done_ || !engine_) return;
        done_ = true;
        std::puts("editing");
        std::fflush(stdout);
        const std::optional<std::string> memo = engine_->memoEdit()->edit("old");
        if (memo)
            std::printf("memo: %s\n", platform::sjisToUtf8(*memo).c_str());
        else
            std::puts("memo cancelled");
        std::fflush(stdout);
        platform_.events().postQuit();
    }

  private:
    platform::Platform& platform_;
    Engine* engine_ = nullptr;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string game = std::string(argv[1]) + "/";
    platform::SdlPlatformOptions options;
    options.vsync = false;
    platform::SdlPlatform sdl(options);
    if (!sdl.textEntry()) {
        std::puts("no text entry");
        return 77;
    }
    Trace trace;
    OpenMemoOnFirstPage observer(sdl);
    Engine engine(sdl, EnginePaths{game + "data/", argv[2], game}, trace, observer);
    observer.setEngine(engine);
    engine.run();
    return 0;
}
