// The program's own shared modules: the pieces that bring large libraries with them (the
// GTK toolkit, GStreamer) are built as modules and opened when first needed (a dialog, the
// popup menu, the tray icon, a movie), so that start-up neither loads nor binds those
// libraries. Each module has one entry function, a C name that hands out the module's
// table; the program keeps a module open until it ends.
//
// The modules sit in the program's private folder, found from the executable's own folder:
// the installed layout's relative path (games/ -> lib/<multiarch>/velmira/), else the
// executable's folder itself (a build tree, where each folder with programs has them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmira::platform {

// The folders a module is looked for in, in order, each ending in "/".
std::vector<std::string> moduleFolders();

// The file of the module velmira-<name>.so in the first folder that has one; empty when none
// has (nothing is opened).
std::string modulePath(std::string_view name);

// The entry function `entry` of the module velmira-<name>.so, opened the first time it is
// asked for (any thread); later calls give the same answer, a failure included. Null with
// why in plain text: the module is in none of the folders, it or a library it needs cannot
// be loaded (the loader's own words), or it has no such entry.
void* moduleEntry(std::string_view name, const char* entry, std::string& why);

} // namespace velmira::platform
