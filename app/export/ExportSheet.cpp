/*
 * Builds the export dialog and keeps it in step with the store and the saved choices. The boxes'
 * handlers write one value, into the choices or into the sheet's own frames choice, and then call
 * refresh, which reads the state back and sets the controls with their signals blocked, so a
 * refresh does not set off the handlers again. Store signals lead to the same refresh. A flag in
 * the store decides when a sheet is shown, and both the action and the presenter work through it.
 */
#include "app/export/ExportSheet.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/document/ExportNames.h"
#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/Dialogs.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Labels.h"
#include "app/widgets/SheetFlag.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 22;
// In a summary 230 wide these leave 230 - 2 * 14 - 18 - 10 = 174 for a row's value.
constexpr int summaryPadding = 14;
constexpr int rowSymbolWidth = 18;
constexpr int rowSpacing = 10;
// What is left of the summary's width for a row's value.
constexpr int summaryValueWidth = ExportSheet::summaryWidth - 2 * summaryPadding - rowSymbolWidth - rowSpacing;
constexpr int destinationWidth = 190;

// A margin for the crop, taken off the scan's sides before the estimate.
constexpr double cropWidthShare = 0.88;
// Together the shares keep 0.88 * 0.85 = 0.748 of the scan's pixels, about three quarters.
constexpr double cropHeightShare = 0.85;
// Bytes per pixel of a written file, roughly.
constexpr double jpegBytes = 0.6;
constexpr double tiffBytes = 6 * 0.75;
constexpr double pngBytes = 6 * 0.8;

// One line shortened in the middle to `width`; the whole text is the tooltip.
void setElided(QLabel* label, const QString& text, int width) {
    // Measured with the label's own font, so the font must be set before this is called. The width
    // is passed in, so this also works before the label has been laid out.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, width));
    label->setToolTip(text);
}

// The path with the home folder written as "~".
QString abbreviated(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home)
        return u"~"_s;
    // The slash keeps out folders that merely begin with the same letters: with /home/me as home,
    // /home/media stays as it is, while /home/me/Exports becomes ~/Exports.
    if (path.startsWith(home + u'/'))
        return u"~"_s + path.mid(home.size());
    return path;
}

QComboBox* picker(const QString& name, const QString& help, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setFont(Theme::font(12));
    box->setToolTip(help);
    return box;
}

// Selects the item whose data is `value`; none when no item has it.
void selectData(QComboBox* box, const QVariant& value) {
    // Without the blocker a new index would run the box's handler, which writes the choice and
    // calls refresh, which comes back here. A failed search gives -1, which clears the box.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

}  // namespace

ExportSheet::ExportSheet(RollStore& store, QSettings& defaults, QWidget* parent)
    : QDialog(parent), store_(store), choices_(defaults) {
    setObjectName(u"exportSheet"_s);
    setWindowTitle(u"Export"_s);
    setFixedWidth(sheetWidth);
    // The widgets come first, since refresh writes to them without a null check.
    build();

    // Opening: the default destination, and the frames choice from the
    // selection and the last export.
    folder_ = store_.defaultExportFolder();
    // With two or more frames selected, a last choice of this frame becomes the selection. Any
    // other last choice is kept if it is offered now: whole roll stays whole roll even with three
    // frames selected, while the filter choice falls back to this frame when no filter is set.
    const ExportFrames last = choices_.lastFrames();
    const std::vector<ExportFrames> choices = offered();
    if (store_.selection().size() >= 2 && last == ExportFrames::current)
        frames_ = ExportFrames::selected;
    else if (std::ranges::find(choices, last) != choices.end())
        frames_ = last;
    else
        frames_ = ExportFrames::current;

    // The braces form one initializer list, so a signal can join only if its pointer has the same
    // type as the others, which means the same parameters.
    for (auto changed : {&RollStore::rollChanged, &RollStore::selectedChanged, &RollStore::selectionChanged,
                         &RollStore::minRatingChanged, &RollStore::labelFilterChanged, &RollStore::exportingChanged,
                         &RollStore::infoChanged})
        connect(&store_, changed, this, &ExportSheet::refresh);
    connect(&store_, &RollStore::rollChanged, this, &ExportSheet::followRoll);
    // Called by hand as well, because a roll that was open before the sheet sends no rollChanged
    // for it.
    followRoll();
    refresh();
}

