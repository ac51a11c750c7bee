/*
 * Adds the "ems" area with two verbs. "build" turns a BMP, GIF or JPEG file into the user data of
 * an EMS picture, animation or operator logo and prints it as hex. "view" walks the hex user data
 * of one or more parts and prints the text joined in order, with the objects found between it,
 * optionally saving each object with frames to a folder. Both verbs share one Options instance
 * kept alive by the shared_ptr their callbacks capture. Neither opens the phone link; build only
 * uses the context's texts for error messages.
 */
#include "cli/CliContext.h"

#include "media/qt/QtImageDecoder.h"
#include "messages/EmsBuilder.h"
#include "messages/EmsView.h"
#include "text/TextRoutines.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <memory>

namespace hd::cli {
namespace {

// Gives the "kind" of a view object. A picture on port 5506 is reported as a logo. A text item
// only reaches here when it carries formatting, so it falls through to "format".
const char* ObjectKindName(const messages::EmsItem& item) {
    switch (item.type) {
        case messages::EmsItem::Type::Animation:
            return "animation";
        case messages::EmsItem::Type::Predefined:
            return "predefined";
        case messages::EmsItem::Type::Picture:
            return item.port == 5506 ? "logo" : "picture";
        case messages::EmsItem::Type::Text:
            break;
    }
    return "format";
}

// A picture that is black and white already is taken as it is; only others meet the threshold.
media::Bitmap BlackAndWhite(const media::Bitmap& picture, int threshold) {
    // Checks every pixel's low 24 bits, so alpha is ignored. The first pixel that is neither pure
    // black nor pure white sends the picture through the user's threshold. A picture with only
    // those two colours, or with no pixels, is converted at 50, so its pixels stay as they are
    // whatever --threshold says.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t rgb = picture.At(x, y) & 0xFFFFFF;
            if (rgb != 0 && rgb != 0xFFFFFF) return messages::ToBlackAndWhite(picture, threshold);
        }
    }
    return messages::ToBlackAndWhite(picture, 50);
}

}  // namespace

