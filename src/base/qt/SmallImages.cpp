/*
 * Draws the few small list pictures on demand and keeps each one in a cache that lasts for the
 * whole process, keyed by its list index. SmallImage turns away indices that have no drawing. It
 * draws a known index through Draw on the first request and returns the cached icon after that.
 */
#include "base/qt/SmallImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hd::base {
namespace {

// The side of each square pixmap in pixels. All coordinates in Draw are laid out for this size.
constexpr int kSize = 16;

// Drawn once: a handset, a SIM card, a house, a briefcase, an envelope and a head.
QPixmap Draw(int index) {
    QPixmap pixmap(kSize, kSize);
    // The transparent fill lets only the painted shapes show over the list background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its coordinates, so the .5 offsets below put outlines on whole
    // pixels and antialiasing keeps them sharp.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (index) {
        case 0:  // handset
            p.setBrush(QColor(70, 110, 190));
            p.drawRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.5, 1.5);
            p.setBrush(QColor(210, 230, 250));
            p.drawRect(QRectF(5.5, 3.5, 5, 4));
            break;
        case 1: {  // SIM card with its cut corner
            QPainterPath card;
            card.moveTo(2.5, 3.5);
            card.lineTo(10.5, 3.5);
            card.lineTo(13.5, 6.5);
            card.lineTo(13.5, 12.5);
            card.lineTo(2.5, 12.5);
            card.closeSubpath();
            p.setBrush(QColor(60, 150, 80));
            p.drawPath(card);
            p.setBrush(QColor(230, 200, 80));
            p.drawRect(QRectF(4.5, 6.5, 5, 4));
            break;
        }
        case 4: {  // house
            QPainterPath roof;
            roof.moveTo(1.5, 8);
            roof.lineTo(8, 1.5);
            roof.lineTo(14.5, 8);
            roof.closeSubpath();
            p.setBrush(QColor(190, 60, 50));
            p.drawPath(roof);
            p.setBrush(QColor(240, 220, 170));
            p.drawRect(QRectF(3.5, 8, 9, 6.5));
            break;
        }
        case 5:  // briefcase
            p.setBrush(QColor(140, 90, 40));
            p.drawRoundedRect(QRectF(1.5, 5.5, 13, 8), 1, 1);
            // No brush here, so the handle above the case is drawn as an outline only.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(5.5, 3, 5, 2.5));
            break;
        case 12:  // envelope
            p.setBrush(QColor(250, 250, 235));
            p.drawRect(QRectF(1.5, 3.5, 13, 9));
            p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
            p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
            break;
        case 19:  // a person
            p.setBrush(QColor(240, 190, 120));
            p.drawEllipse(QRectF(5, 1.5, 6, 6));
            p.setBrush(QColor(80, 120, 200));
            p.drawRoundedRect(QRectF(3, 8.5, 10, 6.5), 3, 3);
            break;
        // An index without a drawing gives the empty transparent pixmap. SmallImage filters
        // indices first, so it never reaches this branch.
        default:
            break;
    }
    return pixmap;
}

}  // namespace

QIcon SmallImage(int index) {
    // A function-local static, created on the first call. Each index is drawn at most once for the
    // life of the process.
    static QHash<int, QIcon> cache;
    // This list must match the cases in Draw. Otherwise a new drawing is never reached, or a
    // missing one is cached as a blank icon.
    if (index != 0 && index != 1 && index != 4 && index != 5 && index != 12 && index != 19) return {};
    auto it = cache.find(index);
    // insert returns an iterator to the new entry, so the dereference below works for both the
    // found and the newly drawn case.
    if (it == cache.end()) it = cache.insert(index, QIcon(Draw(index)));
    return *it;
}

}  // namespace hd::base