void ExportSheet::followRoll() {
    // Drops the connection to the previous roll, which may live on elsewhere and would otherwise
    // still refresh this sheet. On the first call the connection is empty and disconnect does
    // nothing.
    disconnect(rollFrames_);
    if (const std::shared_ptr<Roll> roll = store_.roll())
        rollFrames_ = connect(roll.get(), &Roll::framesChanged, this, &ExportSheet::refresh);
}

void ExportSheet::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(symbolLabel(u"film", 26, Theme::accent(), this), 0, Qt::AlignVCenter);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    QLabel* title = textLabel(u"Export"_s, 18, Theme::text(), this, QFont::DemiBold);
    title->setObjectName(u"title"_s);
    heading->addWidget(title);
    heading->addWidget(
        textLabel(u"Create high-quality files from your converted frames."_s, 12, Theme::secondary(), this));
    header->addLayout(heading, 1);
    column->addLayout(header);

    // Form and summary side by side.
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(buildForm(), 0, Qt::AlignTop);
    body->addWidget(buildSummary(), 0, Qt::AlignTop);
    // The margins leave 700 - 2 * 22 = 656; form, gap and summary take 400 + 16 + 230 = 646, and
    // the stretch takes the remaining 10.
    body->addStretch(1);
    column->addLayout(body);

    // Bottom row.
    auto* bottom = new QHBoxLayout;
    openFolder_ = new QCheckBox(u"Open folder when done"_s, this);
    openFolder_->setObjectName(u"openFolder"_s);
    openFolder_->setFont(Theme::font(12));
    bottom->addWidget(openFolder_);
    bottom->addStretch(1);
    progress_ = textLabel(QString(), 10, Theme::secondary(), this);
    progress_->setObjectName(u"progress"_s);
    bottom->addWidget(progress_);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cancel"_s);
    // Buttons in a dialog are auto-default unless told otherwise, and one with the focus would
    // then take Enter over from Export. The Choose button is set the same way.
    cancel->setAutoDefault(false);
    bottom->addWidget(cancel);
    export_ = new QPushButton(this);
    export_->setObjectName(u"export"_s);
    export_->setDefault(true);
    bottom->addWidget(export_);
    column->addLayout(bottom);

    connect(openFolder_, &QCheckBox::toggled, this, [this](bool on) { choices_.setOpenFolder(on); });
    // Cancel only closes: choices already changed by the handlers are not put back.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, &ExportSheet::startExport);
}