void AddEmsCommands(CLI::App& app, CliContext& context) {
    struct Options {
        std::string kind = "picture";
        std::string file;
        int threshold = 50;
        // -1 means the option was not given; only --kind logo checks these, and it needs both.
        int mcc = -1;
        int mnc = -1;
        std::vector<std::string> parts;
        std::string saveDir;
        std::string coding = "7bit";
    };
    auto o = std::make_shared<Options>();
    auto* ems = Area(app, "ems", "EMS pictures, animations and operator logos");

    auto* build = ems->add_subcommand("build", "The user data (header included) of a picture, animation or logo");
    build->add_option("--kind", o->kind, "picture, animation or logo")->check(CLI::IsMember({"picture", "animation", "logo"}));
    build->add_option("FILE", o->file, "BMP, GIF or JPEG picture")->required();
    build->add_option("--threshold", o->threshold, "Black-and-white threshold, 0..100")->check(CLI::Range(0, 100));
    build->add_option("--mcc", o->mcc, "Country code of the logo's network")->check(CLI::Range(0, 999));
    build->add_option("--mnc", o->mnc, "Network code of the logo's network")->check(CLI::Range(0, 99));
    OnRun(build, context, [&context, o] {
        const media::QtImageDecoder decoder;
        messages::EmsPicture picture;
        // Decodes the file and records whether it is a still bitmap or an animation. A decoding
        // failure names the file in the error.
        base::ResultCode result = messages::ClassifyPicture(o->file, &decoder, picture);
        if (result != base::rc::kOk) return PrintError(result, context.texts, {o->file, 0, 0});
        std::vector<std::uint8_t> ud;
        const bool animation = picture.kind == messages::EmsPicture::Kind::Animation;
        if (o->kind == "logo") {
            // Exit status 2 for a logo without both codes, even though the picture has already
            // been decoded.
            if (o->mcc < 0 || o->mnc < 0) return UsageError("ems build --kind logo wants --mcc and --mnc");
            result = messages::BuildOperatorLogo(BlackAndWhite(picture.bitmap, o->threshold), o->mcc, o->mnc, ud);
            // The error data carries the single-message limit and the size actually built, so the
            // message can show both numbers.
            if (result == base::rc::kTooLargeToSend)
                return PrintError(result, context.texts,
                                  {o->file, static_cast<int>(messages::kMaxSingleMessageOctets), static_cast<int>(ud.size())});
        } else if (o->kind == "animation") {
            // --kind animation needs an animated source. A still picture is refused as an
            // unsupported image rather than built as a one-frame animation.
            if (!animation) return PrintError(base::rc::kUnsupportedImage, context.texts);
            result = messages::BuildEmsAnimation(picture.gif, ud);
        } else {
            // The default kind "picture" also takes the black-and-white path, like the logo.
            result = messages::BuildEmsPicture(BlackAndWhite(picture.bitmap, o->threshold), ud);
        }
        if (result != base::rc::kOk) return PrintError(result, context.texts, {o->file, 0, 0});
        // "octets" is the byte count of the user data, half the length of the hex string.
        PrintJson({{"ud", media::BytesToHex(ud)}, {"octets", ud.size()}});
        return 0;
    });

    auto* view = ems->add_subcommand("view", "What the EMS view shows of the parts' user data (hex, in order)");
    view->add_option("HEX", o->parts, "User data of each part")->required();
    view->add_option("--save-dir", o->saveDir, "Save every picture and animation into this folder");
    view->add_option("--coding", o->coding, "Coding of the parts' text: 7bit, 8bit or ucs2 (units low byte first, as sms read prints raw)")
        ->check(CLI::IsMember({"7bit", "8bit", "ucs2"}));
    OnRun(view, context, [o] {
        std::vector<messages::EmsPart> parts;
        for (std::string hex : o->parts) {
            // Rejects any non-hex text or any odd length. Each part is uppercased before
            // conversion, so "0a1B" becomes "0A1B", which gives 2 bytes.
            if (!media::IsHexText(hex) || hex.size() % 2 != 0) return UsageError("ems view: " + hex + " is not hex");
            for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // One coding is used for every part. The data coding scheme is 8 for ucs2, 4 for 8bit
            // and 0 for 7bit.
            const int dcs = o->coding == "ucs2" ? 8 : o->coding == "8bit" ? 4 : 0;
            parts.push_back({media::HexToBytes(hex, hex.size() / 2), dcs});
        }
        const auto items = messages::WalkEmsParts(parts);
        std::string text;
        nlohmann::json objects = nlohmann::json::array();
        int saved = 0;
        for (const auto& item : items) {
            if (item.type == messages::EmsItem::Type::Text) {
                text += item.text;
                // Every text item adds to "text". One with the default (empty) format produces no
                // object, while a formatted one also gives a "format" object at its position.
                if (item.format == messages::EmsFormat{}) continue;
            }
            nlohmann::json object = {{"kind", ObjectKindName(item)}, {"position", item.position}};
            // Width and height come from the first frame only, so an animation reports its first
            // frame's size.
            if (!item.frames.empty()) {
                object["width"] = item.frames.front().width;
                object["height"] = item.frames.front().height;
            }
            if (item.type == messages::EmsItem::Type::Predefined) object["number"] = item.predefined;
            if (!o->saveDir.empty() && !item.frames.empty()) {
                // Names of our own making: nothing from the message chooses where a file goes.
                const auto path = std::filesystem::path(o->saveDir) /
                                  ("ems-" + std::to_string(++saved) + messages::EmsObjectExtension(item));
                // A file that cannot be written stops the command with exit status 2. Files saved
                // before it stay in the folder, named ems-1, ems-2 and so on in the order of the
                // objects.
                if (!messages::SaveEmsObject(item, path.string())) return UsageError("ems view: cannot write " + path.string());
                object["file"] = path.string();
            }
            objects.push_back(object);
        }
        PrintJson({{"text", text}, {"objects", objects}});
        return 0;
    });
}

}  // namespace hd::cli
