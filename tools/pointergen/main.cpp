// pointergen: draws the KIRVA pointer set and writes it as Windows pointer
// files, together with the settings file that maps each role to its file.
//
//   pointergen [--data <folder>] [--sheet <file.png>] [--hotspots <file.txt>]
//              [--reference <folder>]
//
// --data       writes one .cur or .ani file per pointer role and KIRVA_pointer.ini
// --sheet      writes a contact sheet of the whole set (PNG)
// --hotspots   writes "<file> <size> <x> <y> <role>" lines: the hotspot of
//              every image, for the tests that load the files through Windows
// --reference  writes "<role>.<size>.bgra" per pointer role and size: the first
//              frame's pixels as drawn (blue, green, red, alpha; rows from the
//              top), so that those tests can tell each loaded pointer by its
//              picture, whatever file it was loaded from

#include "MContactSheet.h"
#include "MCursorFile.h"
#include "MPngFile.h"
#include "MPointerDesigns.h"
#include "MSettingsFile.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace kirva::pointergen;

namespace {

constexpr int kSheetSmallSize = 32;
constexpr int kSheetLargeSize = 96;
constexpr std::string_view kSheetSizesRole = "Arrow"; // shown at every size
constexpr const char* kSettingsFileName = "KIRVA_pointer.ini";

struct Options {
    std::optional<fs::path> dataFolder;
    std::optional<fs::path> sheet;
    std::optional<fs::path> hotspots;
    std::optional<fs::path> reference;
};

void WriteFile(const fs::path& path, const Bytes& bytes) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Every size of one frame of a design, as the .cur file of that frame.
Bytes CursorOfFrame(const CPointerDesign& design, int frame) {
    std::vector<CPointerImage> images;
    for (int size : PointerSizes()) {
        images.push_back(RenderPointer(design, size, frame));
    }
    return EncodeCursor(images);
}

Bytes PointerFile(const CPointerDesign& design) {
    if (design.frameCount == 1) {
        return CursorOfFrame(design, 0);
    }
    // The frames of an animation are drawn in parallel too: they are most of the work.
    std::vector<std::future<Bytes>> pending;
    for (int frame = 0; frame < design.frameCount; ++frame) {
        pending.push_back(std::async(std::launch::async, [&design, frame] { return CursorOfFrame(design, frame); }));
    }
    std::vector<Bytes> frames;
    for (std::future<Bytes>& frame : pending) {
        frames.push_back(frame.get());
    }
    return EncodeAnimatedCursor(frames, design.jiffiesPerFrame, "KIRVA " + std::string(design.role), "KIRVA");
}

void WriteDataFolder(const fs::path& folder) {
    fs::create_directories(folder);
    // Each pointer is drawn on its own thread: every build runs this.
    std::vector<std::future<void>> pending;
    for (const CPointerDesign& design : PointerDesigns()) {
        pending.push_back(std::async(std::launch::async,
                                     [&folder, &design] { WriteFile(folder / design.fileName, PointerFile(design)); }));
    }
    for (std::future<void>& file : pending) {
        file.get(); // passes on the first failure
    }
    WriteFile(folder / kSettingsFileName, SettingsFileBytes(PointerDesigns()));
}

void WriteSheet(const fs::path& path) {
    std::vector<CSheetEntry> entries;
    for (const CPointerDesign& design : PointerDesigns()) {
        entries.push_back(
            {design.role, RenderPointer(design, kSheetSmallSize, 0), RenderPointer(design, kSheetLargeSize, 0)});
    }
    // The normal arrow at every size a file holds, up to the largest.
    std::vector<CSheetSize> sizes;
    for (const CPointerDesign& design : PointerDesigns()) {
        if (design.role != kSheetSizesRole) {
            continue;
        }
        for (int size : PointerSizes()) {
            sizes.push_back({size, RenderPointer(design, size, 0)});
        }
    }
    WriteFile(path, EncodePng(ComposeContactSheet(entries, sizes)));
}

void WriteHotspots(const fs::path& path) {
    std::ostringstream text;
    for (const CPointerDesign& design : PointerDesigns()) {
        for (int size : PointerSizes()) {
            const CPointerImage image = RenderPointer(design, size, 0);
            text << design.fileName << ' ' << size << ' ' << image.hotspotX << ' ' << image.hotspotY << ' '
                 << design.role << '\n';
        }
    }
    const std::string s = text.str();
    WriteFile(path, Bytes(s.begin(), s.end()));
}

void WriteReference(const fs::path& folder) {
    fs::create_directories(folder);
    for (const CPointerDesign& design : PointerDesigns()) {
        for (int size : PointerSizes()) {
            const CPointerImage image = RenderPointer(design, size, 0);
            WriteFile(folder / (std::string(design.role) + "." + std::to_string(size) + ".bgra"), image.image.bgra);
        }
    }
}

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const fs::path value = argv[++i];
        if (arg == "--data") {
            options.dataFolder = value;
        } else if (arg == "--sheet") {
            options.sheet = value;
        } else if (arg == "--hotspots") {
            options.hotspots = value;
        } else if (arg == "--reference") {
            options.reference = value;
        } else {
            return std::nullopt;
        }
    }
    if (!options.dataFolder && !options.sheet && !options.hotspots && !options.reference) {
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fputs(
            "usage: pointergen [--data <folder>] [--sheet <file.png>] [--hotspots <file.txt>] "
            "[--reference <folder>]\n",
            stderr);
        return 2;
    }
    try {
        if (options->dataFolder) {
            WriteDataFolder(*options->dataFolder);
        }
        if (options->sheet) {
            WriteSheet(*options->sheet);
        }
        if (options->hotspots) {
            WriteHotspots(*options->hotspots);
        }
        if (options->reference) {
            WriteReference(*options->reference);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pointergen: %s\n", error.what());
        return 1;
    }
    return 0;
}
