#pragma once
// Zoom sequences: `zel --sequence DIR --from A --to B --frames N [--size WxH]` writes N
// pictures frame00001.png .. into DIR, on an exponential path from picture A to picture B
// (each frame's width a constant factor of the one before), for a video encoder to join.
// A rerun skips the frames that are complete, so a stopped or killed job resumes.

#include <cstdint>
#include <string>
#include <vector>

#include "model/picture.h"

namespace zel {

struct CommandLineIo;

struct SequenceRequest {
    std::string folder;
    Picture from;
    Picture to;
    int32_t frames = 0;
    int32_t width = 1024;
    int32_t height = 768;
    bool help = false;
};

constexpr int32_t kMaxSequenceFrames = 99999;

// Whether the arguments ask for a sequence (a --sequence among them).
bool IsSequenceRequest(const std::vector<std::string>& args);
// Fills the request: --from and --to name templates, or with --document FILE.zel they are
// picture numbers of that document. Returns "" or the reason the arguments are refused; the
// document's own messages go to err.
std::string ParseSequenceArguments(const std::vector<std::string>& args, SequenceRequest& request,
                                   std::ostream& err);

// Whether two pictures' palettes differ only in their colours (the same entries and weights
// in all three levels): only then are the colours blended along the way.
bool PalettesShared(const Picture& a, const Picture& b);
// Frame `frame` (0 .. frames - 1) of the path from `from` to `to`: the first and last frames
// are the two pictures' windows, the widths and heights in between change by a constant factor
// per frame, and the centre moves so that the zoom is about one fixed point of the plane.
// The colouring is `to`'s throughout; when the palettes are shared, every colour is blended
// from `from`'s to `to`'s in even steps.
Picture SequenceFrame(const Picture& from, const Picture& to, int32_t frame, int32_t frames);

// "frame00001.png" for frame 0.
std::string FrameFileName(int32_t frame);
// The frames (0-based) that are missing or not complete in the folder.
std::vector<int32_t> FramesToMake(const SequenceRequest& request, const CommandLineIo& io);

// Runs `zel --sequence ...`: returns the exit status.
int RunSequence(const std::vector<std::string>& args, CommandLineIo& io);
// Makes one frame's file.
int MakeFrame(const SequenceRequest& request, int32_t frame, CommandLineIo& io);
// Makes sure the folder exists; "" or the reason it cannot be made.
std::string PrepareSequenceFolder(const std::string& folder);

}  // namespace zel
