// pointergen: renders the KIRVA pointer set from its SVG drawings and writes
// it as Windows pointer files, together with the settings file that maps
// each role to its file.
//
//   pointergen --sources <folder> [--renderer <rsvg-convert>] [--data <folder>]
//              [--sheet <file.png>] [--hotspots <file.txt>] [--reference <folder>]
//              [--save-reference <folder>]
//
// --sources    the drawings, "<role>.svg" for every role, and style.css, the
//              look they share; "<role>.48.svg", on a 48 x 48 grid, is drawn
//              at 48 px in place of "<role>.svg" where it is present
// --renderer   the program that renders SVG to PNG (rsvg-convert from PATH)
// --data       writes one .cur or .ani file per pointer role and KIRVA_pointer.ini
// --sheet      writes a contact sheet of the whole set (PNG)
// --hotspots   writes "<file> <size> <x> <y> <role>" lines: the hotspot of
//              every image, for the tests that load the files through Windows
// --reference  writes "<role>.<size>.bgra" per pointer role and size: the first
//              frame's pixels as rendered (blue, green, red, alpha; rows from
//              the top), so that those tests can tell each loaded pointer by
//              its picture, whatever file it was loaded from
// --save-reference
//              writes "<role>.<size>.png" of the first frame at 32 and 256
//              pixels and "hotspots.txt" ("<role> <size> <x> <y>" lines): the
//              look that the tests hold the set to, saved after a deliberate
//              change of a drawing

#include "MContactSheet.h"
#include "MCursorFile.h"
#include "MPngFile.h"
#include "MPointerRoles.h"
#include "MRenderer.h"
#include "MSettingsFile.h"
#include "MSvgDrawing.h"

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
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
constexpr const char* kStyleFileName = "style.css";
constexpr std::array<int, 2> kSavedReferenceSizes{32, 256};

struct Options {
    std::optional<fs::path> sources;
    std::string renderer = "rsvg-convert";
    std::optional<fs::path> dataFolder;
    std::optional<fs::path> sheet;
    std::optional<fs::path> hotspots;
    std::optional<fs::path> reference;
    std::optional<fs::path> savedReference;
};

// Every image of one pointer: frames[frame][size index].
struct CRenderedPointer {
    const CPointerRole* role;
    std::vector<std::vector<CPointerImage>> frames;

    const CPointerImage& FirstFrame(int size) const {
        for (const CPointerImage& image : frames.front()) {
            if (image.image.width == size) {
                return image;
            }
        }
        throw std::logic_error("no image of that size");
    }
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

constexpr int kOwnDrawingSize = 48; // the one size that may have a drawing of its own

// The drawings of one role: the one on the design grid, and the one of its
// own for 48 px where there is one.
struct CRoleDrawings {
    CSvgDrawing designed;
    std::optional<CSvgDrawing> ownSize;

