/*
 * Writes a whole buffer to a target path by filling a uniquely named temporary file beside it and
 * renaming that over the target, so a failed write or rename leaves the target as it was.
 */
#include "base/FileReplace.h"

#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace hd::base {

ResultCode WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    // A name of its own, so two writers of the same target never share a temporary file.
    std::filesystem::path temp = path;
    temp += ".part" + std::to_string(std::random_device{}() & 0xffffff);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return rc::kFileOpen;
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return rc::kFileOpen;
        }
    }
    std::error_code error;
    // The rename puts the complete temporary in the target's place; when it fails, the temporary
    // is removed and 12 is returned, the same code as a failed open or write.
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return rc::kFileOpen;
    }
    return rc::kOk;
}

}  // namespace hd::base
