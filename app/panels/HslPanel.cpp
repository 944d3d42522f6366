/*
 * Shows one slider per colour band for a single property and ties each slider to one element of
 * that property's list in the frame's settings. The mode picks the list, the track colours and the
 * tooltips, so a change of mode rebuilds the rows, while a change of the frame's settings just
 * makes the existing rows read again. Values are not kept here: a row reads and writes through
 * band(), which goes by way of the store and the frame. The frame is fixed at construction.
 */
#include "app/panels/HslPanel.h"

#include <QVBoxLayout>
#include <cmath>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;
using CorvelCore::Adjustments;
using CorvelCore::ConversionSettings;
using CorvelCore::Hsl;

namespace {

// Gives a pointer to member rather than a reference, so band() can append it to the settings path
// and the same code serves the three lists. An unknown mode falls to saturation, as it does in
// gradient() and bandHelp().
std::vector<float> Hsl::*modeList(int mode) {
    switch (mode) {
        case HslPanel::hue:
            return &Hsl::hue;
        case HslPanel::luminance:
            return &Hsl::luminance;
        default:
            return &Hsl::saturation;
    }
}

// The three arguments run from 0 to 1, hue included: 120 degrees is passed as 0.333.
QColor hsb(double hue, double saturation, double brightness) {
    return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation),
                            static_cast<float>(brightness));
}

}  // namespace

const std::array<QString, HslPanel::bandCount>& HslPanel::bands() {
    static const std::array<QString, bandCount> names{u"Red"_s,  u"Orange"_s, u"Yellow"_s, u"Green"_s,
                                                      u"Aqua"_s, u"Blue"_s,   u"Purple"_s, u"Magenta"_s};
    return names;
}

// Same order as bands(); a row's index is used for both arrays, so they must be changed together.
// The spacing is uneven: 30 degrees from red to orange, 60 from yellow to green.
const std::array<float, HslPanel::bandCount>& HslPanel::hues() {
    static const std::array<float, bandCount> centres{0, 30, 60, 120, 180, 225, 270, 300};
    return centres;
}

HslPanel::HslPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    modeChoice_ = new Segmented({{hue, u"Hue"_s}, {saturation, u"Saturation"_s}, {luminance, u"Luminance"_s}},
                                mode_, this);
    modeChoice_->setObjectName(u"hslMode"_s);
    modeChoice_->setToolTip(
        u"Hue shifts a color toward its neighbors. Saturation makes it stronger or weaker. Luminance makes it "
        "brighter or darker."_s);
    connect(modeChoice_, &Segmented::chosen, this, [this](const QVariant& value) { setMode(value.toInt()); });
    column->addWidget(modeChoice_);

    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(8);
    column->addLayout(rowsColumn_);
    // Needs rowsColumn_ and mode_ to be set. The rows start as null pointers, so this first call
    // has nothing to remove.
    buildRows();

    connect(frame_.get(), &Frame::settingsChanged, this, &HslPanel::sync);
}

void HslPanel::setMode(int mode) {
    // Relies on the enum being contiguous from hue (0) to luminance (2); another number leaves the
    // mode and the rows as they are.
    if (mode < hue || mode > luminance)
        return;
    mode_ = mode;
    modeChoice_->setSelection(mode);
    buildRows();
}

// The rows of the current mode, with its track colours and tooltips, in
// place of the previous mode's.
void HslPanel::buildRows() {
    for (SettingRow*& row : rows_) {
        if (row == nullptr)
            continue;
        // Deletion waits for the event loop, so the row is taken out of the layout and hidden at
        // once. Its binding already follows the new mode, and clearing the pointer keeps sync()
        // away from it.
        rowsColumn_->removeWidget(row);
        row->hide();
        row->deleteLater();
        row = nullptr;
    }
    for (int i = 0; i < bandCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The binding follows the mode chosen at the time of each read and
        // write.
        Panels::Binding<float> shown{
            [this, i] { return band(i).read(); },
            [this, i](float value) { band(i).write(value); },
        };
        rows_[at] = new SettingRow({.label = bands()[at],
                                    .lower = -100,
                                    .upper = 100,
                                    .step = 1,
                                    .format = u"%+.0f"_s,
                                    .gradient = gradient(mode_, i),
                                    .defaultValue = 0},
                                   std::move(shown), bandHelp(mode_, bands()[at].toLower()), this);
        rows_[at]->setObjectName(bands()[at].toLower());
        rowsColumn_->addWidget(rows_[at]);
    }
}

Panels::Binding<float> HslPanel::band(int index) const {
    Panels::Binding<std::vector<float>> list = Panels::settingBinding(
        store_, frame_,
        Panels::then(Panels::then(&ConversionSettings::adjustments, &Adjustments::hsl), modeList(mode_)));
    // The list binding was made for the mode at the time of this call, so a binding kept by a
    // caller stays with that property after setMode().
    const auto at = static_cast<std::size_t>(index);
    return {
        [read = list.read, at] {
            const std::vector<float> values = read();
            return at < values.size() ? values[at] : 0.0F;
        },
        [list, at](float value) {
            std::vector<float> values = list.read();
            // Writing band 5 to a list of three gives eight values, with 3, 4, 6 and 7 at 0. A
            // list of ten is not shortened.
            if (values.size() < bandCount)
                values.resize(bandCount, 0.0F);
            if (at < values.size())
                values[at] = value;
            list.write(std::move(values));
        },
    };
}

QList<QColor> HslPanel::gradient(int mode, int index) {
    const double h = static_cast<double>(hues()[static_cast<std::size_t>(index)]) / 360;
    switch (mode) {
        case hue: {
            // The track spans 30 degrees (a twelfth of a turn) to either side. Red, at 0, would
            // start at −0.083, which is outside the range of fromHsvF, and wraps to 0.917, or 330
            // degrees.
            double below = h - 1.0 / 12;
            if (below < 0)
                below += 1;
            double above = h + 1.0 / 12;
            above -= std::floor(above);
            return {hsb(below, 0.8, 0.9), hsb(h, 0.8, 0.9), hsb(above, 0.8, 0.9)};
        }
        case luminance:
            return {hsb(h, 0.8, 0.25), hsb(h, 0.5, 1)};
        default:
            return {QColor::fromRgbF(0.55F, 0.55F, 0.55F), hsb(h, 0.9, 0.9)};
    }
}

QString HslPanel::bandHelp(int mode, const QString& name) {
    switch (mode) {
        case hue:
            return u"Shifts the "_s + name + u"s toward the neighboring hues, by up to 30°. Only colors near "_s +
                   name + u" change; grays stay."_s;
        case luminance:
            return u"Makes the "_s + name + u"s brighter or darker. Only colors near "_s + name +
                   u" change; grays stay."_s;
        default:
            return u"Makes the "_s + name + u"s stronger or weaker; −100 turns them gray. Only colors near "_s +
                   name + u" change."_s;
    }
}

void HslPanel::sync() {
    for (SettingRow* row : rows_)
        row->sync();
}
