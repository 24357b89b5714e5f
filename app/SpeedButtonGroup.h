#pragma once

#include <vector>

#include <QObject>

class QAbstractButton;

namespace ecosim {

// Checkable buttons of which at most one is down: pressing one lifts the others, and
// pressing the one that is down lifts it, leaving none down.
class SpeedButtonGroup final : public QObject {
    Q_OBJECT

public:
    explicit SpeedButtonGroup(QObject* parent = nullptr) : QObject(parent) {}

    void Add(QAbstractButton* button);

private:
    void LiftOthers(QAbstractButton* down);

    std::vector<QAbstractButton*> buttons_;
};

}  // namespace ecosim
