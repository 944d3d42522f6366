/*
 * Lets the user choose, create, rename and remove the roll's flat field from a menu, and adjust
 * five lens settings with sliders. What is shown is derived again from the frame's settings and
 * the store's list of flat fields: sync() runs when either changes and rewrites the button,
 * caption, warning mark, rows and menu. The one piece of state held here is whether a blank shot
 * is being measured; choose() sets it and measured() clears it when the store answers.
 */
#include "app/panels/LensPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/SettingRow.h"
#include "app/panels/SettingBinding.h"
#include "app/services/Dialogs.h"
#include "app/widgets/MenuTitle.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::Calibration;
using CorvelCore::ConversionSettings;
using CorvelCore::LensCorrection;

namespace {

// Shared by the alert in measured() and the notice sent when the panel has gone, so a refusal
// reads the same either way.
const QString refusedTitle = u"Couldn't use that shot"_s;

// QLabel draws plain text with the WindowText role. The label's own palette is copied and changed,
// so its other roles stay as they were.
void colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QString quoted(const std::string& name) {
    return u"\u201C"_s + QString::fromStdString(name) + u"\u201D"_s;
}

}  // namespace

LensPanel::LensPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The flat-field row.
    auto* flatRow = new QHBoxLayout;
    flatRow->setContentsMargins(0, 0, 0, 0);
    flatRow->setSpacing(10);
    auto* label = new QLabel(u"Flat Field"_s, this);
    label->setFont(Theme::font(12));
    label->setFixedWidth(100);
    colour(label, Theme::secondary());
    flatRow->addWidget(label, 0, Qt::AlignVCenter);
    button_ = new QToolButton(this);
    button_->setObjectName(u"flatField"_s);
    // A click opens the menu directly; the button has no action of its own.
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button_->setFont(Theme::font(11));
    button_->setToolTip(
        u"Evens out uneven light and color from your light source and lens, for the whole roll. Made from a blank "
        "shot of the light with no film; a shot with anything in it is refused."_s);
    menu_ = new QMenu(button_);
    menu_->setObjectName(u"flatFieldMenu"_s);
    button_->setMenu(menu_);
    // sync() also fills the menu. Building it again just before it opens makes the items match the
    // store and the settings at that moment.
    connect(menu_, &QMenu::aboutToShow, this, &LensPanel::buildMenu);
    flatRow->addWidget(button_, 0, Qt::AlignVCenter);
    flatRow->addStretch(1);
    column->addLayout(flatRow);

    // The caption, with the warning mark in the missing state.
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(4);
    warningIcon_ = new QLabel(this);
    warningIcon_->setObjectName(u"flatFieldWarning"_s);
    warningIcon_->setPixmap(Symbols::pixmap(u"exclamationmark.triangle", 11, Theme::warn(), devicePixelRatioF()));
    captionRow->addWidget(warningIcon_, 0, Qt::AlignTop);
    caption_ = Inspector::noteText(QString(), this);
    caption_->setObjectName(u"flatFieldCaption"_s);
    captionRow->addWidget(caption_, 1);
    column->addLayout(captionRow);

    // Builds the binding for one field of the lens settings, so the five rows differ just in the
    // member they name, their slider and their help.
    auto lens = [this](float LensCorrection::* field) {
        return Panels::settingBinding(store_, frame_, Panels::then(&ConversionSettings::lens, field));
    };
    rows_[0] = new SettingRow(
        SliderRow::wholeUpTo100(u"Vignetting"_s, -100, 0), lens(&LensCorrection::vignetting),
        u"Lightens the scan toward its corners (+) to cancel falloff from the lens or light; \u2212 undoes too much. "
        "It works before the conversion, so the film border is measured evenly too."_s,
        this);
    rows_[1] = new SettingRow(
        SliderRow::wholeUpTo100(u"Midpoint"_s, 0, 50), lens(&LensCorrection::vignettingMidpoint),
        u"How far in from the corners the vignetting correction reaches: low is broad, high only the corners."_s,
        this);
    rows_[2] = new SettingRow(
        SliderRow::wholeUpTo100(u"Distortion"_s, -100, 0), lens(&LensCorrection::distortion),
        u"+ straightens barrel distortion (straight lines bowing out), \u2212 pincushion (bowing in). A macro lens "
        "rarely needs it."_s,
        this);
    // The first three rows go in here and the last two after the subheading, because the layout
    // keeps the order of insertion.
    for (std::size_t i = 0; i < 3; ++i)
        column->addWidget(rows_[i]);

    auto* subheading = new QLabel(u"Chromatic Aberration"_s, this);
    subheading->setObjectName(u"chromaticHeading"_s);
    subheading->setFont(Theme::font(11, QFont::Medium));
    subheading->setContentsMargins(0, 2, 0, 0);
    colour(subheading, Theme::secondary());
    column->addWidget(subheading);

    rows_[3] = new SettingRow(
        SliderRow::wholeUpTo100(u"Red / Cyan"_s, -100, 0), lens(&LensCorrection::redCyan),
        u"Grows or shrinks the red image against green to line up red and cyan fringes near the frame's edges. "
        "Judge it at 100%."_s,
        this);
    rows_[4] = new SettingRow(
        SliderRow::wholeUpTo100(u"Blue / Yellow"_s, -100, 0), lens(&LensCorrection::blueYellow),
        u"Grows or shrinks the blue image against green to line up blue and yellow fringes near the frame's edges. "
        "Judge it at 100%."_s,
        this);
    column->addWidget(rows_[3]);
    column->addWidget(rows_[4]);
    QLabel* note =
        Inspector::noteText(u"Line up color fringes at the edges of the frame. Judge them at 100%."_s, this);
    note->setObjectName(u"lensNote"_s);
    column->addWidget(note);

    // Must follow the order in which rows_ was filled above: index 3 is Red / Cyan, index 4 is
    // Blue / Yellow.
    const std::array<QString, 5> names{u"vignetting"_s, u"midpoint"_s, u"distortion"_s, u"redCyan"_s,
                                       u"blueYellow"_s};
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setObjectName(names[i]);

    connect(frame_.get(), &Frame::settingsChanged, this, &LensPanel::sync);
    connect(&store_, &RollStore::flatFieldsChanged, this, &LensPanel::sync);
    // Gives the button, the caption and the warning mark their first contents. It has to come
    // last, since sync() uses the five rows and the widgets made above without checking for null.
    sync();
}

