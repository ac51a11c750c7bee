#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "media/Bitmap.h"
#include "media/GifImage.h"

#include <optional>

#include <string>
#include <vector>

namespace hd::media {

class ImageDecoder;

// The source picture stretched onto a picture of the given size (each target pixel takes the
// source pixel under it, as a plain stretch blit does); the form is kept.
Bitmap Stretch(const Bitmap& source, int width, int height);

// The animation editor's frames and fields without any window: every picture added is kept as it
// came and shown stretched to the current size, so a size change rescales from the original
// rather than from a scaled copy. The window and the command line share it.
class AnimationFrames {
public:
    struct Frame {
        Bitmap source;
        Bitmap shown;
    };

    static constexpr int kMinSide = 16;
    static constexpr int kMaxSide = 128;
    static constexpr int kMinDelayMs = 100;
    static constexpr int kMaxDelayMs = 1000;
    static constexpr int kMaxDescription = 32;  // characters
    static constexpr std::size_t kMaxFrames = 255;

    int width = 128;
    int height = 128;
    int delayMs = 300;
    std::string description;  // UTF-8
    // Set by the last AddFile of a GIF whose frames the one delay shows for other times.
    std::optional<GifPace> paceChange;

    const std::vector<Frame>& Frames() const { return m_frames; }
    int Count() const { return static_cast<int>(m_frames.size()); }

    // Adds one picture as a frame at the end.
    void AddBitmap(const Bitmap& source);
    // Adds a picture file as the editor's "add picture" does: probed first (120 too large, 122
    // not a picture, with nothing added); an ABM adds all its frames and takes its delay and
    // description but not its size; a GIF adds one full picture per frame, each composed over the
    // ones before, and takes the one delay that plays it about as long (OneDelayFor, within the
    // editor's range); when its frames' own delays differ from that, `paceChange` says so.
    // `progress` gets a step per GIF frame.
    base::ResultCode AddFile(const std::string& path, const ImageDecoder* decoder, base::Progress& progress);
    // Replaces every frame with those of an ABM file and takes its size as well; 13 when the file
    // is no ABM, 12 when it cannot be read. A failure keeps the frames as they were.
    base::ResultCode Open(const std::string& path);
    // Sets the size and shows every frame again from its source.
    void Apply(int newWidth, int newHeight);
    // Exchanges frames i and j; false when either is out of range.
    bool Swap(int i, int j);
    void Remove(int i);
    void Clear() { m_frames.clear(); }
    // Writes the editor ABM layout; 12 when the file cannot be written (an old file is kept),
    // 120 with more frames than the layout counts (nothing written).
    base::ResultCode Save(const std::string& path) const;
    // "%dx%dx%d": width, height, frame count.
    std::string SizeLabel() const;

private:
    base::ResultCode AddAbm(const std::string& path, bool takeSize);

    std::vector<Frame> m_frames;
};

}  // namespace hd::media
