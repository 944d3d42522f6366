/*
 * Shows one lesson step and passes the button clicks on; it never advances by itself. Next and
 * Skip call the Training controller, and a new step comes back through setStep(), which refills
 * the texts and buttons. The owner then reads neededHeight(), sets the geometry and tells the
 * bubble through setArrowBase() where the arrow joins it. Painting uses just the widget's size and
 * that arrow base.
 */
#include "app/preferences/TrainingBubble.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/PillButton.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Plain text format shows any markup characters in a lesson's text literally, and word wrap makes
// the label's height depend on its width, which neededHeight() relies on.
QLabel* line(const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The style sheet strips the frame and padding so the button lines up like text; the colour comes
// through the palette.
QPushButton* textButton(const QString& title, const QColor& colour, const QString& help, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(Theme::font(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton{border:none;padding:0;background:transparent;}"_s);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    button->setToolTip(help);
    return button;
}

QColor border() {
    QColor colour = Theme::accent();
    colour.setAlphaF(0.55f);
    return colour;
}

}  // namespace

TrainingBubble::TrainingBubble(Training& training, std::function<void(const QUrl&)> openLink, QWidget* parent)
    : QFrame(parent), training_(training), openLink_(std::move(openLink)) {
    setObjectName(u"trainingBubble"_s);
    setFixedWidth(fixedWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    progress_ = line(Theme::font(10, QFont::DemiBold), Theme::accent(), this);
    progress_->setObjectName(u"trainingProgress"_s);
    column->addWidget(progress_);
    title_ = line(Theme::font(13, QFont::DemiBold), Theme::text(), this);
    title_->setObjectName(u"trainingTitle"_s);
    column->addWidget(title_);
    text_ = line(Theme::font(12), Theme::secondary(), this);
    text_->setObjectName(u"trainingText"_s);
    column->addWidget(text_);
    column->addSpacing(4);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    learnMore_ = textButton(u"Learn more"_s, Theme::accent(), u"Opens this part of the Orvane manual in your browser."_s,
                            this);
    learnMore_->setObjectName(u"trainingLearnMore"_s);
    buttons->addWidget(learnMore_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    skip_ = textButton(u"Skip"_s, Theme::secondary(),
                       u"Hides this lesson (Esc). Help › Replay Training shows every lesson again."_s, this);
    skip_->setObjectName(u"trainingSkip"_s);
    buttons->addWidget(skip_, 0, Qt::AlignVCenter);
    next_ = new PillButton(u"Next"_s, std::nullopt, true, this);
    next_->setObjectName(u"trainingNext"_s);
    buttons->addWidget(next_, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // The link is looked up at the time of the click because setStep() replaces it; an empty
    // `openLink` makes the click do nothing.
    connect(learnMore_, &QPushButton::clicked, this, [this] {
        if (link_ && openLink_)
            openLink_(*link_);
    });
    connect(skip_, &QPushButton::clicked, this, [this] { training_.finish(); });
    // Done is this same button with another title, so on the last step too the click goes to
    // Training::next().
    connect(next_, &QAbstractButton::clicked, this, [this] { training_.next(); });

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.45 * 255)));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

// The index counts from 0 and the progress text from 1: index 2 of 4 steps reads "3 of 4", and
// index 3 is the last since 3 + 1 equals 4.
void TrainingBubble::setStep(TrainingFlow flow, int index) {
    if (flow_ == flow && index_ == index)
        return;
    flow_ = flow;
    index_ = index;
    const std::vector<TrainingStep> steps = TrainingLessons::steps(flow);
    const int count = int(steps.size());
    const bool last = index + 1 == count;
    const QString name = TrainingLessons::displayName(flow);
    progress_->setText(name + u" · "_s + QString::number(index + 1) + u" of "_s + QString::number(count));
    // An index outside the lesson leaves the previous title and text standing rather than reading
    // past the steps.
    if (index >= 0 && index < count) {
        title_->setText(steps[std::size_t(index)].title);
        text_->setText(steps[std::size_t(index)].text);
    }
    // Clearing the link on earlier steps also hides "Learn more", whose visibility follows it.
    link_ = last ? TrainingLessons::manualURL(flow) : std::nullopt;
    learnMore_->setVisible(link_.has_value());
    skip_->setVisible(!last);
    next_->setText(last ? u"Done"_s : u"Next"_s);
    next_->updateGeometry();
    setAccessibleName(u"Lesson: "_s + name + u", step "_s + QString::number(index + 1) + u" of "_s +
                      QString::number(count));
    setAccessibleDescription(Training::announcement(flow, index));
    // Applies the new texts to the layout at once, so that a neededHeight() call right after this
    // measures this step and not the one before.
    layout()->activate();
}

int TrainingBubble::neededHeight() const {
    // Includes the layout's margins and spacing, with the labels wrapped at the fixed width.
    return layout()->totalHeightForWidth(fixedWidth);
}

void TrainingBubble::setArrowBase(std::optional<QRectF> base) {
    if (base == arrowBase_)
        return;
    arrowBase_ = base;
    update();
}

void TrainingBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    // Inset by half the pen's width so the whole 1 px border falls inside the widget.
    face.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(face, Theme::raised());
    painter.setPen(QPen(border(), 1));
    painter.drawPath(face);
    // Has to come after the border is drawn: it paints the face colour over the stroke, so that
    // bubble and arrow look like one shape.
    if (arrowBase_)
        painter.fillRect(*arrowBase_, Theme::raised());
}
