/*
 * Shows what is known about one frame as groups of labelled rows. The notes and tags editors and
 * the metadata filter are built once and stay, while the other rows are thrown away and made again
 * by refresh. setFrame hands the frame to the editors, connects to the frame and its rolls, starts
 * a background read of the file's facts and refreshes. Later signals lead back to refresh, and so
 * does the arrival of the facts, which is why the code that uses facts_ first tests that they are
 * there.
 */
#include "app/inspector/InfoPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/inspector/BaseSwatch.h"
#include "app/inspector/DisclosureHeader.h"
#include "app/inspector/InfoRows.h"
#include "app/inspector/InfoText.h"
#include "app/inspector/NotesEditor.h"
#include "app/inspector/TagsEditor.h"
#include "app/services/AppDefaults.h"
#include "app/services/Jobs.h"
#include "app/services/Opener.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// Also used on folders, where it gives the last part of the path: "/scans/Roll 12" becomes "Roll
// 12".
QString fileName(const QString& path) { return QFileInfo(path).fileName(); }
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

QVBoxLayout* column(QWidget* box, int spacing) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Takes every part out of `layout` at once; the widgets go at the next turn
// of the event loop (one of them may be running the click that got here).
void empty(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden first, because a widget without a parent is a window of its own. Hiding and
            // unparenting take the old row off the panel at once, although its deletion waits.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands over the item, which is separate from the widget it wraps, so it has to be
        // deleted here.
        delete item;
    }
}

// Shows the parts just put into `layout` now, not at the next turn of the
// event loop as a visible parent would.
void showParts(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            widget->show();
}

// Decides whether the film base, auto exposure and measured values are shown; for other film types
// those rows are left out.
bool negative(FilmType type) { return type == FilmType::colorNegative || type == FilmType::blackAndWhite; }

QPushButton* linkButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(Theme::font(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    setTextColour(button, Theme::accent());
    return button;
}

}  // namespace

