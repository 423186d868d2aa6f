// Swapped mouse buttons as the X server maps them, on an Xvfb server of the test's own.
#ifdef VELMIRA_HAVE_SDL

#include "platform/sdl/x11_pointer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

// posix_spawnp takes the environment explicitly, so Xvfb is given this process's own.
extern char** environ;

namespace velmira::platform {
namespace {

// An Xvfb server on a free display, stopped with the test.
class OwnXvfb {
  public:
    OwnXvfb() {
        int fds[2];
        // Without a pipe no server is started and display() stays empty, which the test takes as a
        // skip.
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        // -displayfd lets Xvfb pick a free display and write its number to the pipe; -nolisten tcp
        // keeps it to local connections.
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        // The parent drops its write end so the read below sees end of file rather than hanging if
        // Xvfb exits without writing.
        close(fds[1]);
        // Xvfb writes the display number once it accepts connections.
        char number[16] = {};
        if (pid_ > 0 && read(fds[0], number, sizeof number - 1) > 0)
            display_ = ":" + std::to_string(std::atoi(number));
        close(fds[0]);
    }
    ~OwnXvfb() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = 0;
    std::string display_;
};

void setPointer(Display* display, unsigned char first, unsigned char third) {
    unsigned char map[32] = {};
    // The current mapping is read first so other buttons keep their values and the count sent back
    // matches the server's.
    const int buttons = XGetPointerMapping(display, map, static_cast<int>(sizeof map));
    map[0] = first;
    map[2] = third;
    ASSERT_EQ(XSetPointerMapping(display, map, buttons), MappingSuccess);
    XSync(display, False);
}

TEST(X11Pointer, SwappedButtonsAreSeen) {
    const OwnXvfb server;
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
    // The function takes no display argument, so the test steers it through DISPLAY, saving the
    // caller's value to restore at the end.
    const std::optional<std::string> old =
        std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    setenv("DISPLAY", server.display().c_str(), 1);
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(x11MouseButtonsSwapped());
    setPointer(display, 3, 1);
    EXPECT_TRUE(x11MouseButtonsSwapped());
    setPointer(display, 1, 3);
    EXPECT_FALSE(x11MouseButtonsSwapped());
    XCloseDisplay(display);
    unsetenv("DISPLAY");
    EXPECT_FALSE(x11MouseButtonsSwapped()); // no display to ask
    if (old) setenv("DISPLAY", old->c_str(), 1);
}

} // namespace
} // namespace velmira::platform

#endif