QWidget* ExportSheet::buildForm() {
    auto* form = new QWidget(this);
    form->setObjectName(u"form"_s);
    form->setFixedWidth(formWidth);
    auto* rows = new QFormLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto rowLabel = [form](const QString& text) { return textLabel(text, 12, Theme::text(), form); };

    preset_ = picker(u"preset"_s, u"Starting points for format, color space and size. Changing any of those makes it Custom."_s,
                     form);
    // The value goes in as item data. Handlers and refresh go by that data and not by row or text,
    // so items can be reordered without changing what is chosen.
    for (ExportPreset preset : allExportPresets)
        preset_->addItem(storedName(preset), int(preset));
    rows->addRow(rowLabel(u"Preset"_s), preset_);
    presetDescription_ = textLabel(QString(), 11, Theme::secondary(), form);
    presetDescription_->setObjectName(u"presetDescription"_s);
    presetDescription_->setWordWrap(true);
    rows->addRow(presetDescription_);

    // No items are added here: the choices and their counts depend on the store, so fillFrames
    // adds them on each refresh.
    framesBox_ = picker(u"frames"_s,
                        u"Which frames to export: this one, the selected frames, the ones the Library filter shows, "
                        u"or the whole roll."_s,
                        form);
    rows->addRow(rowLabel(u"Frames"_s), framesBox_);

    format_ = picker(u"format"_s,
                     u"TIFF keeps the most for printing or editing elsewhere, in large files. JPEG is small, for "
                     u"sharing. PNG is also 16-bit and lossless."_s,
                     form);
    // std::int64_t is `long` on some platforms, a type QVariant has no constructor for. The cast
    // picks one that exists, and refresh searches with the same type.
    for (std::int64_t code : ExportFormats::codes)
        format_->addItem(ExportFormats::label(code), qlonglong(code));
    rows->addRow(rowLabel(u"Format"_s), format_);

    space_ = picker(u"space"_s,
                    u"sRGB for the web and most screens, Display P3 for wide-color screens, Adobe RGB (1998) for "
                    u"printing, ProPhoto RGB for 16-bit archives."_s,
                    form);
    for (const ExportSpaces::Space& space : ExportSpaces::all)
        space_->addItem(space.name.toString(), space.key.toString());
    rows->addRow(rowLabel(u"Color Space"_s), space_);

    size_ = picker(u"size"_s,
                   u"Original keeps every pixel of the cropped frame. The others shrink the longer side to that "
                   u"size; smaller frames aren't enlarged."_s,
                   form);
    for (std::int64_t size : ExportSizes::choices)
        size_->addItem(ExportSizes::label(size), qlonglong(size));
    rows->addRow(rowLabel(u"Size"_s), size_);

    naming_ = picker(u"naming"_s,
                     u"Original name-positive adds \u201c-positive\u201d to the scan's name, so exports aren't "
                     u"mistaken for scans. The summary shows an example."_s,
                     form);
    for (ExportNaming naming : allExportNamings)
        naming_->addItem(namingLabel(naming), int(naming));
    rows->addRow(rowLabel(u"File Name"_s), naming_);

    auto* destination = new QWidget(form);
    auto* destinationRow = new QHBoxLayout(destination);
    destinationRow->setContentsMargins(0, 0, 0, 0);
    destinationRow->setSpacing(8);
    destination_ = textLabel(QString(), 12, Theme::text(), destination);
    destination_->setObjectName(u"destination"_s);
    destination_->setFixedWidth(destinationWidth);
    destinationRow->addWidget(destination_);
    auto* choose = new QPushButton(u"Choose\u2026"_s, destination);
    choose->setObjectName(u"choose"_s);
    choose->setAutoDefault(false);
    choose->setToolTip(u"Choose where the files go. By default, an Exports folder inside the roll's folder (in your "
                       u"photo library for a project or a camera card)."_s);
    destinationRow->addWidget(choose);
    destinationRow->addStretch(1);
    rows->addRow(rowLabel(u"Destination"_s), destination);

    // A widget of its own rather than a bare layout, so that refresh can show or hide symbol and
    // text in one call.
    warning_ = new QWidget(form);
    warning_->setObjectName(u"warning"_s);
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(6);
    warningRow->addWidget(symbolLabel(u"exclamationmark.triangle", 11, Theme::warn(), warning_), 0, Qt::AlignTop);
    QLabel* warningText = textLabel(u"Exports saved in the roll's own folder show up as extra frames next time. The "
                                    u"Exports folder inside it avoids that."_s,
                                    11, Theme::warn(), warning_);
    warningText->setObjectName(u"warningText"_s);
    warningText->setWordWrap(true);
    warningRow->addWidget(warningText, 1);
    rows->addRow(warning_);

    QLabel* note =
        textLabel(u"Existing files are never replaced: a new file gets a number instead."_s, 10, Theme::secondary(), form);
    note->setWordWrap(true);
    rows->addRow(note);

    // Handlers are connected only now, with the boxes filled. The first item added to an empty box
    // becomes current and emits this signal, which would store that item over the saved choice and
    // call refresh before the summary's labels exist.
    connect(preset_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A box without a selection reports -1. Its item data would read as 0 and be taken for a
        // real value.
        if (index < 0)
            return;
        choices_.apply(ExportPreset(preset_->itemData(index).toInt()));
        refresh();
    });
    connect(framesBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        // The value is read before refresh, which clears and refills this same box while its
        // signal is still being handled.
        frames_ = ExportFrames(framesBox_->itemData(index).toInt());
        refresh();
    });
    connect(format_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        choices_.chooseFormat(format_->itemData(index).toLongLong());
        refresh();
    });
    connect(space_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        choices_.chooseSpace(space_->itemData(index).toString());
        refresh();
    });
    connect(size_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        choices_.chooseSize(size_->itemData(index).toLongLong());
        refresh();
    });
    connect(naming_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        choices_.setNaming(ExportNaming(naming_->itemData(index).toInt()));
        refresh();
    });
    connect(choose, &QPushButton::clicked, this, &ExportSheet::choose);
    return form;
}