InfoPanel::InfoPanel(RollStore& store, std::shared_ptr<Frame> frame, FileFactsReader reader, QWidget* parent)
    : QWidget(parent), store_(store), reader_(std::move(reader)) {
    setObjectName(u"infoPanelContent"_s);
    const QSettings& defaults = AppDefaults::store();
    // Both open states are read before the first refresh, so the sections come up as they were
    // last left, or closed when nothing is stored.
    measuredOpen_ = AppDefaults::boolValue(defaults, QString::fromLatin1(measuredKey), false);
    allOpen_ = AppDefaults::boolValue(defaults, QString::fromLatin1(allMetadataKey), false);

    QVBoxLayout* outer = column(this, 16);
    outer->setContentsMargins(14, 14, 14, 14);

    // The rebuilt rows live in two containers, one on each side of the notes. That way a refresh
    // can replace them without destroying the editor someone may be typing in.
    live_ = new QWidget(this);
    liveColumn_ = column(live_, 16);
    outer->addWidget(live_);

    QVBoxLayout* notesColumn = nullptr;
    notesGroup_ = InfoRows::group(u"Notes"_s, notesColumn, this);
    notesGroup_->setObjectName(u"notesGroup"_s);
    // The editors start without a frame and get theirs from setFrame at the end of the
    // constructor.
    notes_ = new NotesEditor(store_, nullptr, notesGroup_);
    notesColumn->addWidget(notes_);
    outer->addWidget(notesGroup_);

    afterNotes_ = new QWidget(this);
    afterNotesColumn_ = column(afterNotes_, 16);
    outer->addWidget(afterNotes_);

    QVBoxLayout* tagsColumn = nullptr;
    tagsGroup_ = InfoRows::group(u"Tags"_s, tagsColumn, this);
    tagsGroup_->setObjectName(u"tagsGroup"_s);
    tags_ = new TagsEditor(store_, nullptr, tagsGroup_);
    tagsColumn->addWidget(tags_);
    outer->addWidget(tagsGroup_);

    // The all-metadata list: its header and filter stay, its rows are made
    // again.
    metadata_ = new QWidget(this);
    metadata_->setObjectName(u"allMetadata"_s);
    QVBoxLayout* metadataColumn = column(metadata_, 8);
    allHeader_ = new DisclosureHeader(u"All Metadata"_s, {13, QFont::DemiBold, Theme::text()}, metadata_);
    allHeader_->setObjectName(u"allMetadataHeader"_s);
    // The click changes only the panel's own state; fillMetadataRows then sets the header to
    // match.
    connect(allHeader_, &QAbstractButton::clicked, this, [this] { setAllOpen(!allOpen_); });
    metadataColumn->addWidget(allHeader_);
    filterRow_ = new QWidget(metadata_);
    auto* filterLine = new QHBoxLayout(filterRow_);
    filterLine->setContentsMargins(0, 0, 0, 0);
    filterLine->setSpacing(8);
    filter_ = new QLineEdit(filterRow_);
    filter_->setObjectName(u"metadataFilter"_s);
    filter_->setPlaceholderText(u"Filter"_s);
    filter_->setFont(Theme::font(11));
    filter_->setToolTip(u"Shows only the fields whose name or value contains this text."_s);
    // A keystroke rebuilds the metadata rows and nothing else. The filter field is not among them,
    // so it keeps its focus and text.
    connect(filter_, &QLineEdit::textChanged, this, &InfoPanel::fillMetadataRows);
    filterLine->addWidget(filter_, 1);
    copyAll_ = new QPushButton(u"Copy All"_s, filterRow_);
    copyAll_->setObjectName(u"copyAllMetadata"_s);
    copyAll_->setFont(Theme::font(11));
    copyAll_->setToolTip(u"Copies every field as text: group, name and value, one field a line."_s);
    connect(copyAll_, &QPushButton::clicked, this, &InfoPanel::copyAll);
    filterLine->addWidget(copyAll_);
    metadataColumn->addWidget(filterRow_);
    metadataRows_ = new QWidget(metadata_);
    // No field keeps this layout; fillMetadataRows fetches it back through
    // metadataRows_->layout().
    column(metadataRows_, 8);
    metadataColumn->addWidget(metadataRows_);
    outer->addWidget(metadata_);
    outer->addStretch(1);

    // The open roll may now be a different object, so the connections are renewed before the rows
    // are. A change of the scan info, below, needs no new connections.
    connect(&store_, &RollStore::rollChanged, this, [this] {
        watchRolls();
        refresh();
    });
    connect(&store_, &RollStore::rollsChanged, this, [this] {
        watchRolls();
        refresh();
    });
    connect(&store_, &RollStore::infoChanged, this, &InfoPanel::refresh);
    // Must come last: setFrame ends in refresh, which fills and shows or hides the parts built
    // above.
    setFrame(std::move(frame));
}

// A null frame is allowed and hides the groups. readFacts has to run before refresh, because it
// drops the facts of the previous file; otherwise they would be shown under the new frame.
void InfoPanel::setFrame(std::shared_ptr<Frame> frame) {
    frame_ = std::move(frame);
    notes_->setFrame(frame_);
    tags_->setFrame(frame_);
    watchRolls();
    readFacts();
    refresh();
}

void InfoPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Another panel may have opened or closed a part meanwhile.
    const QSettings& defaults = AppDefaults::store();
    const bool measured = AppDefaults::boolValue(defaults, QString::fromLatin1(measuredKey), false);
    const bool all = AppDefaults::boolValue(defaults, QString::fromLatin1(allMetadataKey), false);
    // Rebuilds only if a stored state differs from the one on screen. One refresh serves both
    // sections, since it ends by filling the metadata list.
    if (measured != measuredOpen_ || all != allOpen_) {
        measuredOpen_ = measured;
        allOpen_ = all;
        refresh();
    }
}

