/*
 * Draws the organizer's 16-by-16 icons at run time with QPainter on transparent pixmaps. Blank
 * gives each picture its clear canvas. Call draws a receiver common to all call lists and adds a
 * mark per list. ScheduleKindImage draws one of two item-kind pictures. The public functions
 * return an empty QIcon for values outside their ranges.
 */
#include "organizer/ui/OrganizerImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hd::organizer::ui {
namespace {

// Side of every picture, in pixels.
constexpr int kSize = 16;

QPixmap Blank() {
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // painted.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A handset receiver with an arrow: into it (received), out of it (dialled), or a red cross
// beside it (missed).
QIcon Call(int list) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(60, 60, 60));
    QPainterPath receiver;
    receiver.moveTo(1, 11);
    receiver.cubicTo(1, 6, 9, 6, 9, 11);
    receiver.lineTo(7, 13);
    receiver.lineTo(5, 11.5);
    receiver.lineTo(3, 13);
    receiver.closeSubpath();
    p.drawPath(receiver);
    // List 1 (missed) is red, 2 (received) green, anything else blue; through CallListImage that
    // means only 3 (dialled).
    const QColor color = list == 1 ? QColor(200, 30, 30) : list == 2 ? QColor(30, 140, 40) : QColor(30, 80, 200);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Missed: two diagonals from (10,1) to (15,6) and from (15,1) to (10,6) form a cross in the
    // top-right corner.
    if (list == 1) {
        p.drawLine(10, 1, 15, 6);
        p.drawLine(15, 1, 10, 6);
    } else {
        // The shaft is the same segment for both lists; only its direction differs: received ends
        // at (9,7) near the receiver, dialled ends at (15,1) away from it.
        const QPointF from = list == 2 ? QPointF(15, 1) : QPointF(9, 7);
        const QPointF to = list == 2 ? QPointF(9, 7) : QPointF(15, 1);
        p.drawLine(from, to);
        // The two head strokes start at the shaft's end, e.g. for received from (9,7) to (9,3) and
        // to (13,7).
        const QPointF a = list == 2 ? QPointF(9, 3) : QPointF(11, 1);
        const QPointF b = list == 2 ? QPointF(13, 7) : QPointF(15, 5);
        p.drawLine(to, a);
        p.drawLine(to, b);
    }
    return QIcon(pixmap);
}

}  // namespace

QIcon ScheduleKindImage(int kind) {
    // Kinds other than 1 (calendar sheet) and 2 (cake) get an empty icon.
    if (kind != 1 && kind != 2) return {};
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == 1) {
        // A sheet of a tear-off calendar.
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 12, 12);
        p.fillRect(3, 3, 11, 3, QColor(200, 40, 40));
        p.setPen(QColor(120, 120, 120));
        for (int y = 8; y <= 12; y += 2) p.drawLine(5, y, 11, y);
    } else {
        // A cake with a candle.
        p.setPen(QColor(120, 70, 30));
        p.setBrush(QColor(240, 190, 120));
        p.drawRect(2, 8, 12, 6);
        p.setBrush(QColor(250, 120, 170));
        p.drawRect(2, 8, 12, 2);
        p.setPen(QColor(60, 120, 220));
        p.drawLine(8, 3, 8, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 170, 0));
        p.drawEllipse(QPointF(8, 2), 1.5, 1.5);
    }
    return QIcon(pixmap);
}

QIcon CallListImage(int list) {
    // Only lists 1 to 3 have a picture.
    if (list < 1 || list > 3) return {};
    return Call(list);
}

}  // namespace hd::organizer::ui
