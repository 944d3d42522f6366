/*
 * Draws a row of preset buttons and a percentage label, and keeps both in step with the zoom held
 * in the store. A click writes a preset's factor to the store and leaves the display alone; the
 * lit button and the label follow once a signal reaches refresh. lit and percent depend on their
 * arguments alone, so refresh passes them the zoom and whether a frame is current. followRoll
 * keeps one connection to the roll the store holds at the moment, since changes to the frames are
 * signalled by the roll.
 */
#include "app/shell/ZoomControl.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "app/document/RollStore.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int zoomFontSize = 11;
// Half a percentage point. lit and percent share it, so a zoom close enough to light 100% or 200%
// shows no percentage beside it.
constexpr double near = 0.005;

QColor litGround() {
    QColor ground = Theme::accent();
    ground.setAlphaF(0.22F);
    return ground;
}

// One preset: its label on a rounded ground while lit.
class PresetButton : public QAbstractButton {
public:
    PresetButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setFont(Theme::font(zoomFontSize, QFont::Medium));
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(label);
        setCheckable(true);
    }

    // The margins of 9 and 5 px match those of the percentage label, so the two kinds of text line
    // up in the row.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {9 + m.horizontalAdvance(text()) + 9, 5 + m.height() + 5};
    }

protected:
    // QAbstractButton would toggle a checkable button on each click. With this empty, the mark
    // changes only through setChecked in refresh, and clicking the lit preset leaves it lit.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath ground;
            ground.addRoundedRect(QRectF(rect()), 5, 5);
            p.fillPath(ground, litGround());
        }
        QColor ink = isChecked() ? Theme::accent() : Theme::secondary();
        if (!isEnabled())
            ink.setAlphaF(ink.alphaF() * 0.5F);  // the usual disabled look
        p.setPen(ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

ZoomControl::ZoomControl(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"zoomControl"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(u"Fit shows the whole frame; 100% shows the scan's real pixels, for focus, grain and dust. On the "
               u"photo, scroll or pinch to zoom, drag or Alt-scroll to move around, and double-click for 100% and "
               u"back. On the Heal tab a click or drag heals: zoom with these buttons, scroll or pinch, and "
               u"Space-drag to move around."_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (const Preset& preset : presets) {
        auto* button = new PresetButton(QString::fromUtf16(preset.label), this);
        row->addWidget(button);
        buttons_ << button;
        // Captured by value; an empty factor is passed on as it is and asks the store for fit.
        const std::optional<double> factor = preset.factor;
        connect(button, &QAbstractButton::clicked, this, [this, factor] { store_.setZoom(factor); });
    }
    percent_ = new QLabel(this);
    percent_->setObjectName(u"zoomPercent"_s);
    // The bundled face's digits are all of one width.
    percent_->setFont(Theme::font(zoomFontSize, QFont::Medium));
    percent_->setContentsMargins(9, 5, 9, 5);
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setAttribute(Qt::WA_StyledBackground);
    percent_->setStyleSheet(u"QLabel#zoomPercent { background: rgba(%1,%2,%3,0.22); color: %4; border-radius: 5px; }"_s
                                .arg(Theme::accent().red())
                                .arg(Theme::accent().green())
                                .arg(Theme::accent().blue())
                                .arg(Theme::accent().name()));
    row->addWidget(percent_);

    connect(&store_, &RollStore::zoomChanged, this, &ZoomControl::refresh);
    connect(&store_, &RollStore::selectedChanged, this, &ZoomControl::refresh);
    connect(&store_, &RollStore::rollChanged, this, &ZoomControl::followRoll);
    followRoll();
}

ZoomControl::~ZoomControl() {
    disconnect(rollFrames_);
}

bool ZoomControl::lit(const Preset& preset, std::optional<double> zoom, bool hasFrame) {
    if (!hasFrame)
        return false;
    // Fit is matched by the absence of a zoom, not by a scale, so a store zoom of 1.0 lights 100%
    // and never Fit.
    if (!preset.factor)
        return !zoom.has_value();
    return zoom.has_value() && std::abs(*zoom - *preset.factor) < near;
}

std::optional<QString> ZoomControl::percent(std::optional<double> zoom, bool hasFrame) {
    // These checks come before the rounding, as llround has no defined result for infinity, NaN or
    // a value too large for its type.
    if (!hasFrame || !zoom || !std::isfinite(*zoom) || std::abs(*zoom) >= 1e6)
        return std::nullopt;
    // 0.996 is 0.004 away from 1 and gives nothing; 0.994 is 0.006 away and gives "99%".
    if (std::abs(*zoom - 1.0) < near || std::abs(*zoom - 2.0) < near)
        return std::nullopt;
    return QString::number(std::llround(*zoom * 100)) + u'%';
}

void ZoomControl::followRoll() {
    // Without this, an earlier roll that is still alive would go on triggering refresh. On the
    // first call the connection is empty and this does nothing.
    disconnect(rollFrames_);
    if (const auto& roll = store_.roll())
        rollFrames_ = connect(roll.get(), &Roll::framesChanged, this, &ZoomControl::refresh);
    refresh();
}

void ZoomControl::refresh() {
    const bool hasFrame = store_.frame() != nullptr;
    const std::optional<double> zoom = store_.zoom();
    // Buttons and presets share an index because the constructor adds one button per preset, in
    // the same order.
    for (qsizetype i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setEnabled(hasFrame);
        buttons_[i]->setChecked(lit(presets[std::size_t(i)], zoom, hasFrame));
        buttons_[i]->update();
    }
    const std::optional<QString> text = percent(zoom, hasFrame);
    percent_->setText(text.value_or(QString()));
    percent_->setVisible(text.has_value());
}

void ZoomControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(ground, Theme::raised());
}
