#pragma once

#include <QPixmap>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <vector>

#include "base/Prompter.h"
#include "base/TextSource.h"
#include "messages/EmsView.h"

class QLabel;
class QTimer;

namespace hd::messages::ui {

// The composer's "EMS" tab: the text of the parts with their formatting, pictures and
// animations laid out in rows that share a bottom line, long text broken between words. Each
// picture or animation offers "Сохранить в файл".
class TEmsView : public QScrollArea {
    Q_OBJECT
  public:
    // The file to save an object to, starting in `startDir` with `suffix` (".bmp"/".gif"); ""
    // when cancelled.
    using FileChooser = std::function<QString(const QString& startDir, const QString& suffix)>;

    TEmsView(const base::TextSource& texts, base::Prompter& prompter, QWidget* parent = nullptr);

    void ShowParts(const std::vector<EmsPart>& parts);
    const std::vector<EmsItem>& Items() const { return m_items; }
    // The label showing item `k` (a text item: its first word); nullptr when none.
    QLabel* ItemWidget(int k) const;
    // "Сохранить в файл" on item `k`; true when the file was written.
    bool SaveObject(int k);
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    int AnimationStep() const { return m_step; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Piece {
        QLabel* label = nullptr;
        int item = 0;
        bool gapAfter = false;
    };
    struct Animated {
        QLabel* label = nullptr;
        std::vector<QPixmap> frames;
    };

    void Clear();
    void AddObject(int k);
    void AddText(int k);
    void Relayout();
    void Step();

    const base::TextSource& m_texts;
    base::Prompter& m_prompter;
    FileChooser m_chooseFile;
    QString m_lastDir;
    QWidget* m_canvas = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<EmsItem> m_items;
    std::vector<Piece> m_pieces;
    std::vector<Animated> m_animated;
    int m_step = 0;
};

}  // namespace hd::messages::ui
