/*
 * Builds the bar once with all its widgets, then shows, hides and fills them from the store's
 * current roll and frame. A click on an arrow button steps the store and touches no label itself;
 * the labels follow when refresh() runs. Nothing here listens to the store, so the owner has to
 * call refresh() after a change, while setRollsInside() keeps the background count and refreshes
 * by itself.
 */
#include "app/viewer/ViewerHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/viewer/ViewerText.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

QLabel* textLabel(int pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(Theme::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Roll and folder names end up in these labels; plain text keeps a name such as "<b>1</b>"
    // from being taken for markup, which QLabel otherwise detects by itself.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// `arrow` is the arrow key's own sign.
QToolButton* stepButton(const QString& symbol, const QString& name, QChar arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, Theme::secondary()));
    button->setAccessibleName(name);
    button->setToolTip(name + u" ("_s + arrow + u")"_s);
    // A click leaves the keyboard focus where it was, so keys keep going to the widget that had
    // them.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

ViewerHeader::ViewerHeader(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"viewerHeader"_s);
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the row off the line that paintEvent() draws there.
    row->setContentsMargins(16, 0, 16, 1);
    row->setSpacing(12);

    previous_ = stepButton(u"chevron.left"_s, u"Previous frame"_s, QChar(0x2190), this);
    previous_->setObjectName(u"previousFrame"_s);
    connect(previous_, &QToolButton::clicked, this, [this] { store_.step(-1); });
    row->addWidget(previous_);

    titleBlock_ = new QWidget(this);
    auto* block = new QVBoxLayout(titleBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(2);
    title_ = textLabel(14, QFont::DemiBold, Theme::text(), titleBlock_);
    title_->setObjectName(u"rollTitle"_s);
    details_ = textLabel(11, QFont::Normal, Theme::secondary(), titleBlock_);
    details_->setObjectName(u"frameDetails"_s);
    block->addStretch(1);
    block->addWidget(title_);
    block->addWidget(details_);
    block->addStretch(1);
    row->addWidget(titleBlock_);

    next_ = stepButton(u"chevron.right"_s, u"Next frame"_s, QChar(0x2192), this);
    next_->setObjectName(u"nextFrame"_s);
    connect(next_, &QToolButton::clicked, this, [this] { store_.step(1); });
    row->addWidget(next_);

    noRoll_ = textLabel(13, QFont::Normal, Theme::secondary(), this);
    noRoll_->setObjectName(u"noRollOpen"_s);
    noRoll_->setText(u"No roll open"_s);
    row->addWidget(noRoll_);
    row->addStretch(1);

    refresh();
}

void ViewerHeader::setRollsInside(std::optional<int> count) {
    rollsInside_ = count;
    refresh();
}

// Without a roll the early return leaves the old texts in labels that are now hidden. With a roll
// but no selected frame, the details line is filled only when the roll has no frames: a background
// count of 2 plus one known roll inside gives "3 rolls inside".
void ViewerHeader::refresh() {
    const std::shared_ptr<Roll> roll = store_.roll();
    const std::shared_ptr<Frame> frame = store_.frame();
    noRoll_->setVisible(!roll);
    titleBlock_->setVisible(roll != nullptr);
    previous_->setVisible(roll && frame);
    next_->setVisible(roll && frame);
    if (!roll)
        return;
    title_->setText(roll->name());
    if (frame) {
        details_->setText(ViewerText::frameDetails(*frame, *roll));
        details_->setToolTip(frame->fileName());
    } else {
        details_->setText(roll->frames().empty() ? ViewerText::emptyRollSubtitle(ViewerText::foldersWithScans(
                                                       *roll, rollsInside_, store_.rolls()))
                                                 : QString());
        // Takes away the file name that the last selected frame left as the tooltip.
        details_->setToolTip({});
    }
}

void ViewerHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel());
    painter.fillRect(QRect(0, barHeight - 1, width(), 1), Theme::stroke());
}
