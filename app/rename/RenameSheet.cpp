/*
 * Turns a change of the inputs, the roll or the selection into a new plan and redraws the sheet
 * from it. The constructor builds the widgets once, then listens to the store and starts a job
 * that reads the folder. The inputs write their member and end in refresh, which asks the store
 * for plan_, derives problem_ from the plan and the folder facts, and updates labels, preview and
 * button. A click on Rename hands the store that same plan_ and either closes the sheet or keeps
 * the answer in failure_. The action and the presenter at the end meet only through the store's
 * flag.
 */
#include "app/rename/RenameSheet.h"

#include <QAction>
#include <algorithm>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <expected>
#include <memory>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/document/rename/RenameFolder.h"
#include "app/services/Jobs.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/SheetFlag.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Read by storedDigits when a sheet is made and written by setDigits; both must use the same key
// or the choice is lost.
const QString digitsKey = u"renameDigits"_s;
constexpr int defaultDigits = 3;
// These sizes share out the row: a new name gets 520 - 40 - 20 - 210 - 12 - 9 = 229 pixels.
// Widening the old name, the arrow or the spacing takes that much from the new one.
constexpr int oldNameWidth = 210;
constexpr int rowSpacing = 6;
constexpr int arrowSize = 9;
constexpr int previewPadding = 10;
// What is left of the sheet's width for a new name in a preview row.
constexpr int newNameWidth = RenameSheet::sheetWidth - 2 * RenameSheet::sheetPadding - 2 * previewPadding -
                             oldNameWidth - 2 * rowSpacing - arrowSize;

QFont monospaced(int pixels) {
    QFont font(u"DejaVu Sans Mono"_s);
    // The hint makes Qt fall back to another fixed-width font where the named family is not
    // installed.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    // Outlines on whole pixels: at this size an underscore drawn between two
    // pixel rows fades to nothing beside the letters.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// One line, shortened in the middle to fit.
void setElided(QLabel* label, const QString& text, int width) {
    // Measures with the label's own font, so the font must be set before this call; otherwise the
    // cut is made for the wrong letter widths. The tooltip carries the full text only when
    // something was cut.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, width));
    label->setToolTip(text == label->text() ? QString() : text);
}

// The settings file can hold anything: text that is no number, or a number outside 2 to 4 such as
// 7, gives the default of 3.
int storedDigits(const QSettings& defaults) {
    bool ok = false;
    const int digits = defaults.value(digitsKey, defaultDigits).toInt(&ok);
    return ok && digits >= 2 && digits <= 4 ? digits : defaultDigits;
}

}  // namespace

RenameSheet::RenameSheet(RollStore& store, QSettings& defaults, QWidget* parent)
    : QDialog(parent), store_(store), defaults_(defaults), digits_(storedDigits(defaults)) {
    setObjectName(u"renameSheet"_s);
    setWindowTitle(u"Rename Frames"_s);
    setFixedWidth(sheetWidth);
    // Must come before build, which puts name_ into the name field. Without a roll the name stays
    // empty and the field shows its placeholder.
    if (const std::shared_ptr<Roll>& roll = store_.roll()) name_ = FolderPaths::lastComponent(roll->folder());
    build();

    // Connected after build, because refresh writes to labels and a grid that build creates.
    connect(&store_, &RollStore::rollChanged, this, &RenameSheet::refresh);
    connect(&store_, &RollStore::selectionChanged, this, &RenameSheet::refresh);
    if (const std::shared_ptr<Roll>& roll = store_.roll()) {
        // The path is copied into the job, so the other thread touches neither the roll nor the
        // sheet.
        const QString folder = roll->folder();
        store_.services().jobs.run(
            Lane::utility, this, [folder] { return RenameFolder::read(folder); },
            [this](std::expected<RenameFolderFacts, QString> facts) {
                // A failed read still sets folder_, to empty facts. Left unset, it would keep the
                // sheet at "Reading the folder…" with Rename disabled for good.
                folder_ = facts ? std::move(*facts) : RenameFolderFacts{};
                refresh();
            });
    }
    // Fills the sheet at once, while folder_ is still unset and Rename therefore disabled; the
    // job's answer refreshes it again.
    refresh();
}

