/*
 * Shows messages and questions in modal boxes, and wraps both as sinks bound to a parent window.
 */
#include "app/Messages.h"

#include <QMessageBox>
#include <QPushButton>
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
    // Only the pointer is captured, so the parent must outlive the sink.
    return [parent](const Message& message) { ShowMessage(parent, message); };
}

QuestionSink QuestionBoxSink(QWidget* parent) {
    return [parent](const Question& question) {
        QMessageBox box(QMessageBox::Question, QString::fromStdString(question.caption),
                        QString::fromStdString(question.text), QMessageBox::NoButton, parent);
        QPushButton* yes =
            box.addButton(QString::fromStdString(question.yes), QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(QString::fromStdString(question.no), QMessageBox::RejectRole);
        // Enter and Escape both keep what there is.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        // Compared while the box, which owns its buttons, still exists. Closing the box counts as
        // the escape button, hence as no.
        return box.clickedButton() == yes;
    };
}

// The empty detail makes ShowMessage leave out the informative text.
Message ErrorMessage(std::string text) { return {std::move(text), kErrorCaption, true, {}}; }

}  // namespace ecosim
