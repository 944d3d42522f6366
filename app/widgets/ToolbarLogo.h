// The logo with the application's name at the leading end of the top bar.
// While the sidebar is hidden (`opensSidebar`) it is a button that brings the
// sidebar back: a tooltip, a raised ground under the pointer and a click;
// otherwise it is the mark alone and lets the pointer pass.
//
// The hover ground reaches `halo` px beyond the mark on every side; the
// widget keeps that margin around the mark at all times so that the mark
// does not move when it becomes a button. Only the mark's rectangle takes
// clicks.
#pragma once

#include <QAbstractButton>

class ToolbarLogo : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int halo = 4;
    static constexpr int logoSize = 28;
    static constexpr int gap = 10;

    explicit ToolbarLogo(bool opensSidebar = false, QWidget* parent = nullptr);

    bool opensSidebar() const { return opensSidebar_; }
    void setOpensSidebar(bool opens);
    bool hovering() const { return hovering_; }

    // The rectangle of the mark (logo, gap and name) within the widget.
    QRect markRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovering(bool hovering);

    bool opensSidebar_ = false;
    bool hovering_ = false;
};