void RenameSheet::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    column->setSpacing(14);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(symbolLabel(u"character.cursor.ibeam", 24, Theme::accent(), this), 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    title_ = textLabel(QString(), 18, Theme::text(), this, QFont::DemiBold);
    title_->setObjectName(u"title"_s);
    heading->addWidget(title_);
    subtitle_ = textLabel(QString(), 11, Theme::secondary(), this);
    subtitle_->setObjectName(u"subtitle"_s);
    heading->addWidget(subtitle_);
    header->addLayout(heading, 1);
    column->addLayout(header);

    // Name, start and digits.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(textLabel(u"Name"_s, 12, Theme::secondary(), this), 0, 0);
    nameField_ = new QLineEdit(name_, this);
    nameField_->setObjectName(u"name"_s);
    nameField_->setFont(Theme::font(12));
    nameField_->setPlaceholderText(u"e.g. 25-028_cayman"_s);
    nameField_->setFixedWidth(260);
    nameField_->setToolTip(u"Each file becomes this name, an underscore and its number, and keeps its extension."_s);
    grid->addWidget(nameField_, 0, 1, Qt::AlignLeft);

    grid->addWidget(textLabel(u"Start at"_s, 12, Theme::secondary(), this), 1, 0);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(14);
    startField_ = new QSpinBox(this);
    startField_->setObjectName(u"start"_s);
    startField_->setFont(Theme::font(12));
    startField_->setRange(0, 99999);
    startField_->setValue(start_);
    startField_->setFixedWidth(80);
    startField_->setToolTip(u"The first frame's number; the rest count up from it in roll order."_s);
    numbers->addWidget(startField_);
    QLabel* digitsLabel = textLabel(u"Digits"_s, 12, Theme::secondary(), this);
    digitsLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    numbers->addWidget(digitsLabel);
    // Keeps the number to one of the three the control offers, since it is also the control's
    // first selection.
    digits_ = std::clamp(digits_, 2, 4);
    digitsControl_ = new Segmented({{2, u"01"_s}, {3, u"001"_s}, {4, u"0001"_s}}, digits_, this);
    digitsControl_->setObjectName(u"digits"_s);
    digitsControl_->setFixedWidth(150);
    digitsControl_->setToolTip(u"How many digits each number has, with leading zeros, so the files sort in order."_s);
    // Segments and options run in parallel, so the same index gives a segment its value; the names
    // become digits2, digits3 and digits4.
    for (qsizetype i = 0; i < digitsControl_->segments().size(); ++i)
        digitsControl_->segments()[i]->setObjectName(
            u"digits%1"_s.arg(digitsControl_->options()[i].value.toInt()));
    numbers->addWidget(digitsControl_);
    numbers->addStretch(1);
    grid->addLayout(numbers, 1, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // Preview.
    auto* preview = new QFrame(this);
    preview->setObjectName(u"preview"_s);
    preview->setAttribute(Qt::WA_StyledBackground);
    const QColor raised = Theme::raised();
    // The rule names this one frame. A QLabel is a QFrame too, so a plain QFrame selector would
    // also paint the labels inside.
    preview->setStyleSheet(u"QFrame#preview { background: rgb(%1,%2,%3); border-radius: 6px; }"_s.arg(raised.red())
                               .arg(raised.green())
                               .arg(raised.blue()));
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(previewPadding, previewPadding, previewPadding, previewPadding);
    previewColumn->setSpacing(4);
    previewColumn->addWidget(textLabel(u"Preview"_s, 11, Theme::secondary(), preview));
    previewRows_ = new QGridLayout;
    previewRows_->setHorizontalSpacing(rowSpacing);
    previewRows_->setVerticalSpacing(4);
    // Holds the arrows and new names in place however short the old names are; column 2 takes the
    // remaining width.
    previewRows_->setColumnMinimumWidth(0, oldNameWidth);
    previewRows_->setColumnStretch(2, 1);
    previewColumn->addLayout(previewRows_);
    column->addWidget(preview);

    // Problem line.
    problemRow_ = new QWidget(this);
    problemRow_->setObjectName(u"problemRow"_s);
    auto* problem = new QHBoxLayout(problemRow_);
    problem->setContentsMargins(0, 0, 0, 0);
    problem->setSpacing(6);
    problem->addWidget(symbolLabel(u"exclamationmark.triangle", 11, Theme::warn(), problemRow_), 0, Qt::AlignTop);
    problemText_ = textLabel(QString(), 11, Theme::warn(), problemRow_);
    problemText_->setObjectName(u"problem"_s);
    problemText_->setWordWrap(true);
    problem->addWidget(problemText_, 1);
    column->addWidget(problemRow_);

    QLabel* note = textLabel(
        u"Renames the files in the roll's folder (and any .xmp sidecars beside them). Edits, "
        u"ratings and tags stay with each frame. Edit \u203A Undo renames them back."_s,
        10, Theme::secondary(), this);
    note->setWordWrap(true);
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cancel"_s);
    // Push buttons in a dialog are auto-default, so a focused Cancel would take over the Return
    // key. This leaves Return with Rename.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    renameButton_ = new QPushButton(u"Rename"_s, this);
    renameButton_->setObjectName(u"rename"_s);
    renameButton_->setDefault(true);
    buttons->addWidget(renameButton_);
    column->addLayout(buttons);

    // The inputs are connected last: the values set above would otherwise signal into refresh
    // before the widgets it writes to exist.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        name_ = text;
        // A failure belongs to the attempt with the old name. Since problemLine puts it first,
        // keeping it would hide the new plan's own problem.
        failure_.reset();
        refresh();
    });
    connect(startField_, &QSpinBox::valueChanged, this, [this](int value) {
        start_ = value;
        failure_.reset();
        refresh();
    });
    // Goes through setDigits, because this choice is also written to the settings.
    connect(digitsControl_, &Segmented::chosen, this, [this](const QVariant& value) { setDigits(value.toInt()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(renameButton_, &QPushButton::clicked, this, &RenameSheet::renameClicked);
}

// Never gives more than five rows, whatever the size of the roll. A plan of 4 is listed whole; a
// plan of 36 gives items 1, 2, 3, the ellipsis and 36. An empty plan gives no rows.
std::vector<std::pair<QString, QString>> RenameSheet::previewRows(const RenamePlan& plan) {
    std::vector<std::pair<QString, QString>> rows;
    auto row = [](const RenamePlanItem& item) { return std::pair{item.frame->fileName(), item.name}; };
    if (plan.size() < 5) {
        for (const RenamePlanItem& item : plan) rows.push_back(row(item));
        return rows;
    }
    // At least five items are left here, so the first three exist and the last is not among them.
    for (std::size_t i = 0; i < 3; ++i) rows.push_back(row(plan[i]));
    rows.emplace_back(u"\u2026"_s, u"\u2026"_s);
    rows.push_back(row(plan.back()));
    return rows;
}

// The failure goes first because it answers the user's last click, while problem_ is worked out
// anew on each refresh.
std::optional<QString> RenameSheet::problemLine() const {
    return failure_ ? failure_ : problem_;
}

void RenameSheet::refresh() {
    // The plan comes first: the problem, the count in the title and the preview are all taken from
    // it. Until the folder facts arrive the waiting text stands in as the problem, which also
    // disables the button.
    plan_ = store_.renamePlan(name_, start_, digits_);
    problem_ = folder_ ? store_.renameProblem(plan_, folder_) : std::optional(u"Reading the folder\u2026"_s);

    const std::size_t count = plan_.size();
    title_->setText(u"Rename %1 %2"_s.arg(count).arg(count == 1 ? u"Frame"_s : u"Frames"_s));
    // A selection of one frame, or none, counts as the whole roll here; two or more are named as
    // the selected frames.
    subtitle_->setText(store_.selection().size() > 1 ? u"The selected frames, in roll order"_s
                                                     : u"Every frame in the roll, in order"_s);
    fillPreview();
    const std::optional<QString> line = problemLine();
    problemText_->setText(line.value_or(QString()));
    problemRow_->setVisible(line.has_value());
    // Looks at problem_ alone, not at the line shown. After a failed rename the button stays
    // enabled, so the user can try again.
    renameButton_->setEnabled(!problem_.has_value());
}

void RenameSheet::fillPreview() {
    // A layout item does not own its widget, so both are deleted. Taking the item alone would
    // leave the old labels on the sheet under the new ones.
    while (QLayoutItem* item = previewRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont font = monospaced(11);
    int line = 0;
    for (const auto& [current, renamed] : previewRows(plan_)) {
        QLabel* from = textLabel(QString(), 11, Theme::secondary(), this);
        from->setObjectName(u"from%1"_s.arg(line));
        // The font goes in before setElided, which measures with it.
        from->setFont(font);
        setElided(from, current, oldNameWidth);
        previewRows_->addWidget(from, line, 0);
        previewRows_->addWidget(symbolLabel(u"arrow.right", arrowSize, Theme::secondary(), this), line, 1);
        QLabel* to = textLabel(QString(), 11, Theme::text(), this);
        to->setObjectName(u"to%1"_s.arg(line));
        to->setFont(font);
        setElided(to, renamed, newNameWidth);
        previewRows_->addWidget(to, line, 2);
        ++line;
    }
}

void RenameSheet::setDigits(int digits) {
    digits_ = digits;
    digitsControl_->setSelection(digits);
    // Stored at once, so the choice is kept even when the sheet is cancelled.
    defaults_.setValue(digitsKey, digits);
    refresh();
}

void RenameSheet::renameClicked() {
    // Holds back a rename while the plan has a problem, independently of the button's enabled
    // state.
    if (problem_) return;
    // Sends the plan of the last refresh, the one the preview shows. Nothing returned means
    // success and closes the sheet; a text keeps it open for refresh to show.
    failure_ = store_.rename(plan_);
    if (!failure_) {
        accept();
        return;
    }
    refresh();
}

namespace {
// The getter, setter and change signal of one store flag, kept together so that the action and the
// presenter below can't end up on different flags.
constexpr SheetFlag renameFlag{&RollStore::showRename, &RollStore::setShowRename, &RollStore::showRenameChanged};
}  // namespace

QAction* RenameSheet::makeAction(RollStore& store, QObject* parent) {
    return sheetAction(store, parent, u"Rename Frames\u2026"_s, u"renameFrames"_s, u"renameFrames", renameFlag);
}

void RenameSheet::follow(RollStore& store, QSettings& defaults, QWidget* window) {
    // The lambda holds store and defaults by reference and makes a new sheet when called, so both
    // must outlive its use. A new sheet starts again from the roll's name and number 1.
    presentWhileSet(store, window, renameFlag,
                    [&store, &defaults, window] { return new RenameSheet(store, defaults, window); });
}