void InfoPanel::readFacts() {
    const QString path = frame_ ? frame_->file() : QString();
    // Nothing to do for the same path once its facts are in, or when there is still no file. The
    // same path without facts is read again, and the earlier read is then ignored.
    if (path == readFor_ && (facts_ || path.isEmpty()))
        return;
    readFor_ = path;
    facts_.reset();
    // Counted up even when no new read follows, so an answer still on its way is dropped. If file
    // A is read as 1 and file B as 2, a late answer for A finds 1 != 2 and is ignored.
    const std::uint64_t generation = ++readGeneration_;
    if (path.isEmpty())
        return;
    // The work gets its own copies of the reader and the path and does not touch the panel;
    // members are changed only in the callback that takes the result.
    store_.services().jobs.run(
        Lane::utility, this, [reader = reader_, path] { return reader(path); },
        [this, generation](std::expected<FileFacts, QString> read) {
            if (generation != readGeneration_)
                return;
            // A failed read is stored as empty facts rather than none. That stops the same path
            // from being read again, and with no fields the metadata list stays hidden.
            facts_ = read ? std::move(*read) : FileFacts{};
            refresh();
        });
}

// The rolls whose words the panel shows: the open roll and the one the
// frame's file lies in.
void InfoPanel::watchRolls() {
    // The old connections are all dropped before new ones are made, so repeated calls do not pile
    // up refreshes and a frame no longer shown cannot trigger one.
    for (const QMetaObject::Connection& watch : watches_) disconnect(watch);
    watches_.clear();
    if (!frame_)
        return;
    // The list deduces a single pointer type, so the signals in it must share one signature. A
    // signal with other arguments needs a connect of its own.
    for (auto signal : {&Frame::settingsChanged, &Frame::analysisChanged, &Frame::ratingChanged, &Frame::labelChanged,
                        &Frame::unreadableChanged, &Frame::numberChanged, &Frame::guessChanged})
        watches_.push_back(connect(frame_.get(), signal, this, &InfoPanel::refresh));
    const std::shared_ptr<Roll> open = store_.roll();
    // fillRoll resolves the roll with the same arguments, so the roll watched here is the one
    // whose words are shown there.
    const std::shared_ptr<Roll> resolved = InfoText::resolvedRoll(open, store_.rolls(), frame_->file());
    for (const std::shared_ptr<Roll>& roll : {open, resolved}) {
        if (!roll)
            continue;
        for (auto signal : {&Roll::framesChanged, &Roll::customTitleChanged, &Roll::customStockChanged,
                            &Roll::detailsChanged, &Roll::dateChanged, &Roll::guessingChanged})
            watches_.push_back(connect(roll.get(), signal, this, &InfoPanel::refresh));
    }
}

void InfoPanel::refresh() {
    empty(liveColumn_);
    empty(afterNotesColumn_);
    // The header was among the widgets just emptied, so the pointer must not outlive it.
    // fillConversion sets it again only if the section is shown.
    measuredHeader_ = nullptr;
    const bool shown = frame_ != nullptr;
    // The all-metadata list is not in this set, because its visibility also depends on the facts;
    // fillMetadataRows decides it.
    for (QWidget* part : {live_, notesGroup_, afterNotes_, tagsGroup_}) part->setVisible(shown);
    if (shown) {
        // The fill functions use frame_ without testing it, so they may run only when there is a
        // frame. Their order here is the order of the groups on screen.
        fillFrame(liveColumn_);
        fillCapture(afterNotesColumn_);
        fillRoll(afterNotesColumn_);
        fillScan(afterNotesColumn_);
        fillConversion(afterNotesColumn_);
        showParts(liveColumn_);
        showParts(afterNotesColumn_);
    }
    // Runs without a frame too, since it is also what hides the list.
    fillMetadataRows();
}

void InfoPanel::fillFrame(QVBoxLayout* into) {
    QVBoxLayout* rows = nullptr;
    QWidget* group = InfoRows::group(u"Frame"_s, rows, live_);
    group->setObjectName(u"frameGroup"_s);
    rows->addWidget(InfoRows::item(u"File"_s, frame_->fileName(), true, Qt::ElideMiddle));
    // The total comes from the open roll, so without one there is no position row.
    if (const std::shared_ptr<Roll> open = store_.roll())
        rows->addWidget(InfoRows::item(InfoText::positionLabel(*open),
                                       InfoText::positionText(frame_->number(), static_cast<int>(open->frames().size()))));
    const QString rating = InfoText::ratingLine(frame_->rating(), frame_->label());
    if (!rating.isEmpty())
        rows->addWidget(InfoRows::item(u"Rating"_s, rating));
    into->addWidget(group);
}

