/*
 * Draws the program's pictures for the predefined EMS animations with QPainter on first use and
 * caches them. Each face entry picks eyes, a mouth and optional horns. Draw paints four frames of
 * a head whose eyes and mouth change with the frame number, then thresholds each frame into a
 * black-on-white Bitmap. PredefinedAnimation builds all faces once in a function-local static and
 * hands out references into it.
 */
#include "messages/ui/PredefinedAnimations.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace hd::messages::ui {
namespace {

// Frame numbers 0..3 drive all motion: odd frames lower the head and open mouths and wide eyes by
// a pixel, and frame 2 closes open eyes.
constexpr int kFrames = 4;

// What changes between the faces: eyes, mouth and an extra, and which of them moves.
enum class Eyes { Open, Wink, Closed, Wide, Tears, Glasses, Angry };
enum class Mouth { Smile, Grin, Flat, Sad, Open, Kiss, Tongue, Wavy, Frown };

struct Face {
    Eyes eyes;
    Mouth mouth;
    // Set only for the devil face, which also gets a wider image.
    bool horns = false;
};

// 0 flirty, 1 glad, 2 sceptic, 3 sad, 4 wow, 5 crying, 6 winking, 7 laughing, 8 indifferent,
// 9 kissing, 10 confused, 11 tongue out, 12 angry, 13 glasses, 14 devil.
constexpr std::array<Face, kPredefinedAnimationCount> kFaces = {{
    {Eyes::Wink, Mouth::Smile},
    {Eyes::Open, Mouth::Grin},
    {Eyes::Open, Mouth::Flat},
    {Eyes::Open, Mouth::Sad},
    {Eyes::Wide, Mouth::Open},
    {Eyes::Tears, Mouth::Frown},
    {Eyes::Wink, Mouth::Grin},
    {Eyes::Closed, Mouth::Open},
    {Eyes::Open, Mouth::Flat},
    {Eyes::Closed, Mouth::Kiss},
    {Eyes::Wide, Mouth::Wavy},
    {Eyes::Open, Mouth::Tongue},
    {Eyes::Angry, Mouth::Frown},
    {Eyes::Glasses, Mouth::Smile},
    {Eyes::Angry, Mouth::Grin, true},
}};

void DrawEyes(QPainter& p, Eyes eyes, int frame, int cx, int y) {
    // Only eyes that are Open by this point blink; wink, wide, tear, glasses and angry eyes keep
    // their shape.
    const bool blink = frame == 2;  // every face blinks or moves once per cycle
    for (int side = -1; side <= 1; side += 2) {
        // The eyes sit 5 px either side of the centre.
        const int x = cx + side * 5;
        Eyes e = eyes;
        // Only the left eye winks: it is open on frame 0, closed on frames 1 and 3, and closed on
        // frame 2 by the blink. The right eye stays Wink, which draws open and never blinks.
        if (e == Eyes::Wink && side < 0) e = frame % 2 == 1 ? Eyes::Closed : Eyes::Open;
        if (blink && e == Eyes::Open) e = Eyes::Closed;
        switch (e) {
            case Eyes::Open:
            case Eyes::Wink:
                p.drawRect(x - 1, y - 1, 2, 3);
                break;
            case Eyes::Closed:
                p.drawLine(x - 2, y, x + 2, y);
                break;
            case Eyes::Wide:
                // Radius 2 on even frames, 3 on odd ones.
                p.drawEllipse(QPoint(x, y), 2 + frame % 2, 2 + frame % 2);
                break;
            case Eyes::Tears:
                p.drawLine(x - 2, y, x + 2, y);
                // The tear drops one pixel per frame, from y+2..y+3 on frame 0 to y+5..y+6 on
                // frame 3.
                p.drawLine(x, y + 2 + frame, x, y + 3 + frame);
                break;
            case Eyes::Glasses:
                p.drawRect(x - 3, y - 2, 6, 4);
                break;
            case Eyes::Angry:
                // Multiplying by `side` mirrors the brow for each eye; its outer end lifts one
                // pixel on odd frames.
                p.drawLine(x - 2 * side, y - 3, x + 2 * side, y - 1 - frame % 2);
                p.drawRect(x - 1, y, 2, 2);
                break;
        }
    }
    // Lenses span cx-8..cx-2 and cx+2..cx+8, so this line bridges the gap between them.
    if (eyes == Eyes::Glasses) p.drawLine(cx - 2, y - 1, cx + 2, y - 1);
}

void DrawMouth(QPainter& p, Mouth mouth, int frame, int cx, int y) {
    const int open = frame % 2;
    switch (mouth) {
        case Mouth::Smile:
            // Qt angles are in sixteenths of a degree counter-clockwise from three o'clock; 200°
            // to 340° is the lower arc, a smile. The Sad and Frown mouths use upper arcs.
            p.drawArc(cx - 5, y - 4, 10, 6 + open, 200 * 16, 140 * 16);
            break;
        case Mouth::Grin:
            p.drawChord(cx - 6, y - 5, 12, 8 + 2 * open, 180 * 16, 180 * 16);
            break;
        case Mouth::Flat:
            // The line tilts by one pixel on frame 1 only.
            p.drawLine(cx - 4, y, cx + 4, y + (frame == 1 ? 1 : 0));
            break;
        case Mouth::Sad:
            p.drawArc(cx - 5, y, 10, 6, 20 * 16, 140 * 16);
            break;
        case Mouth::Open:
            p.drawEllipse(QPoint(cx, y + 1), 2 + open, 2 + open);
            break;
        case Mouth::Kiss:
            p.drawEllipse(QPoint(cx + open, y), 1, 2);
            // On frames 2 and 3 a small bubble appears to the upper right and rises one pixel.
            if (frame >= 2) p.drawEllipse(QPoint(cx + 7, y - 4 - frame), 1, 1);
            break;
        case Mouth::Tongue:
            p.drawLine(cx - 4, y, cx + 4, y);
            p.drawRect(cx - 1, y, 3, 2 + 2 * open);
            break;
        case Mouth::Wavy:
            // Three segments make a zigzag whose phase flips on odd frames.
            p.drawLine(cx - 4, y + open, cx - 1, y - open);
            p.drawLine(cx - 1, y - open, cx + 1, y + open);
            p.drawLine(cx + 1, y + open, cx + 4, y - open);
            break;
        case Mouth::Frown:
            p.drawArc(cx - 5, y, 10, 6 + open, 30 * 16, 120 * 16);
            break;
    }
}

media::Bitmap ToBlackOnWhite(const QImage& image) {
    // Starts all white; a pixel with grey value below 128 becomes black, so the result holds only
    // pure black and white.
    media::Bitmap out(image.width(), image.height(), media::Bitmap::Format::Rgb24, 0xFFFFFF);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) out.At(x, y) = 0x000000;
    return out;
}

