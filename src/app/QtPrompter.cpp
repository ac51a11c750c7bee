#include "app/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace hd::app {
namespace {

QMessageBox::StandardButton ButtonOf(link::Answer answer) {
    switch (answer) {
        case link::Answer::Ok: return QMessageBox::Ok;
        case link::Answer::Cancel: return QMessageBox::Cancel;
        case link::Answer::Yes: return QMessageBox::Yes;
        case link::Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

link::Answer QtPrompter::Show(const link::Message& message) {
    QMessageBox box(m_parent);
    box.setWindowTitle(QString::fromStdString(message.caption));
    box.setText(QString::fromStdString(message.text));
    switch (message.icon) {
        case link::MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case link::MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case link::MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case link::MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case link::MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (message.buttons) {
        case link::Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case link::Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case link::Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case link::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    if (box.standardButtons() & ButtonOf(message.defaultAnswer)) box.setDefaultButton(ButtonOf(message.defaultAnswer));
    switch (box.exec()) {
        case QMessageBox::Yes: return link::Answer::Yes;
        case QMessageBox::No: return link::Answer::No;
        case QMessageBox::Cancel: return link::Answer::Cancel;
        default: return message.buttons == link::Buttons::YesNo ? link::Answer::No : link::Answer::Ok;
    }
}

void QtPrompter::ShowException(const std::string& what) {
    QMessageBox::critical(m_parent, QApplication::applicationDisplayName(), QString::fromStdString(what));
}

}  // namespace hd::app