void InfoPanel::fillCapture(QVBoxLayout* into) {
    // Until the facts are read the group is left out; their arrival refreshes the panel and brings
    // it in.
    if (!facts_ || !InfoText::showsCapture(facts_->metadata))
        return;
    const CorvelCore::PhotoMetadata& metadata = facts_->metadata;
    QVBoxLayout* rows = nullptr;
    QWidget* group = InfoRows::group(u"Camera & Exposure"_s, rows, afterNotes_);
    group->setObjectName(u"captureGroup"_s);
    // The table points into facts_ instead of copying the values, which lets the loop tell the
    // fields apart by address.
    const std::pair<QString, const std::optional<std::string>*> fields[] = {
        {u"Camera"_s, &metadata.camera},     {u"Lens"_s, &metadata.lens},      {u"Focal length"_s, &metadata.focalLength},
        {u"Exposure"_s, &metadata.exposure}, {u"Taken"_s, &metadata.dateTaken}, {u"Location"_s, &metadata.location},
    };
    for (const auto& [label, value] : fields) {
        if (!*value)
            continue;
        // Compares addresses, not contents, so only the date taken is rewritten for reading, even
        // if another field held the same text.
        const QString shown = value == &metadata.dateTaken ? InfoText::readableDate(text(*value)) : text(*value);
        rows->addWidget(InfoRows::item(label, shown));
    }
    const std::optional<CorvelCore::ScanInfo>& info = store_.info();
    // The note is for film photographed with a digital camera, where the metadata describes that
    // camera and not the one that held the film. Frames set to positive do without it.
    if (info && info->isCameraRaw && frame_->settings().filmType != FilmType::positive) {
        QLabel* note = Inspector::noteText(u"For a camera scan this is the camera and settings that photographed the "
                                           u"film. The film camera goes in Roll Details."_s,
                                           group);
        note->setObjectName(u"cameraScanNote"_s);
        rows->addWidget(note);
    }
    into->addWidget(group);
}

void InfoPanel::fillRoll(QVBoxLayout* into) {
    const std::shared_ptr<Roll> open = store_.roll();
    const std::shared_ptr<Roll> roll = InfoText::resolvedRoll(open, store_.rolls(), frame_->file());
    if (!roll)
        return;
    QVBoxLayout* rows = nullptr;
    QWidget* group = InfoRows::group(u"Roll"_s, rows, afterNotes_);
    group->setObjectName(u"rollGroup"_s);
    // In a project or a results roll the open roll is not the one the file came from. The Project
    // row then names the open roll, and the rows after it describe the roll found from the file.
    const bool elsewhere = open->projectID() || open->isResults();
    if (open->projectID())
        rows->addWidget(InfoRows::item(u"Project"_s, open->customTitle().value_or(fileName(open->folder()))));
    rows->addWidget(InfoRows::item(elsewhere ? u"From roll"_s : u"Name"_s,
                                   roll->customTitle().value_or(fileName(roll->folder())), true, Qt::ElideRight));
    // Without a custom title the row above already shows the folder's name, so the folder gets a
    // row only when a title has taken its place.
    if (roll->customTitle())
        rows->addWidget(InfoRows::item(u"Folder"_s, fileName(roll->folder()), true, Qt::ElideRight));
    // A stock entered for the roll wins. Otherwise the folder's name is searched for a known
    // stock, and if that finds none the row is left out.
    std::optional<QString> stock = roll->customStock();
    if (!stock)
        if (const std::optional<std::string> named = CorvelCore::filmStockName(fileName(roll->folder()).toStdString()))
            stock = QString::fromStdString(*named);
    if (stock)
        rows->addWidget(InfoRows::item(u"Film stock"_s, *stock));
    if (roll->date())
        rows->addWidget(InfoRows::item(u"Date"_s, roll->date()->label()));
    if (!roll->details().isEmpty())
        rows->addWidget(InfoRows::item(u"Shot & developed"_s, roll->details().summary()));

    auto* buttons = new QWidget(group);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QPushButton* details = linkButton(u"Roll Details…"_s, buttons);
    details->setObjectName(u"rollDetails"_s);
    details->setToolTip(u"The roll's name, film stock, film camera, lens and development."_s);
    // Capturing `roll` keeps it alive as long as the button and ties the request to the roll shown
    // in this group, even if the store has moved on by the time of the click.
    connect(details, &QPushButton::clicked, this, [this, roll] { emit rollDetailsRequested(roll); });
    line->addWidget(details);
    QPushButton* reveal = linkButton(u"Show in File Manager"_s, buttons);
    reveal->setObjectName(u"revealFrame"_s);
    // Unlike the button above, this one looks up the frame at the moment of the click, hence the
    // test.
    connect(reveal, &QPushButton::clicked, this, [this] {
        if (frame_)
            store_.services().opener.reveal({frame_->file()});
    });
    line->addWidget(reveal);
    line->addStretch(1);
    rows->addWidget(buttons);
    into->addWidget(group);
}