QWidget* ExportSheet::buildSummary() {
    auto* summary = new QFrame(this);
    summary->setObjectName(u"summary"_s);
    summary->setFixedWidth(summaryWidth);
    summary->setAttribute(Qt::WA_StyledBackground);
    const QColor raised = Theme::raised();
    // QLabel is a QFrame too, so a rule without #summary would also paint the labels inside. The
    // name must match the object name set above.
    summary->setStyleSheet(u"QFrame#summary { background: rgb(%1,%2,%3); border-radius: 10px; }"_s.arg(raised.red())
                               .arg(raised.green())
                               .arg(raised.blue()));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(summaryPadding, summaryPadding, summaryPadding, summaryPadding);
    column->setSpacing(12);
    column->addWidget(textLabel(u"Export Summary"_s, 13, Theme::text(), summary, QFont::DemiBold));

    // One row: the symbol, then the title over the value.
    auto row = [summary, column](QStringView symbol, const QString& name, QLabel*& title, QLabel*& value) {
        auto* line = new QHBoxLayout;
        line->setSpacing(rowSpacing);
        auto* mark = new QLabel(summary);
        mark->setPixmap(Symbols::pixmap(symbol, 14, Theme::secondary(), summary->devicePixelRatioF()));
        mark->setFixedWidth(rowSymbolWidth);
        mark->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        line->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // `title` and `value` are references to the caller's pointers, so the new labels land
        // directly in the variables passed in. The first row's object names are countTitle and
        // countValue.
        title = textLabel(QString(), 12, Theme::text(), summary);
        title->setObjectName(name + u"Title"_s);
        texts->addWidget(title);
        value = textLabel(QString(), 10, Theme::secondary(), summary);
        value->setObjectName(name + u"Value"_s);
        texts->addWidget(value);
        line->addLayout(texts, 1);
        column->addLayout(line);
    };
    QLabel* exampleTitle = nullptr;
    QLabel* saveTitle = nullptr;
    row(u"photo.stack", u"count"_s, countTitle_, rollTitle_);
    row(u"doc", u"format"_s, formatTitle_, spaceName_);
    row(u"arrow.up.left.and.arrow.down.right", u"size"_s, sizeTitle_, estimate_);
    row(u"textformat", u"example"_s, exampleTitle, example_);
    row(u"folder", u"saveTo"_s, saveTitle, saveTo_);
    exampleTitle->setText(u"Example name"_s);
    saveTitle->setText(u"Save to"_s);
    column->addStretch(1);
    return summary;
}

