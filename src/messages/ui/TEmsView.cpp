/*
 * Shows the decoded content of EMS message parts inside a scroll area. ShowParts walks the parts
 * into items and builds, on a white canvas, one label per word of text and one per picture or
 * animation; Relayout then flows those labels into rows that wrap at the viewport width. A timer
 * advances all animation labels from one shared step counter. Each object label carries a context
 * action that saves its item to a file. Clear deletes the labels and resets items, animations and
 * the step before each new set of parts.
 */
#include "messages/ui/TEmsView.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

#include "base/ResultText.h"
#include "media/ui/BitmapImage.h"
#include "messages/ui/PredefinedAnimations.h"

namespace hd::messages::ui {
namespace {

constexpr int kStepMs = 250;
// Extra horizontal space after each picture or animation; words carry their own trailing spaces
// instead.
constexpr int kObjectGap = 2;
// Phone pictures are tiny; they are drawn at twice their size to be seen at all.
constexpr int kScale = 2;

QPixmap PixmapOf(const media::Bitmap& bitmap) {
    const QImage image = media::ui::ToQImage(bitmap);
    return QPixmap::fromImage(image.scaled(image.width() * kScale, image.height() * kScale));
}

}  // namespace

TEmsView::TEmsView(const base::TextSource& texts, base::Prompter& prompter, QWidget* parent)
    : QScrollArea(parent), m_texts(texts), m_prompter(prompter), m_lastDir(QDir::currentPath()) {
    setObjectName(QStringLiteral("EMSView"));
    // The canvas is sized by Relayout rather than by the scroll area, and with no horizontal bar
    // the content only grows downward.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("EMSCanvas"));
    m_canvas->setAutoFillBackground(true);
    QPalette palette = m_canvas->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_canvas->setPalette(palette);
    setWidget(m_canvas);
    m_timer = new QTimer(this);
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] { Step(); });
    // Default save dialog: the suffix ".gif" becomes default suffix "gif" and the filters "*.gif"
    // and "*.*".
    m_chooseFile = [this](const QString& startDir, const QString& suffix) {
        QFileDialog dialog(this, QString::fromStdString(m_texts.Text(330)), startDir);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix.mid(1));
        dialog.setNameFilters({QStringLiteral("*") + suffix, QStringLiteral("*.*")});
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
}

void TEmsView::Clear() {
    m_timer->stop();
    // The labels are children of m_canvas, so they are deleted here explicitly; otherwise they
    // would stay on the canvas next to the new ones.
    for (const Piece& piece : m_pieces) delete piece.label;
    m_pieces.clear();
    m_animated.clear();
    m_items.clear();
    m_step = 0;
}

void TEmsView::ShowParts(const std::vector<EmsPart>& parts) {
    Clear();
    // The item index k ties each label back to m_items, which ItemWidget and SaveObject rely on.
    m_items = WalkEmsParts(parts);
    for (int k = 0; k < static_cast<int>(m_items.size()); ++k) {
        if (m_items[static_cast<std::size_t>(k)].type == EmsItem::Type::Text) {
            AddText(k);
        } else {
            AddObject(k);
        }
    }
    // The timer runs only when at least one animation label exists; Clear has already stopped it.
    if (!m_animated.empty()) m_timer->start();
    Relayout();
}

void TEmsView::AddText(int k) {
    const EmsItem& item = m_items[static_cast<std::size_t>(k)];
    QFont font = m_canvas->font();
    font.setPointSize(item.format.fontSize);
    font.setBold(item.format.bold);
    font.setItalic(item.format.italic);
    font.setUnderline(item.format.underline);
    font.setStrikeOut(item.format.strikeOut);
    // One label per word (with its trailing spaces), so a row can break between any two words.
    const QString text = QString::fromStdString(item.text);
    // Example: "Hi  there" yields the labels "Hi  " and "there". Leading spaces form a label of
    // their own, and an empty text adds no label.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char(' ')) ++end;
        while (end < text.size() && text[end] == QLatin1Char(' ')) ++end;
        auto* label = new QLabel(text.mid(start, end - start), m_canvas);
        label->setObjectName(QStringLiteral("EMSText"));
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        label->show();
        m_pieces.push_back({label, k, false});
        start = end;
    }
}

