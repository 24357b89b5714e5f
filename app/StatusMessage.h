#pragma once

#include <QString>

namespace ecosim {

// What the status bar says beside its counts, by kind: information in the bar's own
// colour, a warning in amber, an error in red.
enum class MessageKind { Info, Warning, Error };

struct StatusMessage {
    QString text;  // empty: none
    MessageKind kind = MessageKind::Info;

    bool operator==(const StatusMessage&) const = default;
};

// The style sheet that gives a message of this kind its colour.
QString MessageStyle(MessageKind kind);

}  // namespace ecosim