// With TIFF and `size` 0, a 6000 x 4000 scan gives 5280 x 3400 after the crop margin, and
// 17,952,000 pixels * 4.5 bytes read as ~81 MB. As a JPEG with a long edge of 2048 it shrinks by
// 2048 / 5280 to about 2048 x 1319, and 0.6 bytes a pixel gives ~1.6 MB.
QString ExportSheet::estimate(const std::optional<CorvelCore::ScanInfo>& info, std::int64_t format,
                              std::int64_t size) {
    if (!info)
        return {};
    // A margin for the crop.
    double w = double(info->width) * cropWidthShare;
    double h = double(info->height) * cropHeightShare;
    // Shrunk to the long edge; never enlarged.
    if (size > 0) {
        // The longer side is taken after the crop margin, and one factor for both sides keeps the
        // shape. A scan with zero sides makes `s` infinite, which is not below 1, and ends as <0.1
        // MB.
        const double s = double(size) / std::max(w, h);
        if (s < 1) {
            w *= s;
            h *= s;
        }
    }
    const double perPixel = format == ExportFormats::jpeg ? jpegBytes
                            : format == ExportFormats::tiff ? tiffBytes
                                                            : pngBytes;
    // Whole megabytes from 10 up; below, one decimal, so that small files
    // don't read as nothing.
    const double megabytes = w * h * perPixel / 1'000'000.0;
    // From 0.05 up one decimal rounds to at least 0.1; anything less would print as 0.0.
    if (megabytes < 0.05)
        return u"<0.1 MB per file"_s;
    // The limit is 9.95 and not 10 because one decimal would turn 9.96 into 10.0; this way it
    // reads ~10, and 9.94 still reads ~9.9.
    return QString::asprintf(megabytes < 9.95 ? "~%.1f MB per file" : "~%.0f MB per file", megabytes);
}

std::vector<ExportFrames> ExportSheet::offered() const {
    // This frame and whole roll are always there, so the list is never empty. The selection needs
    // at least two frames, the filter a minimum rating above 0 or a label.
    std::vector<ExportFrames> choices{ExportFrames::current};
    if (store_.selection().size() > 1)
        choices.push_back(ExportFrames::selected);
    if (store_.minRating() > 0 || store_.labelFilter())
        choices.push_back(ExportFrames::filtered);
    choices.push_back(ExportFrames::roll);
    return choices;
}

QString ExportSheet::label(ExportFrames frames) const {
    const auto count = [this](ExportFrames which) { return qsizetype(store_.exportTargets(which).size()); };
    // There is no default case, so a compiler that checks switches can warn when a choice is added
    // without a label.
    switch (frames) {
    case ExportFrames::current:
        return u"This frame"_s;
    case ExportFrames::selected:
        return u"Selected (%1)"_s.arg(count(ExportFrames::selected));
    case ExportFrames::filtered:
        return u"Shown by filter (%1)"_s.arg(count(ExportFrames::filtered));
    case ExportFrames::roll: {
        const std::shared_ptr<Roll> roll = store_.roll();
        return u"Whole roll (%1)"_s.arg(roll ? qsizetype(roll->frames().size()) : 0);
    }
    }
    return {};
}

int ExportSheet::targetCount() const {
    return static_cast<int>(store_.exportTargets(frames_).size());
}

QString ExportSheet::exampleName() const {
    const std::shared_ptr<Frame> frame = store_.frame();
    const std::shared_ptr<Roll> roll = store_.roll();
    // The name is built from the current frame whatever the frames choice is, so a whole-roll
    // export shows one sample.
    if (!frame || !roll)
        return {};
    return exportBaseName(frame->file(), frame->settings().filmType, frame->number(), choices_.naming(),
                          roll->name()) +
           u'.' + ExportFormats::extension(choices_.format());
}

bool ExportSheet::exportEnabled() const {
    // Needs a destination, no export under way and at least one frame. startExport relies on the
    // first part when it reads the destination.
    return folder_.has_value() && !store_.exporting() && targetCount() > 0;
}

void ExportSheet::fillFrames() {
    // clear reports -1 and the first addItem reports 0. Unblocked, the second would make the
    // handler set frames_ to the first choice and call refresh in the middle of this one.
    const QSignalBlocker quiet(framesBox_);
    framesBox_->clear();
    for (ExportFrames choice : offered())
        framesBox_->addItem(label(choice), int(choice));
    framesBox_->setCurrentIndex(framesBox_->findData(int(frames_)));
}

