// Writes the sample game's drawn pictures for the build. Usage: make_sample_art OUT_DIR
// (writes OUT_DIR/<name>.png).
#include <cstdio>
#include <string>

#include "tools/sample_art/sample_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_art OUT_DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    for (const sample_art::Picture& picture :
         sample_art::samplePictures([](std::string_view) { return true; })) {
        if (!picture.canvas.save(dir + picture.name, picture.kind)) {
            std::fprintf(stderr, "make_sample_art: cannot write %s%s\n", dir.c_str(), picture.name);
            return 1;
        }
    }
    return 0;
}
