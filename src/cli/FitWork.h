#pragma once

#include "media/qt/PictureFit.h"
#include "phonefs/PhoneFolder.h"
#include "phonefs/PictureUpload.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace hd::cli {

// --fit: a picture made into one the folder takes and the handset shows whole, written into a
// private work folder that goes with this object.
class FitWork {
public:
    FitWork() = default;
    ~FitWork() {
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }
    FitWork(const FitWork&) = delete;
    FitWork& operator=(const FitWork&) = delete;

    base::ResultCode Fit(const phonefs::PhoneFolder& folder, const std::string& file, media::FittedPicture& out) {
        if (m_dir.empty()) {
            m_dir = std::filesystem::temp_directory_path() / ("hd_fit_" + std::to_string(std::random_device{}()));
            std::error_code error;
            std::filesystem::create_directories(m_dir, error);
            if (error) return base::rc::kFileWrite;
        }
        return media::FitPicture(file, phonefs::kSlotPictureMaxSide, phonefs::kSlotPictureMaxSide,
                                 [&folder](media::MediaKind kind) { return folder.Accepts(kind); }, m_dir, out);
    }

private:
    std::filesystem::path m_dir;
};

}  // namespace hd::cli
