#pragma once

// The SVG renderer, librsvg's rsvg-convert, run as a program of its own for
// each image: it reads an SVG file and writes a PNG.

#include "MBytes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kirva::pointergen {

struct CRenderJob {
    std::string name; // unique among the jobs of one call: it names the files
    std::string document;
};

class CRenderer {
public:
    // program is the renderer to run, looked up in PATH unless it is a path.
    // The documents and the images pass through a temporary folder of its
    // own, removed again with the renderer.
    explicit CRenderer(std::string program);
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // The PNG file of each job, in the order of the jobs. Several renderers
    // run at once. Throws std::runtime_error when one fails; its own message
    // has gone to standard error.
    std::vector<Bytes> Render(const std::vector<CRenderJob>& jobs) const;

private:
    Bytes RenderOne(const CRenderJob& job) const;

    std::string mProgram;
    std::filesystem::path mFolder;
};

} // namespace kirva::pointergen
