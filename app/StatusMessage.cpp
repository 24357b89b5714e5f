#include "app/StatusMessage.h"

namespace ecosim {

QString MessageStyle(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info: return {};
        // Dark enough to read on the bar's grey, and not to be taken for an error.
        case MessageKind::Warning: return "color: #8a5300;";
        case MessageKind::Error: return "color: #c00000; font-weight: bold;";
    }
    return {};
}

}  // namespace ecosim
