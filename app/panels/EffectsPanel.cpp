/*
 * Builds a column of eight slider rows, five for the vignette and three for grain, each bound to
 * one float inside the frame's ConversionSettings. A row reads and writes through its binding, so
 * the panel keeps no copy of a value. When the frame reports a settings change, sync() has the
 * rows read again and decides whether the vignette's Highlights row can be used. A row's position
 * in rows_ carries meaning: the layout loops, the object names and sync() all rely on it.
 */
#include "app/panels/EffectsPanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/SettingRow.h"
#include "app/panels/SettingBinding.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::Grain;
using CorvelCore::Vignette;

// Static, so a heading can be made without a panel. The colour goes in through a copy of the
// label's palette, which leaves its other colour roles as they were.
QLabel* EffectsPanel::heading(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(11, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

EffectsPanel::EffectsPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), frame_(std::move(frame)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Both helpers join the path to a group with the path to one field, so a row's binding reaches
    // a single float. They use frame_ because the frame parameter has already been moved from, and
    // store because the panel keeps no reference to it.
    auto vignette = [&](float Vignette::* field) {
        return Panels::settingBinding(store, frame_, Panels::then(&ConversionSettings::vignette, field));
    };
    auto grain = [&](float Grain::* field) {
        return Panels::settingBinding(store, frame_, Panels::then(&ConversionSettings::grain, field));
    };

    QLabel* vignetteHeading = heading(u"Vignette"_s, this);
    vignetteHeading->setObjectName(u"vignetteHeading"_s);
    column->addWidget(vignetteHeading);
    rows_[0] = new SettingRow(
        SliderRow::wholeUpTo100(u"Amount"_s, -100, 0), vignette(&Vignette::amount),
        u"Darkens (\u2212) or lightens (+) the edges of the finished picture, following the crop. To fix your "
        "scanning lens's falloff, use Lens Corrections \u203A Vignetting instead."_s,
        this);
    rows_[1] = new SettingRow(SliderRow::wholeUpTo100(u"Midpoint"_s, 0, 50), vignette(&Vignette::midpoint),
                              u"How far in from the edges the vignette reaches: higher keeps it to the corners."_s,
                              this);
    rows_[2] = new SettingRow(SliderRow::wholeUpTo100(u"Roundness"_s, -100, 0), vignette(&Vignette::roundness),
                              u"\u2212 follows the frame's corners, + makes the vignette a circle."_s, this);
    rows_[3] = new SettingRow(SliderRow::wholeUpTo100(u"Feather"_s, 0, 50), vignette(&Vignette::feather),
                              u"How soft the vignette's edge is; low gives a hard edge."_s, this);
    rows_[4] = new SettingRow(
        SliderRow::wholeUpTo100(u"Highlights"_s, 0, 0), vignette(&Vignette::highlights),
        u"While the vignette darkens, keeps bright areas such as lights and sky bright. Works only with a negative "
        "Amount."_s,
        this);
    for (std::size_t i = 0; i < 5; ++i)
        column->addWidget(rows_[i]);

    QLabel* grainHeading = heading(u"Grain"_s, this);
    grainHeading->setObjectName(u"grainHeading"_s);
    // The 4 on top adds to the column's spacing of 8, so 12 separate the grain group from the
    // vignette rows.
    grainHeading->setContentsMargins(0, 4, 0, 0);
    column->addWidget(grainHeading);
    rows_[5] = new SettingRow(
        SliderRow::wholeUpTo100(u"Amount"_s, 0, 0), grain(&Grain::amount),
        u"Adds film grain over the finished picture; 0 is off. Judge it at 100%: smaller views and exports show it "
        "finer."_s,
        this);
    rows_[6] = new SettingRow(SliderRow::wholeUpTo100(u"Size"_s, 0, 25), grain(&Grain::size),
                              u"Grain size, from under 1 to about 4 pixels of the full-resolution photo."_s, this);
    rows_[7] = new SettingRow(SliderRow::wholeUpTo100(u"Roughness"_s, 0, 50), grain(&Grain::roughness),
                              u"Smooth and even grain at 0, rough and clumpy at 100."_s, this);
    for (std::size_t i = 5; i < 8; ++i)
        column->addWidget(rows_[i]);

    QLabel* note = Inspector::noteText(
        u"Grain is sized for the full-resolution photo: judge it at 100%. Smaller exports show it finer, as a print "
        "would."_s,
        this);
    note->setObjectName(u"grainNote"_s);
    column->addWidget(note);

    // Must list the names in the order of rows_, since the loop pairs them by index: names[4] goes
    // to the Highlights row, names[5] to grain Amount.
    const std::array<QString, 8> names{u"vignetteAmount"_s, u"vignetteMidpoint"_s, u"vignetteRoundness"_s,
                                       u"vignetteFeather"_s, u"vignetteHighlights"_s, u"grainAmount"_s,
                                       u"grainSize"_s, u"grainRoughness"_s};
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setObjectName(names[i]);

    connect(frame_.get(), &Frame::settingsChanged, this, &EffectsPanel::sync);
    // Needed once here as well: the Highlights row's enabled state is set nowhere but in sync().
    sync();
}

void EffectsPanel::sync() {
    for (SettingRow* row : rows_)
        row->sync();
    // Strictly below 0: an Amount of -1 enables the row, while 0 and 20 disable it.
    rows_[4]->setEnabled(frame_->settings().vignette.amount < 0);
}
