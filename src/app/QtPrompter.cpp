/*
 * Shows the program's messages and questions as modal Qt message boxes over the stored parent
 * window. It maps the neutral icon, button set and default answer onto QMessageBox, and maps the
 * pressed button back to an answer.
 */
#include "app/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace hd::app {
namespace {

// Falls back to Ok for any value outside the four answers.
QMessageBox::StandardButton ButtonOf(base::Answer answer) {
    switch (answer) {
        case base::Answer::Ok: return QMessageBox::Ok;
        case base::Answer::Cancel: return QMessageBox::Cancel;
        case base::Answer::Yes: return QMessageBox::Yes;
        case base::Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

base::Answer QtPrompter::Show(const base::Message& message) {
    QMessageBox box(m_parent);
    box.setWindowTitle(QString::fromStdString(message.caption));
    box.setText(QString::fromStdString(message.text));
    switch (message.icon) {
        case base::MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case base::MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case base::MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case base::MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case base::MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (message.buttons) {
        case base::Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case base::Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case base::Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case base::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // The default button is set only when the box has that button; a Cancel default on a YesNo box
    // leaves Qt's own choice in place.
    if (box.standardButtons() & ButtonOf(message.defaultAnswer)) box.setDefaultButton(ButtonOf(message.defaultAnswer));
    switch (box.exec()) {
        case QMessageBox::Yes: return base::Answer::Yes;
        case QMessageBox::No: return base::Answer::No;
        case QMessageBox::Cancel: return base::Answer::Cancel;
        // Any other result, such as Ok, counts as No on a YesNo box and as Ok otherwise.
        default: return message.buttons == base::Buttons::YesNo ? base::Answer::No : base::Answer::Ok;
    }
}

void QtPrompter::ShowException(const std::string& what) {
    // The caption is the application's display name, because an exception carries no caption of
    // its own.
    QMessageBox::critical(m_parent, QApplication::applicationDisplayName(), QString::fromStdString(what));
}

}  // namespace hd::app