std::vector<media::Bitmap> Draw(int number) {
    const Face& face = kFaces[static_cast<std::size_t>(number)];
    // The head spans cx±11 and the horns reach cx±13. At width 24 (cx 12) they would start at x =
    // -1; at 28 (cx 14) they start at x = 1.
    const int width = number == 14 ? 28 : 24;
    std::vector<media::Bitmap> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        QImage image(width, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        const int cx = width / 2;
        // A head that bobs by a pixel, so even the calm faces move.
        const int top = 6 + (frame == 1 || frame == 3 ? 1 : 0);
        p.drawEllipse(cx - 11, top, 22, 22);
        if (face.horns) {
            p.drawLine(cx - 9, top + 3, cx - 13, top - 4);
            p.drawLine(cx - 13, top - 4, cx - 6, top + 1);
            p.drawLine(cx + 9, top + 3, cx + 13, top - 4);
            p.drawLine(cx + 13, top - 4, cx + 6, top + 1);
        }
        DrawEyes(p, face.eyes, frame, cx, top + 8);
        DrawMouth(p, face.mouth, frame, cx, top + 15);
        // Painting is ended before the image's pixels are read.
        p.end();
        frames.push_back(ToBlackOnWhite(image));
    }
    return frames;
}

}  // namespace

const std::vector<media::Bitmap>& PredefinedAnimation(int number) {
    // Initialised on the first call only (the language guarantees this once, even across threads).
    // All faces are drawn together, and the returned references stay valid for the program's life.
    static const std::array<std::vector<media::Bitmap>, kPredefinedAnimationCount> kAnimations = [] {
        std::array<std::vector<media::Bitmap>, kPredefinedAnimationCount> all;
        for (int n = 0; n < kPredefinedAnimationCount; ++n) all[static_cast<std::size_t>(n)] = Draw(n);
        return all;
    }();
    // Any number outside 0..14 returns animation 0.
    if (number < 0 || number >= kPredefinedAnimationCount) number = 0;
    return kAnimations[static_cast<std::size_t>(number)];
}

}  // namespace hd::messages::ui
