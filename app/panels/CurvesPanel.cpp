/*
 * Builds the Curves panel and connects its preset menu, channel choice and curve editor to the
 * frame's settings. The chosen channel_ decides which of the four curves the editor reads and
 * writes. Edits go through the binding or, for a preset, straight to the store; settingsChanged
 * then leads back to sync, which refreshes the title and the editor. The histogram takes a
 * separate path, from the store's own signal into the editor.
 */
#include "app/panels/CurvesPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/panels/CurveEditor.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::Adjustments;
using CorvelCore::ConversionSettings;
using CorvelCore::Curves;
using CorvelCore::Point;

namespace {

// Gives a pointer to the member and not a curve, so that points can append it to the path through
// the settings.
std::vector<Point> Curves::*channelCurve(Channel channel) {
    switch (channel) {
        case Channel::red:
            return &Curves::red;
        case Channel::green:
            return &Curves::green;
        case Channel::blue:
            return &Curves::blue;
        case Channel::rgb:
            break;
    }
    // RGB leaves the switch to get here, which also gives a value outside the enum a curve.
    return &Curves::rgb;
}

QLabel* secondaryText(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary());
    label->setPalette(palette);
    return label;
}

}  // namespace

CurvesPanel::CurvesPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The header: the label and the menu of starting curves.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    QLabel* contrast = secondaryText(u"Contrast"_s, 12, this);
    contrast->setFixedWidth(100);
    header->addWidget(contrast, 0, Qt::AlignVCenter);
    presetMenu_ = new QToolButton(this);
    presetMenu_->setObjectName(u"curvePresets"_s);
    presetMenu_->setPopupMode(QToolButton::InstantPopup);
    presetMenu_->setFont(Theme::font(11));
    presetMenu_->setToolTip(
        u"Starting curves for the RGB curve: less or more contrast, or faded blacks. Adjust the points after."_s);
    auto* menu = new QMenu(presetMenu_);
    // Each action captures its own copy of the preset.
    for (const CurvePreset& preset : CurvePreset::all())
        connect(menu->addAction(preset.name), &QAction::triggered, this, [this, preset] { choosePreset(preset); });
    presetMenu_->setMenu(menu);
    header->addWidget(presetMenu_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);

    channelChoice_ = Panels::channelChoice(
        channel_,
        u"RGB shapes all channels together. Red, Green or Blue bends one, to tint the shadows or highlights."_s,
        this);
    // The value arrives as a QVariant, and a number that is no channel is ignored.
    connect(channelChoice_, &Segmented::chosen, this, [this](const QVariant& value) {
        if (const auto channel = Panels::channelFromRaw(value.toInt()))
            setChannel(*channel);
    });
    column->addWidget(channelChoice_);

    // The editor's binding follows the channel chosen at each read and write.
    Panels::Binding<std::vector<Point>> curve{
        [this] { return points().read(); },
        [this](std::vector<Point> value) { points().write(std::move(value)); },
    };
    // The editor keeps only this binding and no points, but it has its own copy of the channel and
    // colour, which setChannel must keep in step.
    editor_ = new CurveEditor(std::move(curve), channelColor(channel_), channel_, this);
    editor_->setObjectName(u"curveEditor"_s);
    editor_->setFixedHeight(editorHeight);
    editor_->setToolTip(
        u"Drag a point up to brighten those tones, down to darken them. Shadows are at the left, highlights at "
        "the right; the gray shape is the histogram."_s);
    // The editor stores a copy of the counts, so it gets the present ones here and later ones
    // through histogramChanged.
    editor_->setHistogram(store_.histogram());
    column->addWidget(editor_);

    QLabel* caption =
        secondaryText(u"Click to add a point, drag to move, double-click or drag off to remove."_s, 10, this);
    caption->setObjectName(u"curveCaption"_s);
    caption->setWordWrap(true);
    column->addWidget(caption);

    connect(frame_.get(), &Frame::settingsChanged, this, &CurvesPanel::sync);
    connect(&store_, &RollStore::histogramChanged, this, [this] { editor_->setHistogram(store_.histogram()); });
    // No signal has arrived yet, so the menu button gets its first title here.
    sync();
}

// Both a click on a segment and choosePreset come through here. The binding follows channel_,
// while the segments, the histogram and the line colour have to be told; leaving one out would
// show one channel while editing another.
void CurvesPanel::setChannel(Channel channel) {
    channel_ = channel;
    channelChoice_->setSelection(Panels::rawValue(channel));
    editor_->setChannel(channel);
    editor_->setColor(channelColor(channel));
}

// Built anew at each call, because the path ends in the curve of the channel chosen at that
// moment: for Red it runs from the adjustments through the curves to the red list.
Panels::Binding<std::vector<Point>> CurvesPanel::points() const {
    return Panels::settingBinding(
        store_, frame_,
        Panels::then(Panels::then(&ConversionSettings::adjustments, &Adjustments::curves), channelCurve(channel_)));
}

QString CurvesPanel::presetTitle() const {
    // The title describes the RGB curve even while another channel is shown, since presets apply
    // to that curve alone.
    const std::optional<CurvePreset> preset = CurvePreset::matching(frame_->settings().adjustments.curves.rgb);
    return preset ? preset->name : u"Custom"_s;
}

void CurvesPanel::choosePreset(const CurvePreset& preset) {
    // Switching first makes the editor show the curve that is about to change.
    setChannel(Channel::rgb);
    // Replaces the whole RGB list and leaves the red, green and blue curves as they are. The label
    // reads, for example, "Curve: Faded". The title is not set here; sync does that when the
    // settings change.
    store_.updateAsOwnStep(
        [&preset](ConversionSettings& settings) { settings.adjustments.curves.rgb = preset.points; },
        u"Curve: "_s + preset.name);
}

QColor CurvesPanel::channelColor(Channel channel) {
    switch (channel) {
        case Channel::red:
            return QColor::fromRgbF(0.95F, 0.35F, 0.35F);
        case Channel::green:
            return QColor::fromRgbF(0.4F, 0.85F, 0.45F);
        case Channel::blue:
            return QColor::fromRgbF(0.4F, 0.6F, 1.0F);
        case Channel::rgb:
            break;
    }
    // RGB has no colour of its own and uses the theme's text colour.
    return Theme::text();
}

// A repaint is enough for the editor because it reads the points through its binding each time it
// paints.
void CurvesPanel::sync() {
    presetMenu_->setText(presetTitle());
    editor_->update();
}