// Looks up the id stored in the frame's settings among the store's flat fields and returns a copy,
// which stays valid if that list changes later. Empty has two meanings, no id set or an id that is
// no longer in the list; state() tells them apart.
std::optional<Calibration> LensPanel::current() const {
    const std::optional<std::string>& id = frame_->settings().lens.flatField;
    if (!id)
        return std::nullopt;
    for (const Calibration& calibration : store_.flatFields())
        if (calibration.id == *id)
            return calibration;
    return std::nullopt;
}

LensPanel::State LensPanel::state() const {
    if (current())
        return State::inUse;
    return frame_->settings().lens.flatField ? State::missing : State::none;
}

QString LensPanel::title() const {
    // Measuring goes first, so the button shows it even while another flat field is in use.
    if (measuring_)
        return u"Measuring\u2026"_s;
    if (const std::optional<Calibration> used = current())
        return QString::fromStdString(used->name);
    return state() == State::missing ? u"Missing"_s : u"None"_s;
}

// With a camera the text reads like "Camera · evens out up to 0.35 stop · whole roll"; without one
// the phrase opens the caption, so its first letter is made a capital. A correction of 0.346 stops
// is shown as 0.35.
QString LensPanel::inUseCaption(const Calibration& calibration) {
    QString text = QString::asprintf("evens out up to %.2f stop \u00B7 whole roll",
                                     static_cast<double>(calibration.maxCorrectionStops));
    if (calibration.camera)
        return QString::fromStdString(*calibration.camera) + u" \u00B7 "_s + text;
    text[0] = text[0].toUpper();
    return text;
}

QString LensPanel::caption() const {
    switch (state()) {
        case State::inUse:
            // The dereference holds because state() answers inUse just when current() finds an
            // entry, and nothing changes the settings or the list between the two calls.
            return inUseCaption(*current());
        case State::missing:
            return u"This roll's flat field was removed, so it converts without one."_s;
        case State::none:
            break;
    }
    return u"Shoot your light source with no film, same lens, aperture and focus, then choose New from Blank Shot. "
           "It evens out light and color across the frame, for the whole roll."_s;
}

// Brings the whole panel in line with the settings, the store's list and measuring_. Code here
// that changes measuring_ must call it afterwards, as no signal reports that flag.
void LensPanel::sync() {
    for (SettingRow* row : rows_)
        row->sync();
    button_->setText(MenuTitle::literal(title()));
    // Disabled while measuring, which keeps the menu closed until the answer has come.
    button_->setEnabled(!measuring_);
    const bool missing = state() == State::missing;
    warningIcon_->setVisible(missing);
    caption_->setText(caption());
    colour(caption_, missing ? Theme::warn() : Theme::secondary());
    buildMenu();
}

