#include "app/Messages.h"

#include <QMessageBox>
#include <QString>

namespace ecosim {

void ShowMessage(QWidget* parent, const Message& message) {
    QMessageBox box(message.isError ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(message.caption), QString::fromStdString(message.text),
                    QMessageBox::Ok, parent);
    if (!message.detail.empty()) box.setInformativeText(QString::fromStdString(message.detail));
    box.exec();
}

MessageSink MessageBoxSink(QWidget* parent) {
    return [parent](const Message& message) { ShowMessage(parent, message); };
}

Message ErrorMessage(std::string text) { return {std::move(text), kErrorCaption, true}; }

}  // namespace ecosim
