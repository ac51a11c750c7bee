#pragma once

#include "base/Prompter.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QToolButton;

namespace hd::app {

// The progress window of long operations: the phone's picture, the current step, a count, a
// bar and an abort button that is shown only for operations that can stop early. It is also
// the Progress every core algorithm reports to.
class TProgressForm : public QDialog, public base::Progress {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    void ShowProgressPicture(int handsetModel);
    // Clears AbortRequested and shows or hides the abort button.
    void SetAbortable(bool abortable);
    bool IsAbortable() const;

    void SetLabels(const std::string& step, const std::string& counts) override;
    void SetBar(int total, int done) override;
    // Lets pending window events run (repaints, the abort button) and answers the abort flag.
    bool AbortRequested() override;

    void SetStep(const QString& step);
    void SetCount(const QString& count);
    void Advance(int by = 1);
    QString Step() const;
    QString Count() const;
    int Total() const;
    int Done() const;

    // Shown centred over the parent (or the owner) each time.
    void ShowCentered();

    void SetAbortHint(const QString& hint);
    // What the abort button does, for a window that must stop the operation itself.
    void RequestAbort() { m_abortRequested = true; }

signals:
    void Hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_picture;
    QLabel* m_step;
    QLabel* m_count;
    QProgressBar* m_bar;
    QToolButton* m_abort;
    bool m_abortRequested = false;
};

}  // namespace hd::app