void LensPanel::buildMenu() {
    // The old items go later: the menu is rebuilt from within an item's own
    // action when the choice changes the frame.
    for (QAction* old : menu_->actions()) {
        menu_->removeAction(old);
        old->deleteLater();
    }
    const std::optional<std::string>& named = frame_->settings().lens.flatField;
    QAction* none = menu_->addAction(u"None"_s);
    none->setCheckable(true);
    // Goes by the stored id, not by current(): when the id names a removed flat field, neither
    // None nor a listed item is checked.
    none->setChecked(!named);
    connect(none, &QAction::triggered, this, [this] {
        if (frame_->settings().lens.flatField)
            store_.setFlatField(std::nullopt);
        // Qt toggles a checkable item on every click, so choosing the item already checked would
        // uncheck it. With no change to the setting there may be no signal to put this right, so
        // the menu is rebuilt here.
        sync();
    });
    const std::vector<Calibration>& stored = store_.flatFields();
    if (!stored.empty())
        menu_->addSeparator();
    for (const Calibration& calibration : stored) {
        QAction* item = menu_->addAction(MenuTitle::literal(QString::fromStdString(calibration.name)));
        item->setCheckable(true);
        item->setChecked(named == calibration.id);
        item->setData(QString::fromStdString(calibration.id));
        // The id is captured by value, because the action outlives this loop and the store's list
        // may have changed by the time it is clicked.
        connect(item, &QAction::triggered, this, [this, id = calibration.id] {
            if (frame_->settings().lens.flatField != id)
                store_.setFlatField(QString::fromStdString(id));
            sync();
        });
    }
    menu_->addSeparator();
    connect(menu_->addAction(u"New from Blank Shot\u2026"_s), &QAction::triggered, this, &LensPanel::choose);
    // Rename and Remove act on the flat field in use, so they are left out when none is set or the
    // one set is missing.
    if (const std::optional<Calibration> used = current()) {
        connect(menu_->addAction(MenuTitle::literal(u"Rename "_s + quoted(used->name) + u"\u2026"_s)),
                &QAction::triggered, this, &LensPanel::rename);
        connect(menu_->addAction(MenuTitle::literal(u"Remove "_s + quoted(used->name) + u"\u2026"_s)),
                &QAction::triggered, this, &LensPanel::remove);
    }
}

// Starts the measurement of a blank shot. Cancelling the file dialog returns before measuring_ is
// set, so nothing has to be undone; of the chosen files the first is taken.
void LensPanel::choose() {
    if (measuring_)
        return;
    const QStringList chosen = store_.services().dialogs.chooseFiles(FilesPanel{
        u"Choose a blank shot of your light source (no film), taken with your scanning setup"_s, {}, {}, false, {}});
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // Set before the store is called, so that an answer given during the call would still find the
    // flag set and clear it. The other order would leave the button disabled.
    measuring_ = true;
    sync();
    // The answer may come after the panel has gone (another frame, another
    // tab): a refusal then still reaches the user as a notice.
    store_.addFlatField(chosen.first(), [panel = QPointer<LensPanel>(this), store = QPointer<RollStore>(&store_)](
                                            std::optional<QString> problem) {
        // Both pointers are guarded because the callback may outlive the panel and the store;
        // QPointer turns null when its object is destroyed. With the panel gone, a success needs
        // nothing more here.
        if (panel) {
            panel->measured(std::move(problem));
        } else if (store && problem) {
            store->announceFailure(refusedTitle + u". "_s + *problem);
        }
    });
}

void LensPanel::measured(std::optional<QString> problem) {
    // The flag is cleared and the button restored before the alert, so the panel does not go on
    // showing "Measuring…" behind an open dialog.
    measuring_ = false;
    sync();
    if (problem)
        store_.services().dialogs.alert(AlertText{refusedTitle, *problem});
}

void LensPanel::rename() {
    // Looked up again at the click, and held as a copy while the dialog is open, so the id used
    // afterwards is the one whose name was offered for editing. No answer leaves the name alone;
    // an answer is passed on as it was returned.
    const std::optional<Calibration> used = current();
    if (!used)
        return;
    const std::optional<QString> name = store_.services().dialogs.prompt(
        TextPrompt{u"Rename Flat Field"_s, QString(), QString::fromStdString(used->name), u"Rename"_s, u"Name"_s});
    if (name)
        store_.renameFlatField(QString::fromStdString(used->id), *name);
}

void LensPanel::remove() {
    const std::optional<Calibration> used = current();
    if (!used)
        return;
    Question question;
    question.message = u"Remove "_s + quoted(used->name) + u"?"_s;
    question.informative = u"Rolls that use it convert without it. The blank shot itself isn't touched."_s;
    question.buttons = {u"Remove"_s, u"Cancel"_s};
    // Indexes into buttons: 0 is Remove, 1 is Cancel. Cancel is both the default and the cancel
    // button, so removal takes a deliberate choice, and just the answer 0 goes on to the store.
    question.defaultButton = 1;
    question.cancelButton = 1;
    if (store_.services().dialogs.ask(question) == 0)
        store_.removeFlatField(QString::fromStdString(used->id));
}
