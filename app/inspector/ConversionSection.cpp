/*
 * Lays out the conversion controls once, then shows or hides them to suit the frame. The
 * constructor creates each row whatever the film type, and sync picks the visible ones through the
 * static shows functions whenever the frame's settings change. User choices travel the other way,
 * from a button or segmented control into the store or a binding made from it. Rows are hidden
 * rather than destroyed, so the pointers handed out by the accessors stay the same for the
 * section's life.
 */
#include "app/inspector/ConversionSection.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/AdvancedConversion.h"
#include "app/inspector/FilmBaseRow.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/InspectorRow.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TrainingTargets.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::BalanceMode;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

// Asks the engine once and keeps the answer, as sync needs the number on each settings change. A
// version that changed while the program runs would not be noticed.
std::uint32_t currentProcess() {
    static const std::uint32_t current = CorvelCore::currentProcessVersion();
    return current;
}

}  // namespace

// Delegates so that the button exists before the base class is built: PanelSection needs it for
// the header and autoConvert_ must hold the same pointer. Creating it in a single initializer list
// would leave no name to use for both.
ConversionSection::ConversionSection(RollStore& store, LayoutStore& layout, std::shared_ptr<Frame> frame, bool expanded,
                                     QWidget* parent)
    : ConversionSection(store, layout, std::move(frame), expanded,
                        new PillButton(u"Auto Convert"_s, u"wand.and.stars"_s, false), parent) {}

ConversionSection::ConversionSection(RollStore& store, LayoutStore& layout, std::shared_ptr<Frame> frame, bool expanded,
                                     PillButton* autoConvert, QWidget* parent)
    : PanelSection(u"Conversion"_s, expanded, autoConvert, new QWidget, parent),
      store_(store),
      frame_(std::move(frame)),
      autoConvert_(autoConvert) {
    autoConvert_->setObjectName(u"autoConvert"_s);
    trainingTarget(autoConvert_, TrainingTarget::autoConvert);
    autoConvert_->setToolTip(autoConvertHelp());
    connect(autoConvert_, &QAbstractButton::clicked, this, [this] {
        // Does nothing while the store has no current frame. The call passes no frame, so it works
        // on the store's current one and not on frame_.
        if (store_.frame()) store_.autoConvert();
    });

    QWidget* body = content();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The notice of an earlier conversion.
    auto* notice = new QFrame(body);
    notice->setObjectName(u"updateNotice"_s);
    // The selector names the frame's object name, so the background and rounded corners stay off
    // the label and button inside it. Renaming the object without changing the selector would lose
    // the style.
    notice->setStyleSheet(u"QFrame#updateNotice{background:%1;border-radius:6px;}"_s.arg(Theme::raised().name()));
    auto* noticeLine = new QHBoxLayout(notice);
    noticeLine->setContentsMargins(8, 8, 8, 8);
    noticeLine->setSpacing(8);
    noticeLine->addWidget(symbolLabel(u"clock.arrow.circlepath", 12, Theme::secondary(), notice), 0, Qt::AlignTop);
    // Starts empty; sync writes the text that fits the frame's process version.
    noticeText_ = Inspector::noteText({}, notice);
    noticeText_->setObjectName(u"updateText"_s);
    noticeLine->addWidget(noticeText_, 1, Qt::AlignTop);
    auto* update = new QPushButton(u"Update"_s, notice);
    update->setObjectName(u"updateButton"_s);
    update->setFont(Theme::font(11));
    update->setToolTip(u"Moves this frame to the current conversion. Its look may change; "_s + Inspector::undoesIt());
    // Passes a list holding just this section's frame, so other selected frames are not named in
    // the call.
    connect(update, &QAbstractButton::clicked, this, [this] { store_.updateToCurrentProcess({frame_}); });
    update_ = update;
    noticeLine->addWidget(update_, 0, Qt::AlignTop);
    notice_ = notice;
    column->addWidget(notice_);

    // Film Type.
    filmType_ = new Segmented({{int(FilmType::colorNegative), u"Color"_s},
                               {int(FilmType::blackAndWhite), u"B&W"_s},
                               {int(FilmType::slide), u"Slide"_s},
                               {int(FilmType::positive), u"Positive"_s}});
    filmType_->setObjectName(u"filmTypeChoice"_s);
    trainingTarget(filmType_, TrainingTarget::filmType);
    connect(filmType_, &Segmented::chosen, this,
            [this](const QVariant& value) { store_.setFilmType(FilmType(value.toInt())); });
    filmTypeRow_ = Inspector::labelledRow(u"Film Type"_s, filmType_, body);
    filmTypeRow_->setObjectName(u"filmType"_s);
    filmTypeRow_->setToolTip(
        u"What's on the film. Color (C-41) and B&W negatives are inverted; Slide (E-6) and Positive (a lab or "
        "flatbed scan that's already positive) are only adjusted. It's guessed for each frame: pick the right one "
        "if the guess is wrong."_s);
    column->addWidget(filmTypeRow_);

    // Film Base, negatives only.
    filmBase_ = new FilmBaseRow(store_, frame_);
    filmBaseRow_ = Inspector::labelledRow(u"Film Base"_s, filmBase_, body);
    filmBaseRow_->setObjectName(u"filmBase"_s);
    trainingTarget(filmBase_, TrainingTarget::filmBase);
    filmBaseRow_->setToolTip(
        u"The unexposed film around the picture (orange on color negatives). It's measured on the frame's border, "
        "and the whole conversion is measured against it."_s);
    column->addWidget(filmBaseRow_);

    // Slide Color, slides of the current conversion.
    slideColor_ = new Segmented(
        {{int(BalanceMode::filmBorder), u"As shot"_s}, {int(BalanceMode::autoLevels), u"Auto balance"_s}});
    slideColor_->setObjectName(u"slideColorChoice"_s);
    // The lambda below copies this binding, which therefore outlives the constructor that made it.
    const auto balance = Inspector::setting(store_, frame_, &ConversionSettings::balance);
    connect(slideColor_, &Segmented::chosen, this,
            [balance](const QVariant& value) { balance.write(BalanceMode(value.toInt())); });
    slideColorRow_ = Inspector::labelledRow(u"Slide Color"_s, slideColor_, body);
    slideColorRow_->setObjectName(u"slideColor"_s);
    slideColorRow_->setToolTip(
        u"As shot keeps the slide's own color: golden light stays warm. Auto balance evens out the colors, which "
        "also removes a cast from the scene's light or a tinted scanning light."_s);
    column->addWidget(slideColorRow_);
    neutralNote_ = Inspector::noteText(
        u"The gray picked with the eyedropper (Color) sets the color now. Reset it there to choose As shot or Auto "
        "balance."_s,
        body);
    neutralNote_->setObjectName(u"neutralNote"_s);
    column->addWidget(neutralNote_);

    advanced_ = new AdvancedConversion(store_, layout, frame_, body);
    advanced_->setObjectName(u"advanced"_s);
    column->addWidget(advanced_);

    // Connected after all the rows exist, because sync uses them without checking for null; the
    // direct call then sets the first state.
    connect(frame_.get(), &Frame::settingsChanged, this, &ConversionSection::sync);
    sync();
}