void InfoPanel::fillScan(QVBoxLayout* into) {
    QVBoxLayout* rows = nullptr;
    QWidget* group = InfoRows::group(u"Scan"_s, rows, afterNotes_);
    group->setObjectName(u"scanGroup"_s);
    // The camera and size come from the store's scan info and the file size from the facts read by
    // the panel. They can arrive at different times, so each is tested by itself; the group
    // appears even with neither.
    if (const std::optional<CorvelCore::ScanInfo>& info = store_.info()) {
        const QString camera = InfoText::scanCamera(*info);
        if (!camera.isEmpty())
            rows->addWidget(InfoRows::item(u"Camera"_s, camera));
        rows->addWidget(InfoRows::item(u"Size"_s, InfoText::scanSize(*info)));
        if (info->note)
            rows->addWidget(InfoRows::item(u"Read as"_s, QString::fromStdString(*info->note)));
    }
    if (facts_ && facts_->size)
        rows->addWidget(InfoRows::item(u"File size"_s, QLocale().formattedDataSize(*facts_->size)));
    rows->addWidget(InfoRows::item(u"Edits saved in"_s, u"Orvane's catalog (the file is never changed)"_s));
    into->addWidget(group);
}

void InfoPanel::fillConversion(QVBoxLayout* into) {
    QVBoxLayout* rows = nullptr;
    QWidget* group = InfoRows::group(u"Conversion"_s, rows, afterNotes_);
    group->setObjectName(u"conversionGroup"_s);
    const CorvelCore::ConversionSettings& settings = frame_->settings();
    const std::shared_ptr<Roll> shownIn = store_.roll();
    // The open roll is asked for the film type first; the frame's own setting is used only when no
    // roll is open.
    const std::optional<FilmType> type = shownIn ? shownIn->frameFilmType(*frame_) : std::optional(settings.filmType);
    rows->addWidget(InfoRows::item(u"Film type"_s, InfoText::filmTypeText(type, frame_->unreadable().has_value())));
    const std::optional<CorvelCore::Analysis>& analysis = frame_->analysis();
    if (analysis && negative(settings.filmType)) {
        auto* base = new QWidget(group);
        base->setObjectName(u"filmBaseLine"_s);
        auto* line = new QHBoxLayout(base);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(InfoRows::rowLabel(u"Film base"_s, base), 0, Qt::AlignVCenter);
        // The swatch is optional: without a colour the line goes straight from its label to the
        // description.
        if (const std::optional<CorvelCore::Rgb> swatch = store_.baseSwatch(*frame_))
            line->addWidget(new BaseSwatch(*swatch, base), 0, Qt::AlignVCenter);
        QLabel* description = textLabel(InfoText::baseDescription(settings.base, *analysis), 12, Theme::text(), base);
        description->setObjectName(u"baseDescription"_s);
        description->setWordWrap(true);
        line->addWidget(description, 1, Qt::AlignVCenter);
        rows->addWidget(base);
        rows->addWidget(InfoRows::item(u"Auto exposure"_s, InfoText::autoExposureText(analysis->autoExposure)));
    }
    if (analysis) {
        // Warnings are shown for any film type once there is an analysis, so they stand outside
        // the test for negatives.
        const QStringList warnings = InfoText::warningLines(*analysis);
        if (!warnings.isEmpty())
            rows->addWidget(InfoRows::item(u"Warnings"_s, warnings.join(u'\n')));
        if (negative(settings.filmType)) {
            auto* measured = new QWidget(group);
            measured->setObjectName(u"measuredValues"_s);
            QVBoxLayout* measuredColumn = column(measured, 8);
            measuredHeader_ = new DisclosureHeader(u"Measured Values"_s, {11, QFont::Normal, Theme::secondary()}, measured);
            measuredHeader_->setObjectName(u"measuredHeader"_s);
            measuredHeader_->setToolTip(u"The numbers the conversion measured on this scan. You don't need them to "
                                        u"edit; they help if you report a problem."_s);
            // The header is new after every refresh, so its state has to be restored from
            // measuredOpen_.
            measuredHeader_->setOpen(measuredOpen_);
            // The click leads to refresh, which removes this very header while its signal is still
            // being handled. It survives that only because empty() defers the deletion.
            connect(measuredHeader_, &QAbstractButton::clicked, this, [this] { setMeasuredOpen(!measuredOpen_); });
            measuredColumn->addWidget(measuredHeader_);
            // While closed, the value rows are not made at all; opening the section goes through a
            // full refresh that adds them.
            if (measuredOpen_) {
                measuredColumn->addWidget(InfoRows::item(u"Film base"_s, InfoText::rgbText(analysis->base, 3)));
                measuredColumn->addWidget(InfoRows::item(u"Black point"_s, InfoText::rgbText(analysis->black, 3)));
                measuredColumn->addWidget(InfoRows::item(u"White point"_s, InfoText::rgbText(analysis->white, 3)));
                measuredColumn->addWidget(
                    Inspector::noteText(u"Red, green and blue, in the scan's own units."_s, measured));
            }
            rows->addWidget(measured);
        }
    }
    into->addWidget(group);
}