void TEmsView::AddObject(int k) {
    EmsItem& item = m_items[static_cast<std::size_t>(k)];
    // Predefined items take their frames from PredefinedAnimation. An item that still has no
    // frames gets no label, so ItemWidget returns nullptr for it and it cannot be saved from the
    // view.
    if (item.type == EmsItem::Type::Predefined) item.frames = PredefinedAnimation(item.predefined);
    if (item.frames.empty()) return;
    auto* label = new QLabel(m_canvas);
    label->setObjectName(item.type == EmsItem::Type::Picture ? QStringLiteral("EMSPicture")
                                                             : QStringLiteral("EMSAnimation"));
    label->setPixmap(PixmapOf(item.frames.front()));
    label->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* save = new QAction(QString::fromStdString(m_texts.Text(331)), label);
    save->setObjectName(QStringLiteral("miSaveToFile"));
    // Captures the item index rather than the label, so the action saves from m_items as they
    // stand when it is triggered.
    connect(save, &QAction::triggered, this, [this, k] { SaveObject(k); });
    label->addAction(save);
    label->show();
    // Every object that is not a picture animates, even with one frame. Its pixmaps are scaled
    // once here instead of on each step.
    if (item.type != EmsItem::Type::Picture) {
        Animated animated{label, {}};
        for (const auto& frame : item.frames) animated.frames.push_back(PixmapOf(frame));
        m_animated.push_back(std::move(animated));
    }
    m_pieces.push_back({label, k, true});
}

QLabel* TEmsView::ItemWidget(int k) const {
    for (const Piece& piece : m_pieces)
        if (piece.item == k) return piece.label;
    return nullptr;
}

void TEmsView::Step() {
    ++m_step;
    // One shared counter drives all animations: a 3-frame animation shows frame step % 3, so
    // animations of different lengths cycle independently.
    for (const Animated& a : m_animated)
        a.label->setPixmap(a.frames[static_cast<std::size_t>(m_step) % a.frames.size()]);
}

bool TEmsView::SaveObject(int k) {
    // Out-of-range indices, text items and objects without frames are rejected, and a cancelled
    // chooser also returns false without a message.
    if (k < 0 || k >= static_cast<int>(m_items.size())) return false;
    const EmsItem& item = m_items[static_cast<std::size_t>(k)];
    if (item.type == EmsItem::Type::Text || item.frames.empty()) return false;
    const QString path =
        m_chooseFile ? m_chooseFile(m_lastDir, QString::fromLatin1(EmsObjectExtension(item))) : QString();
    if (path.isEmpty()) return false;
    // A failed write is reported as kFileWrite through the prompter, and m_lastDir changes only
    // after success.
    if (!SaveEmsObject(item, path.toStdString())) {
        base::ShowResult(base::rc::kFileWrite, base::Buttons::Ok, {}, m_prompter, m_texts);
        return false;
    }
    m_lastDir = QFileInfo(path).absolutePath();
    return true;
}

void TEmsView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    Relayout();
}

void TEmsView::Relayout() {
    // Keeps 4 px of slack inside the viewport and never goes below 1, so even a tiny viewport lays
    // out one piece per row.
    const int available = std::max(1, viewport()->width() - 4);
    int left = 0;
    int top = 0;
    int rowHeight = 0;
    std::vector<QLabel*> row;
    for (const Piece& piece : m_pieces) {
        const QSize size = piece.label->sizeHint();
        // Wraps only when the row already holds something, so a piece wider than the row sits
        // alone on its own row instead of wrapping endlessly.
        if (left > 0 && left + size.width() > available) {
            top += rowHeight;
            left = 0;
            rowHeight = 0;
            row.clear();
        }
        piece.label->resize(size);
        piece.label->move(left, top);
        row.push_back(piece.label);
        // The tallest piece so far sets the row height. For example, a 12 px word followed by a 32
        // px picture gives rowHeight 32, and the word moves down to top + 20.
        rowHeight = std::max(rowHeight, size.height());
        // Every element of the row sits on the row's bottom line, so a taller one moves the rest down.
        for (QLabel* label : row) label->move(label->x(), top + rowHeight - label->height());
        left += size.width() + (piece.gapAfter ? kObjectGap : 0);
    }
    // The canvas height is the bottom of the last row, at least 1, and it sets how far the area
    // can scroll.
    m_canvas->resize(available, std::max(top + rowHeight, 1));
}

}  // namespace hd::messages::ui
