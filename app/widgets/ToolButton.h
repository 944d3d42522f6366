// The large button of the top bar: a symbol above a caption, lit with the
// accent when it stands for the current choice. At least 74 px wide (wider
// for a long caption); the whole rounded rectangle takes clicks.
//
// It has no tooltip or disabled look of its own: callers add a tooltip,
// disable it and dim it (`setOpacity`) as they need. A click made with the
// mouse keeps the modifier keys of its event for the click's handlers.
#pragma once

#include <QAbstractButton>

class ToolButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 74;

    ToolButton(const QString& title, const QString& symbol, bool active = false, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    bool active() const { return active_; }
    void setActive(bool active);
    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

    // The modifier keys of the mouse event that is making the current click;
    // none for a click from the keyboard or from code.
    Qt::KeyboardModifiers clickModifiers() const { return clickModifiers_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString symbol_;
    bool active_;
    qreal opacity_ = 1.0;
    Qt::KeyboardModifiers clickModifiers_;
};