void ConversionSection::sync() {
    const ConversionSettings& settings = frame_->settings();
    notice_->setVisible(showsUpdateNotice(settings));
    noticeText_->setText(Inspector::updateNote(settings));
    filmType_->setSelection(int(settings.filmType));
    filmBaseRow_->setVisible(showsFilmBase(settings));
    const bool slideColor = showsSlideColor(settings);
    slideColorRow_->setVisible(slideColor);
    // Set even while the row is hidden, so that it is right as soon as the frame becomes a slide.
    slideColor_->setSelection(int(settings.balance));
    // The note explains the Slide Color row, so a picked gray alone is not enough: on a colour
    // negative it stays hidden.
    neutralNote_->setVisible(slideColor && settings.neutralPoint.has_value());
}

// Strictly older only. If the current version were 4, a frame on 3 would show the notice, while
// one on 4 or 5 would not.
bool ConversionSection::showsUpdateNotice(const ConversionSettings& settings) {
    return settings.processVersion < currentProcess();
}

bool ConversionSection::showsFilmBase(const ConversionSettings& settings) {
    return settings.filmType == FilmType::colorNegative || settings.filmType == FilmType::blackAndWhite;
}

// Compared with a fixed 3 and not with the current version, so later versions keep the row. A
// slide on process 2 shows neither this row nor the gray note.
bool ConversionSection::showsSlideColor(const ConversionSettings& settings) {
    return settings.filmType == FilmType::slide && settings.processVersion >= 3;
}

QString ConversionSection::autoConvertHelp() {
    // This text lists what autoConvert resets and keeps, so it has to change together with that
    // function.
    return u"Back to the automatic conversion and tone for this frame: resets the conversion, tone, color, Look and "
           "other adjustments. Keeps the film type, film base, crop, straighten, rotation, lens corrections and dust "
           "spots. "_s +
           Inspector::undoesIt();
}