void ExportSheet::refresh() {
    const ExportPreset preset = choices_.preset();
    const std::int64_t format = choices_.format();
    const std::int64_t size = choices_.size();
    const QString spaceRaw = choices_.spaceRaw();

    selectData(preset_, int(preset));
    presetDescription_->setText(presetDescription(preset));
    fillFrames();
    selectData(format_, qlonglong(format));
    selectData(space_, spaceRaw);
    selectData(size_, qlonglong(size));
    selectData(naming_, int(choices_.naming()));
    {
        const QSignalBlocker quiet(openFolder_);
        openFolder_->setChecked(choices_.openFolder());
    }

    // Destination and the warning about the roll's own folder.
    const std::shared_ptr<Roll> roll = store_.roll();
    setElided(destination_, folder_ ? FolderPaths::lastComponent(*folder_) : u"Choose\u2026"_s, destinationWidth);
    setTextColour(destination_, folder_ ? Theme::text() : Theme::secondary());
    // Both paths go through the same clean-up before they are compared. An Exports folder inside
    // the roll's folder is a different path and brings up no warning. Destination and roll are
    // tested first because both are dereferenced.
    warning_->setVisible(folder_ && roll && FolderPaths::cleaned(*folder_) == FolderPaths::cleaned(roll->folder()));

    // Summary.
    const int count = targetCount();
    countTitle_->setText(count == 1 ? u"1 frame"_s : u"%1 frames"_s.arg(count));
    setElided(rollTitle_, roll ? roll->name() : QString(), summaryValueWidth);
    formatTitle_->setText(ExportFormats::label(format));
    spaceName_->setText(ExportSpaces::name(spaceRaw));
    sizeTitle_->setText(ExportSizes::title(size));
    estimate_->setText(estimate(store_.info(), format, size));
    setElided(example_, exampleName(), summaryValueWidth);
    setElided(saveTo_, folder_ ? abbreviated(*folder_) : u"\u2014"_s, summaryValueWidth);

    // Bottom row.
    const std::optional<Progress> running = store_.exporting();
    // While an export runs the Export button is disabled, and this text tells the user why.
    // Afterwards the old text stays in the hidden label.
    progress_->setVisible(running.has_value());
    if (running)
        progress_->setText(
            u"Exporting %1/%2. Export again when it has finished."_s.arg(running->done).arg(running->total));
    export_->setText(count == 1 ? u"Export 1 Frame"_s : u"Export %1 Frames"_s.arg(count));
    export_->setEnabled(exportEnabled());
}

void ExportSheet::choose() {
    FolderPanel panel;
    panel.directory = folder_.value_or(QString());
    panel.button = u"Choose"_s;
    if (const std::optional<QString> chosen = store_.services().dialogs.chooseFolder(panel)) {
        // Held in the sheet and not written to the choices; refresh then updates the name, the
        // path, the warning and the Export button.
        folder_ = *chosen;
        refresh();
    }
}

void ExportSheet::startExport() {
    // Checked again because this can be called without the button. It also ensures that folder_
    // holds a value before it is dereferenced below.
    if (!exportEnabled())
        return;
    store_.exportFiles(choices_.request(*folder_, frames_));
    accept();
}

namespace {
// Names the store members that read, set and announce one flag. The action and the presenter below
// share it, so neither needs to know the other.
constexpr SheetFlag exportFlag{&RollStore::showExport, &RollStore::setShowExport, &RollStore::showExportChanged};
}  // namespace

QAction* ExportSheet::makeAction(RollStore& store, QObject* parent) {
    return sheetAction(store, parent, u"Export\u2026"_s, u"exportFrames"_s, u"export", exportFlag);
}

void ExportSheet::follow(RollStore& store, QSettings& defaults, QWidget* window) {
    // Each call of the lambda makes a new sheet, so the frames choice and the destination start
    // over. It holds `store` and `defaults` by reference, so both must outlive its use.
    presentWhileSet(store, window, exportFlag,
                    [&store, &defaults, window] { return new ExportSheet(store, defaults, window); });
}
