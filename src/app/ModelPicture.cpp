/*
 * Draws simple phone pictures in code: a model name chooses a body shape and a colour, and
 * ModelPicture paints a 96x160 pixmap with the body, a screen labelled with the name and a keypad.
 * ModelRowPicture maps a handset model to its picture index, and ConnectionIcon and ProgramIcon
 * build small icons with the same painter.
 */
#include "app/ModelPicture.h"

#include "phone/ModelTable.h"

#include <QPainter>
#include <QPainterPath>

#include <string>

namespace hd::app {
namespace {

enum class Shape { Bar, Flip, Slide };

// Exact names are checked first, so "SGHP510" is a slide although its family letter is 'P'; a name
// of three characters or fewer takes 'S' and becomes a bar unless listed. For example "SGHE700"
// has family 'E' and is a flip.
Shape ShapeOf(const std::string& name) {
    // The letter after "SGH" tells the family well enough for a drawing: the E, X4 and P ranges
    // were mostly flips, D and P5 slides.
    const char family = name.size() > 3 ? name[3] : 'S';
    if (name == "SGHD100" || name == "SGHD410" || name == "SGHP510") return Shape::Slide;
    if (family == 'E' || family == 'P' || name == "SGHX400" || name == "SGHX450" || name == "SGHS500") return Shape::Flip;
    return Shape::Bar;
}

QColor ColourOf(const std::string& name) {
    // Each byte is mixed in by xor and multiply, so a name always gets the same colour: hue is
    // hash mod 360, saturation 60 to 139, value fixed at 170.
    unsigned hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return QColor::fromHsv(static_cast<int>(hash % 360), 60 + static_cast<int>(hash / 360 % 80), 170);
}

void DrawKeypad(QPainter& p, QRectF area) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 240));
    // The keypad is 3 columns by 4 rows, each key inset 3 px left and right and 2 px top and
    // bottom; a 56x56 area gives 18.7x14 cells and 12.7x10 keys.
    const qreal w = area.width() / 3, h = area.height() / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            p.drawRoundedRect(QRectF(area.left() + col * w + 3, area.top() + row * h + 2, w - 6, h - 4), 3, 3);
        }
    }
}

}  // namespace

QPixmap ModelPicture(int pictureIndex) {
    // Out-of-range indexes fall back to picture 0.
    if (pictureIndex < 0 || pictureIndex >= static_cast<int>(phone::kModelPictureNames.size())) pictureIndex = 0;
    const std::string name = phone::kModelPictureNames[static_cast<std::size_t>(pictureIndex)];
    const Shape shape = ShapeOf(name);
    const QColor body = ColourOf(name);

    QPixmap pixmap(96, 160);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(body.darker(160), 2));
    p.setBrush(body);

    QRectF screen;
    QRectF keypad;
    // Parts are drawn back to front; for a slide the keypad part is painted before the body that
    // overlaps it.
    if (shape == Shape::Flip) {
        p.drawRoundedRect(QRectF(14, 4, 68, 74), 14, 14);   // lid
        p.setBrush(body.darker(115));
        p.drawRoundedRect(QRectF(14, 82, 68, 74), 10, 10);  // base
        p.setBrush(body.darker(140));
        p.drawRect(QRectF(24, 76, 48, 8));                  // hinge
        screen = QRectF(22, 14, 52, 50);
        keypad = QRectF(20, 96, 56, 56);
    } else if (shape == Shape::Slide) {
        p.setBrush(body.darker(125));
        p.drawRoundedRect(QRectF(16, 64, 64, 92), 10, 10);  // slid-out keypad part
        p.setBrush(body);
        p.drawRoundedRect(QRectF(14, 4, 68, 98), 12, 12);
        screen = QRectF(22, 16, 52, 58);
        keypad = QRectF(22, 106, 52, 46);
    } else {
        p.drawRoundedRect(QRectF(16, 4, 64, 152), 16, 16);
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QRectF(44, 10, 8, 4));  // earpiece
        screen = QRectF(24, 20, 48, 52);
        keypad = QRectF(22, 90, 52, 60);
    }
    // The screen and its label come after the body so they sit on top.
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(150, 200, 230));
    p.drawRect(screen);
    p.setPen(QColor(20, 40, 60));
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    // Inserts a hyphen after the third character, for example "SGHX400" becomes "SGH-X400"; word
    // wrap keeps the label inside the screen.
    const QString label = QString::fromStdString(name).insert(3, '-');
    p.drawText(screen, Qt::AlignCenter | Qt::TextWordWrap, label);
    DrawKeypad(p, keypad);
    return pixmap;
}

QPixmap ModelRowPicture(int handsetModel) {
    // An invalid model falls back to model 0.
    if (handsetModel < 0 || handsetModel >= phone::kModelCount) handsetModel = 0;
    return ModelPicture(phone::ModelRow(handsetModel).picture);
}

QPixmap ConnectionIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 90, 20), 1));
    p.setBrush(QColor(60, 180, 60));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2));
    // The two lines form a white tick on the green circle.
    p.drawLine(QPointF(5, 8), QPointF(7, 11));
    p.drawLine(QPointF(7, 11), QPointF(11, 5));
    return pixmap;
}

// Picture 0 scaled to fit 32x32 with its aspect kept, so 96x160 becomes about 19x32.
QPixmap ProgramIcon() { return ModelPicture(0).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation); }

}  // namespace hd::app
