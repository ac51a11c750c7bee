/*
 * A frameless, non-modal progress window. Setters that change what is seen call
 * QApplication::processEvents, so that the window repaints and the abort button takes clicks while
 * a long operation runs on the GUI thread. The abort button only sets a flag; the operation must
 * poll AbortRequested to notice it. SetAbortable and each show clear that flag, and hiding emits
 * Hidden. Bar state is read back through Total and Done, and Advance builds on them.
 */
#include "app/TProgressForm.h"

#include "app/ModelPicture.h"
#include "base/Resources.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace hd::app {

TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_picture(new QLabel(this)),
      m_step(new QLabel(this)),
      m_count(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_abort(new QToolButton(this)) {
    setObjectName("ProgressForm");
    // Non-modal, so the operation's own window stays usable while this one is up.
    setModal(false);
    auto* frame = new QGridLayout(this);
    m_picture->setObjectName("imgPhone");
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    // Fixed size so that model pictures of different sizes do not resize the window.
    m_picture->setFixedSize(104, 168);
    m_step->setObjectName("lblStep");
    m_count->setObjectName("lblCount");
    QFont bold = font();
    bold.setBold(true);
    m_step->setFont(bold);
    m_count->setFont(bold);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_step->setMinimumWidth(260);
    m_bar->setObjectName("pbProgress");
    m_bar->setTextVisible(false);
    m_abort->setObjectName("btnAbort");
    m_abort->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_abort->setToolTip(QString::fromUtf8(base::BuiltInText(433)));
    // Hidden until SetAbortable(true); IsAbortable reads this visibility.
    m_abort->hide();
    // The click only sets the flag. Nothing stops until the running code polls AbortRequested.
    connect(m_abort, &QToolButton::clicked, this, [this] { m_abortRequested = true; });

    // The picture spans rows 0–3 of column 0. The labels span columns 1–2, and the bar and button
    // share row 2. Row 3 takes all extra height, so the rest stays at the top.
    frame->addWidget(m_picture, 0, 0, 4, 1);
    frame->addWidget(m_step, 0, 1, 1, 2);
    frame->addWidget(m_count, 1, 1, 1, 2);
    frame->addWidget(m_bar, 2, 1);
    frame->addWidget(m_abort, 2, 2);
    frame->setRowStretch(3, 1);
    // The window has no frame, so the style sheet draws the border.
    setStyleSheet("#ProgressForm { border: 1px solid palette(dark); }");
    // Starts with model 0's picture until a caller picks the connected handset's model.
    ShowProgressPicture(0);
}

void TProgressForm::ShowProgressPicture(int handsetModel) { m_picture->setPixmap(ModelRowPicture(handsetModel)); }

void TProgressForm::SetAbortable(bool abortable) {
    // Clearing the flag keeps a click left over from an earlier operation from stopping the next
    // one.
    m_abortRequested = false;
    m_abort->setVisible(abortable);
}

// Uses isHidden rather than isVisible, so the answer reflects SetAbortable's choice even while the
// form itself is not shown.
bool TProgressForm::IsAbortable() const { return !m_abort->isHidden(); }

void TProgressForm::SetLabels(const std::string& step, const std::string& counts) {
    SetStep(QString::fromStdString(step));
    SetCount(QString::fromStdString(counts));
}

void TProgressForm::SetBar(int total, int done) {
    // A total of zero or less becomes a maximum of 1, and done is clamped into 0..maximum;
    // SetBar(0, 5) gives maximum 1 and value 1. Events are then processed so the bar repaints.
    m_bar->setMaximum(total > 0 ? total : 1);
    m_bar->setValue(std::clamp(done, 0, m_bar->maximum()));
    QApplication::processEvents();
}

bool TProgressForm::AbortRequested() {
    QApplication::processEvents();
    return m_abortRequested;
}

void TProgressForm::SetStep(const QString& step) {
    m_step->setText(step);
    QApplication::processEvents();
}

// Does not process events, so a new count appears at the next processing. In SetLabels that is
// later than the step text.
void TProgressForm::SetCount(const QString& count) { m_count->setText(count); }

// Keeps the total and adds to the done count; with total 10 and done 4, Advance(3) gives 7, and
// Advance(9) would stop at 10.
void TProgressForm::Advance(int by) { SetBar(m_bar->maximum(), m_bar->value() + by); }

QString TProgressForm::Step() const { return m_step->text(); }
QString TProgressForm::Count() const { return m_count->text(); }
int TProgressForm::Total() const { return m_bar->maximum(); }
int TProgressForm::Done() const { return m_bar->value(); }

void TProgressForm::ShowCentered() {
    // Resizing to the content first makes rect() the final size, so the centring below is exact.
    adjustSize();
    // Centres over the parent's top-level window frame, or over the screen's available area when
    // there is no parent.
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->frameGeometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
    show();
    raise();
    // Lets the window paint before the caller's work blocks the event loop.
    QApplication::processEvents();
}

void TProgressForm::SetAbortHint(const QString& hint) { m_abort->setToolTip(hint); }

void TProgressForm::showEvent(QShowEvent* event) {
    // Every showing starts with no abort pending.
    m_abortRequested = false;
    QDialog::showEvent(event);
}

void TProgressForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Emitted after the base class has hidden the window, so receivers see it already gone.
    emit Hidden();
}

}  // namespace hd::app
