/*
 * Builds a foldable section whose open state changes through setExpanded, not through the click
 * itself. A click on the fold button emits the opposite state as a request; the owner answers by
 * calling setExpanded, which turns the chevron and shows or hides the content. Without that answer
 * the section stays as it was.
 */
#include "app/shell/PanelSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/shell/Symbols.h"
#include "app/shell/Theme.h"

namespace {

// The chevron and the title; the whole rectangle, gaps included, takes
// clicks.
class FoldButton : public QAbstractButton {
public:
    FoldButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setFont(Theme::font(13, QFont::DemiBold));
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
    }

    void setOpen(bool open) {
        open_ = open;
        update();
    }

    // Must agree with paintEvent, which starts the title at chevron + 6: a title 60 wide asks for
    // 11 + 6 + 60 = 77.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {chevron + 6 + m.horizontalAdvance(text()), std::max(chevron, m.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(0, (height() - chevron) / 2.0, chevron, chevron);
        p.drawPixmap(mark.toRect(), Symbols::pixmap(open_ ? u"chevron.down" : u"chevron.right", chevron,
                                                    Theme::text(), devicePixelRatioF()));
        p.setPen(Theme::text());
        p.setFont(font());
        p.drawText(QRect(chevron + 6, 0, width() - chevron - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int chevron = 11;
    bool open_ = false;
};

}  // namespace

PanelSection::PanelSection(const QString& title, bool expanded, QWidget* accessory, QWidget* content,
                           QWidget* parent)
    : QWidget(parent), expanded_(expanded), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* fold = new FoldButton(title, this);
    fold_ = fold;
    header->addWidget(fold);
    header->addStretch(1);
    if (accessory)
        header->addWidget(accessory);
    column->addLayout(header);
    if (content_)
        column->addWidget(content_);

    connect(fold_, &QAbstractButton::clicked, this, [this] { emit expandRequested(!expanded_); });
    // Has to come after fold_ is set, because setExpanded uses it without a check. This first call
    // brings the chevron and the content's visibility in line with the starting state.
    setExpanded(expanded);
}

void PanelSection::setExpanded(bool expanded) {
    expanded_ = expanded;
    // The cast holds because the constructor stores a FoldButton in fold_; the header declares the
    // base class, as the type is local to this source.
    static_cast<FoldButton*>(fold_)->setOpen(expanded);
    if (content_)
        content_->setVisible(expanded);
}

void PanelSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The bottom pixel row lies within the layout's margin of 12, clear of the header and content.
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::stroke());
}
