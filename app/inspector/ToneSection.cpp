#include "app/inspector/ToneSection.h"

#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/PillButton.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

struct ToneRow {
    QString label;
    float ConversionSettings::*field;
    float lower;
    float upper;
    const char* format;
    QString help;  // empty: chosen from the frame
};

bool negativeLike(FilmType type) {
    return type == FilmType::colorNegative || type == FilmType::blackAndWhite;
}

}  // namespace

ToneSection::ToneSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent)
    : ToneSection(store, std::move(frame), expanded, new PillButton(u"Auto"_s, u"wand.and.stars"_s, false), new QWidget,
                  parent) {}

ToneSection::ToneSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, PillButton* autoButton,
                         QWidget* body, QWidget* parent)
    : PanelSection(u"Tone"_s, expanded, autoButton, body, parent),
      store_(store),
      frame_(std::move(frame)),
      auto_(autoButton) {
    auto_->setObjectName(u"toneAuto"_s);
    auto_->setToolTip(autoHelp());
    connect(auto_, &QAbstractButton::clicked, this, [this] { store_.autoTone(false); });

    const ToneRow table[] = {
        {u"Exposure"_s, &ConversionSettings::exposure, -3, 3, "%+.2f",
         u"Brightens or darkens the whole frame, in stops. Set it before the other tone sliders; too far up washes "
         "out the highlights."_s},
        {u"Contrast"_s, &ConversionSettings::contrast, -100, 100, "%+.0f", {}},
        {u"Highlights"_s, &ConversionSettings::highlights, -100, 100, "%+.0f",
         u"Brightens or darkens the bright tones, leaving black and white where they are. Lower it to bring back "
         "detail in skies, snow or skin."_s},
        {u"Shadows"_s, &ConversionSettings::shadows, -100, 100, "%+.0f",
         u"Brightens or darkens the dark tones, leaving black and white where they are. Raise it to open up shadow "
         "detail; too far looks flat."_s},
        {u"Whites"_s, &ConversionSettings::whites, -100, 100, "%+.0f",
         u"Brightens or darkens the tones nearest white. Too high turns bright detail pure white: watch the "
         "histogram's right triangle."_s},
        {u"Blacks"_s, &ConversionSettings::blacks, -100, 100, "%+.0f", {}},
    };
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ToneRow& row = table[i];
        rows_[i] = new SettingRow({.label = row.label,
                                   .lower = row.lower,
                                   .upper = row.upper,
                                   .step = 1,
                                   .format = QString::fromLatin1(row.format),
                                   .gradient = std::nullopt,
                                   .defaultValue = 0},
                                  Inspector::setting(store_, frame_, row.field), row.help, body);
        rows_[i]->setObjectName(row.label.toLower());
        column->addWidget(rows_[i]);
    }

    connect(frame_.get(), &Frame::settingsChanged, this, &ToneSection::sync);
    connect(&store_, &RollStore::autoToningChanged, this, &ToneSection::syncAuto);
    sync();
    syncAuto();
}

void ToneSection::sync() {
    for (SettingRow* row : rows_) row->sync();
    rows_[1]->setToolTip(contrastHelp(frame_->settings()));
    rows_[5]->setToolTip(blacksHelp(frame_->settings()));
}

void ToneSection::syncAuto() {
    const bool working = store_.autoToning();
    auto_->setText(working ? u"Working…"_s : u"Auto"_s);
    auto_->setEnabled(!working);
    auto_->updateGeometry();
}

QString ToneSection::contrastHelp(const ConversionSettings& settings) {
    if (negativeLike(settings.filmType))
        return u"Steepens or flattens the print curve. More separates the tones; too much blocks up shadows and "
               "burns out highlights."_s;
    if (settings.processVersion < 3)
        return u"Steepens or flattens the tones around middle gray. Slides and positives have no print curve to "
               "roll the ends off, so even +25 can turn bright areas pure white: watch the histogram's right "
               "triangle."_s;
    return u"Steepens or flattens the tones around middle gray, keeping white and black where they are. More "
           "separates the tones while bright areas roll off gently; less softens the picture without turning white "
           "gray."_s;
}

QString ToneSection::blacksHelp(const ConversionSettings& settings) {
    if (!negativeLike(settings.filmType))
        return u"Darkens or lifts the tones nearest black. Lower it for deeper blacks; raise it for a faded look."_s;
    if (settings.processVersion >= 3)
        return u"Darkens or lifts the tones nearest black. Lower it for deeper blacks, true black at −100; raise it "
               "for a faded look."_s;
    return u"Darkens or lifts the tones nearest black; raise it for a faded look. Update to the current conversion "
           "to let blacks reach true black."_s;
}

QString ToneSection::autoHelp() {
    return u"Sets the tone sliders from the picture: exposure part way to middle gray (B&W at most +½ stop, so dark "
           "frames stay dark), contrast only for very flat or harsh frames, highlights and shadows only where they "
           "clip; Whites and Blacks go to 0. "_s +
           Inspector::undoesIt();
}