void InfoPanel::fillMetadataRows() {
    QLayout* rows = metadataRows_->layout();
    // Emptied before the early returns below, so that no rows of an earlier file are left behind
    // when the list is hidden or closed.
    empty(rows);
    const bool any = frame_ && facts_ && !facts_->metadata.fields.empty();
    metadata_->setVisible(any);
    if (!any)
        return;
    const std::vector<CorvelCore::MetadataField>& all = facts_->metadata.fields;
    allHeader_->setOpen(allOpen_);
    // Counts all fields of the file, not just those the filter lets through.
    allHeader_->setCount(u"("_s + QString::number(all.size()) + u")"_s);
    filterRow_->setVisible(allOpen_);
    metadataRows_->setVisible(allOpen_);
    if (!allOpen_)
        return;
    // The filter text is read afresh on every run, so a filter typed for one frame goes on
    // applying to the next.
    for (const auto& [group, fields] : InfoText::groupedFields(all, InfoText::keptFields(all, filter_->text()))) {
        QLabel* title = textLabel(group, 11, Theme::text(), metadataRows_, QFont::DemiBold);
        title->setObjectName(u"metadataGroup"_s);
        title->setContentsMargins(0, 4, 0, 0);
        rows->addWidget(title);
        for (const CorvelCore::MetadataField& field : fields)
            rows->addWidget(
                InfoRows::item(QString::fromStdString(field.name), QString::fromStdString(field.value)));
    }
    showParts(rows);
}

void InfoPanel::setMeasuredOpen(bool open) {
    measuredOpen_ = open;
    // Stored at once, so another panel picks the state up in its showEvent.
    AppDefaults::store().setValue(QString::fromLatin1(measuredKey), open);
    // The measured rows belong to the Conversion group, which is rebuilt as a whole, so this needs
    // a full refresh. setAllOpen gets by with refilling its own list.
    refresh();
}

void InfoPanel::setAllOpen(bool open) {
    allOpen_ = open;
    AppDefaults::store().setValue(QString::fromLatin1(allMetadataKey), open);
    fillMetadataRows();
}

// Copies the complete list whatever the filter shows. Without facts the clipboard keeps what it
// had.
void InfoPanel::copyAll() {
    if (!facts_)
        return;
    QApplication::clipboard()->setText(InfoText::copiedText(facts_->metadata.fields));
}
