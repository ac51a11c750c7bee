#pragma once

#include "media/qt/PictureFit.h"
#include "phonefs/PhoneFolder.h"
#include "phonefs/PictureUpload.h"

#include <nlohmann/json.hpp>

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

    // Fitted to the model's screen (phonefs::ScreenOf).
    base::ResultCode Fit(const phone::ModelInfo& model, const phonefs::PhoneFolder& folder,
                         const std::string& file, media::FittedPicture& out) {
        if (m_dir.empty()) {
            m_dir = std::filesystem::temp_directory_path() / ("hd_fit_" + std::to_string(std::random_device{}()));
            std::error_code error;
            std::filesystem::create_directories(m_dir, error);
            if (error) return base::rc::kFileWrite;
        }
        const phonefs::PictureBox screen = phonefs::ScreenOf(model);
        return media::FitPicture(
            file, screen.width, screen.height,
            [&folder](media::MediaKind kind) { return folder.Accepts(kind); }, m_dir, out);
    }

    // What --fit made, for the command's JSON: kind and size; for an ABM made from a GIF its one
    // delay, and a note where the GIF's frames had other delays of their own.
    static nlohmann::json Json(const media::FittedPicture& fitted, bool russian) {
        nlohmann::json out = {{"kind", fitted.kind}, {"width", fitted.width}, {"height", fitted.height}};
        if (fitted.delayMs > 0) out["delayMs"] = fitted.delayMs;
        if (fitted.paceChange) out["note"] = media::GifPaceNote(*fitted.paceChange, russian);
        return out;
    }

private:
    std::filesystem::path m_dir;
};

}  // namespace hd::cli
