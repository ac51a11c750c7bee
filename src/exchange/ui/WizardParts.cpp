#include "exchange/ui/WizardParts.h"

#include <QLayout>
#include <QRadioButton>

#include "base/ResultText.h"

namespace hd::exchange::ui {

QString Res(const base::TextSource& texts, int n) {
    return QString::fromStdString(texts.Text(n));
}

QRadioButton* Radio(const char* name, const QString& text, QWidget* parent, QLayout* layout) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

void WizardMessage(phone::Session& session, const QString& text, bool error) {
    const auto& texts = session.texts;
    session.prompter.Show({error ? base::CaptionError(texts) : texts.Text(132), text.toStdString(),
                           error ? base::MessageIcon::Error : base::MessageIcon::Information,
                           base::Buttons::Ok, base::Answer::Ok});
}

}  // namespace hd::exchange::ui
