#pragma once

#include "base/ResultCode.h"
#include "media/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hd::media {

// ABM animations come in the handset's layout and in the animation editor's own layout.
inline constexpr int kAbmPhone = 1;
inline constexpr int kAbmEditor = 2;
inline constexpr std::size_t kAbmProbeBytes = 64;
inline constexpr std::size_t kAbmPhoneHeader = 72;
inline constexpr std::size_t kAbmEditorHeader = 53;
inline constexpr char kAbmEditorMarker[] = "NOT_ABM ;-)";  // 11 characters and its zero
// Both layouts hold one delay for all frames, read back in whole steps of this many ms.
inline constexpr int kAbmDelayStepMs = 100;

struct AbmHeader {
    int form = 0;  // kAbmPhone or kAbmEditor
    int width = 0;
    int height = 0;
    int frames = 0;
    int delayMs = 0;
    // The 34-byte description field as stored (UTF-16LE for the phone, code page for the editor).
    std::string rawDescription;
    // The description as text (UTF-8): phone units up to the first zero, at most 17; editor
    // bytes up to the first zero through the system code page.
    std::string description;
};

// Applies the signature rules to the first bytes of a file (at least 64 are needed); the phone
// layout is tried first.
bool ParseAbmHeader(std::span<const std::uint8_t> bytes, AbmHeader& header);
// Reads the first 64 bytes of the file; false when it cannot be read or is no ABM.
bool ReadAbmHeader(const std::string& path, AbmHeader& header);

struct AbmFrames {
    int width = 0;
    int height = 0;
    int delayMs = 0;
    std::vector<Bitmap> frames;  // Rgb565
};

// The frames of an ABM held in memory: 13 when it is no ABM or shorter than its header and the
// frames it announces (a short file would otherwise give frames of stale memory).
base::ResultCode ParseAbmFrames(std::span<const std::uint8_t> bytes, AbmFrames& frames);
// 12 when the file cannot be opened or read whole, else as ParseAbmFrames.
base::ResultCode LoadAbmFrames(const std::string& path, AbmFrames& frames);

// Bytes of an editor ABM (the animation editor's writer; also makes test files).
std::vector<std::uint8_t> BuildEditorAbm(const std::vector<Bitmap>& frames, int delayMs,
                                         const std::string& description);

}  // namespace hd::media