    const CSvgDrawing& At(int size) const { return size == kOwnDrawingSize && ownSize ? *ownSize : designed; }
};

CRoleDrawings ReadDrawings(const fs::path& sources, const CPointerRole& role) {
    const fs::path path = sources / (std::string(role.role) + ".svg");
    CRoleDrawings drawings{CSvgDrawing(ReadText(path), path.string()), std::nullopt};
    const fs::path own = sources / (std::string(role.role) + "." + std::to_string(kOwnDrawingSize) + ".svg");
    if (fs::exists(own)) {
        drawings.ownSize.emplace(ReadText(own), own.string(), kOwnDrawingSize);
    }
    for (const CSvgDrawing* drawing : {&drawings.designed, drawings.ownSize ? &*drawings.ownSize : nullptr}) {
        if (drawing != nullptr && role.frameCount > 1 && !drawing->HasSpinner()) {
            throw std::runtime_error(drawing->Name() + ": an animated pointer needs a group with the id \"spinner\"");
        }
    }
    return drawings;
}

// Renders every frame of every pointer at every size, all at once.
std::vector<CRenderedPointer> RenderSet(const fs::path& sources, const CRenderer& renderer) {
    const std::string style = ReadText(sources / kStyleFileName);
    std::vector<CRoleDrawings> drawings;
    std::vector<CRenderJob> jobs;
    for (const CPointerRole& role : PointerRoles()) {
        drawings.push_back(ReadDrawings(sources, role));
        for (int frame = 0; frame < role.frameCount; ++frame) {
            for (int size : PointerSizes()) {
                jobs.push_back({std::string(role.role) + "." + std::to_string(frame) + "." + std::to_string(size),
                                drawings.back().At(size).RenderDocument(
                                    size, static_cast<double>(frame) / role.frameCount, style)});
            }
        }
    }
    const std::vector<Bytes> pngs = renderer.Render(jobs);

    std::vector<CRenderedPointer> set;
    std::size_t next = 0;
    for (std::size_t r = 0; r < PointerRoles().size(); ++r) {
        const CPointerRole& role = PointerRoles()[r];
        CRenderedPointer pointer{&role, {}};
        for (int frame = 0; frame < role.frameCount; ++frame) {
            std::vector<CPointerImage> images;
            for (int size : PointerSizes()) {
                CPointerImage image;
                image.image = DecodePng(pngs[next]);
                image.png = ImageChunksOf(pngs[next]);
                if (image.image.width != size || image.image.height != size) {
                    throw std::runtime_error(jobs[next].name + ": the renderer drew it at another size");
                }
                const CPixel hotspot = drawings[r].At(size).HotspotPixel(size);
                image.hotspotX = hotspot.x;
                image.hotspotY = hotspot.y;
                images.push_back(std::move(image));
                ++next;
            }
            pointer.frames.push_back(std::move(images));
        }
        set.push_back(std::move(pointer));
    }
    return set;
}

Bytes PointerFile(const CRenderedPointer& pointer) {
    std::vector<Bytes> frames;
    for (const std::vector<CPointerImage>& images : pointer.frames) {
        frames.push_back(EncodeCursor(images));
    }
    if (frames.size() == 1) {
        return frames.front();
    }
    return EncodeAnimatedCursor(frames, pointer.role->jiffiesPerFrame, "KIRVA " + std::string(pointer.role->role),
                                "KIRVA");
}

void WriteDataFolder(const fs::path& folder, const std::vector<CRenderedPointer>& set) {
    fs::create_directories(folder);
    for (const CRenderedPointer& pointer : set) {
        WriteFile(folder / pointer.role->fileName, PointerFile(pointer));
    }
    WriteFile(folder / kSettingsFileName, SettingsFileBytes(PointerRoles()));
}

void WriteSheet(const fs::path& path, const std::vector<CRenderedPointer>& set, const CRenderer& renderer) {
    std::vector<CSheetEntry> entries;
    std::vector<CSheetSize> sizes;
    for (const CRenderedPointer& pointer : set) {
        entries.push_back(
            {pointer.role->role, pointer.FirstFrame(kSheetSmallSize), pointer.FirstFrame(kSheetLargeSize)});
        if (pointer.role->role == kSheetSizesRole) {
            for (int size : PointerSizes()) {
                sizes.push_back({size, pointer.FirstFrame(size)});
            }
        }
    }
    const std::vector<Bytes> sheet = renderer.Render({{"sheet", ContactSheetDocument(entries, sizes)}});
    WriteFile(path, ImageChunksOf(sheet.front()));
}

void WriteHotspots(const fs::path& path, const std::vector<CRenderedPointer>& set) {
    std::ostringstream text;
    for (const CRenderedPointer& pointer : set) {
        for (const CPointerImage& image : pointer.frames.front()) {
            text << pointer.role->fileName << ' ' << image.image.width << ' ' << image.hotspotX << ' ' << image.hotspotY
                 << ' ' << pointer.role->role << '\n';
        }
    }
    WriteText(path, text.str());
}

void WriteReference(const fs::path& folder, const std::vector<CRenderedPointer>& set) {
    fs::create_directories(folder);
    for (const CRenderedPointer& pointer : set) {
        for (const CPointerImage& image : pointer.frames.front()) {
            WriteFile(folder / (std::string(pointer.role->role) + "." + std::to_string(image.image.width) + ".bgra"),
                      image.image.bgra);
        }
    }
}

void SaveReference(const fs::path& folder, const std::vector<CRenderedPointer>& set) {
    fs::create_directories(folder);
    std::ostringstream hotspots;
    for (const CRenderedPointer& pointer : set) {
        for (int size : kSavedReferenceSizes) {
            const CPointerImage& image = pointer.FirstFrame(size);
            const std::string name = std::string(pointer.role->role) + "." + std::to_string(size);
            WriteFile(folder / (name + ".png"), image.png);
            hotspots << pointer.role->role << ' ' << size << ' ' << image.hotspotX << ' ' << image.hotspotY << '\n';
        }
    }
    WriteText(folder / "hotspots.txt", hotspots.str());
}

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (arg == "--sources") {
            options.sources = value;
        } else if (arg == "--renderer") {
            options.renderer = value;
        } else if (arg == "--data") {
            options.dataFolder = value;
        } else if (arg == "--sheet") {
            options.sheet = value;
        } else if (arg == "--hotspots") {
            options.hotspots = value;
        } else if (arg == "--reference") {
            options.reference = value;
        } else if (arg == "--save-reference") {
            options.savedReference = value;
        } else {
            return std::nullopt;
        }
    }
    if (!options.sources ||
        (!options.dataFolder && !options.sheet && !options.hotspots && !options.reference && !options.savedReference)) {
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fputs(
            "usage: pointergen --sources <folder> [--renderer <program>] [--data <folder>] [--sheet <file.png>]\n"
            "                  [--hotspots <file.txt>] [--reference <folder>] [--save-reference <folder>]\n",
            stderr);
        return 2;
    }
    try {
        const CRenderer renderer(options->renderer);
        const std::vector<CRenderedPointer> set = RenderSet(*options->sources, renderer);
        if (options->dataFolder) {
            WriteDataFolder(*options->dataFolder, set);
        }
        if (options->sheet) {
            WriteSheet(*options->sheet, set, renderer);
        }
        if (options->hotspots) {
            WriteHotspots(*options->hotspots, set);
        }
        if (options->reference) {
            WriteReference(*options->reference, set);
        }
        if (options->savedReference) {
            SaveReference(*options->savedReference, set);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pointergen: %s\n", error.what());
        return 1;
    }
    return 0;
}
