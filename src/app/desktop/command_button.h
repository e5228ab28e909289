#pragma once
// A button of Form1. None is a default button, so the toolkit would press a
// focused one only on Space; Enter presses it too, as people expect of the
// button they have tabbed to.
#include <QKeyEvent>
#include <QPushButton>

namespace gc::desktop {

class CommandButton final : public QPushButton {
public:
    CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        setAutoDefault(false);
        setDefault(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace gc::desktop
