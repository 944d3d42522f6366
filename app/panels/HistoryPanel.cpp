/*
 * Lists the saved versions of one frame, the first revision counting as the current one, and
 * previews, names or restores them. A change of the frame's settings, rating or label alters the
 * reload key, which starts a delay; when it ends, reload() reads the revisions from the store and
 * rebuild() makes the rows anew. A click goes through clickRow() to select(), whose picture
 * arrives in a callback that rebuilds again. rowsFor_ records the file the rows were read for;
 * while it differs from the frame's file, the rows are disabled and clicks, naming and restoring
 * do nothing.
 */
#include "app/panels/HistoryPanel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <functional>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/services/Delay.h"
#include "app/services/Dialogs.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// The part of a row that reacts to clicks and to the context menu.
class ClickArea : public QWidget {
  public:
    // Either may be left empty: the Original row sets no menu, so a right-click there does
    // nothing.
    std::function<void()> clicked;
    std::function<void(QPoint)> menu;

    using QWidget::QWidget;

  protected:
    // QWidget ignores a press by default, and the release would then go to whichever parent took
    // the press; accepting it here brings the release to this widget.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must still lie inside the area, so dragging off before letting go cancels
        // the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
            clicked();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (menu)
            menu(event->globalPos());
    }
};

QLabel* text(const QString& content, int size, const QColor& colour, QFont::Weight weight = QFont::Normal,
             QWidget* parent = nullptr) {
    auto* label = new QLabel(content, parent);
    // Version names are typed by the user; plain text keeps angle brackets in them from being read
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel* marker(const QString& symbol, int size, const QColor& colour) {
    auto* label = new QLabel;
    label->setObjectName(u"marker"_s);
    label->setProperty("symbol", symbol);
    label->setPixmap(Symbols::pixmap(symbol, size, colour, label->devicePixelRatioF()));
    // One width for all symbols, so the titles line up whether the symbol is drawn at size 6 or 9.
    label->setFixedWidth(10);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setContentsMargins(0, 3, 0, 0);
    return label;
}

void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A row of the list: its ground (raised while selected), its column and the
// area whose click previews it or, while selected, closes the preview.
struct RowFrame {
    QWidget* row;
    QVBoxLayout* column;
    ClickArea* area;
};
RowFrame rowFrame(const QString& name, const QString& id, bool selected, const QString& help) {
    auto* row = new QWidget;
    row->setObjectName(name);
    row->setProperty("rowId", id);
    if (selected)
        fill(row, Theme::raised());
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(6);
    // The area is only the upper part of the row: callers add it to the column first and put the
    // preview and buttons below it. Clicks on those therefore do not count as clicks on the row.
    auto* area = new ClickArea(row);
    area->setObjectName(u"rowButton"_s);
    area->setToolTip(selected ? u"Click to close the preview."_s : help);
    return {row, column, area};
}

}  // namespace

HistoryPanel::HistoryPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    reload_ = std::make_unique<Delay>(store_.services().clock, Clock::Duration(reloadMilliseconds),
                                      [this] { reload(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(header());
    content_ = new QWidget(this);
    list_ = new QVBoxLayout(content_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    column->addWidget(content_);
    column->addStretch(1);

    // A panel the inspector replaced may be deleted after the store and its
    // clock: the pending reload goes with the store.
    connect(&store_, &QObject::destroyed, this, [this] { reload_.reset(); });
    // Whether a version can be restored depends on the store's scan and its selected frame, and
    // the buttons take that state only when they are built.
    connect(&store_, &RollStore::scanChanged, this, &HistoryPanel::rebuild);
    connect(&store_, &RollStore::selectedChanged, this, &HistoryPanel::rebuild);
    follow();
    // Recorded before the first reload so that a later signal starts another one only if something
    // in the key has really changed.
    key_ = reloadKey();
    reload_->start();
    rebuild();
}

HistoryPanel::~HistoryPanel() {
    // Qt would drop these links only in the QObject destructor, when this class's members are
    // already gone; until then a signal from the frame could still reach them.
    for (const QMetaObject::Connection& link : frameLinks_)
        disconnect(link);
}

void HistoryPanel::setFrame(std::shared_ptr<Frame> frame) {
    if (!frame || frame == frame_)
        return;
    frame_ = std::move(frame);
    selected_.reset();
    preview_.reset();
    follow();
    // The file is part of the key, so a frame with another file starts a reload. Until that is
    // done, rebuild() shows the former frame's rows disabled, because rowsFor_ still holds the old
    // file.
    keyMaybeChanged();
    rebuild();
}

void HistoryPanel::follow() {
    for (const QMetaObject::Connection& link : frameLinks_)
        disconnect(link);
    frameLinks_.clear();
    Frame* frame = frame_.get();
    frameLinks_ << connect(frame, &Frame::settingsChanged, this, &HistoryPanel::keyMaybeChanged)
                << connect(frame, &Frame::ratingChanged, this, &HistoryPanel::keyMaybeChanged)
                << connect(frame, &Frame::labelChanged, this, &HistoryPanel::keyMaybeChanged);
}

// Joins everything whose change should lead to a reload into one string. A missing label gives an
// empty last part, so a frame rated 3 without a label ends in |3|.
QString HistoryPanel::reloadKey() const {
    const std::optional<ColorLabel>& label = frame_->label();
    return frame_->file() + u"|"_s + QString::fromStdString(CorvelCore::settingsToJson(frame_->settings())) +
           u"|"_s + QString::number(frame_->rating()) + u"|"_s + (label ? colorLabelName(*label) : QString());
}

void HistoryPanel::keyMaybeChanged() {
    QString key = reloadKey();
    if (key == key_)
        return;
    key_ = std::move(key);
    if (reload_)
        reload_->start();
}

void HistoryPanel::reload() {
    readNow();
    // A launch position inside the list previews that version once.
    if (const std::optional<int> position = store_.launchVersion();
        position && *position >= 0 && *position < static_cast<int>(revisions_.size())) {
        // Cleared first, so a later reload does not open the same preview again. A position
        // outside the list is not cleared: with three revisions, 5 stays in the store and is tried
        // again at the next reload.
        store_.setLaunchVersion(std::nullopt);
        const Revision& version = revisions_[static_cast<std::size_t>(*position)];
        select(QString::fromStdString(version.entryID), version.json);
    }
}

void HistoryPanel::readNow() {
    revisions_ = store_.revisions(*frame_);
    // Marks the rows as belonging to this file. This must happen before rebuild(), since the rows'
    // enabled state and selection hang on it.
    rowsFor_ = frame_->file();
    rebuild();
    emit reloaded();
}

bool HistoryPanel::rowsCurrent() const {
    return rowsFor_ == frame_->file();
}

bool HistoryPanel::canRestore() const {
    // restoreVersion() is given no frame, so the store's own frame has to be the one shown here.
    return rowsCurrent() && store_.frame() == frame_ && store_.scan() != nullptr;
}

// When a row calls this, id is the copy held in that row's own lambda; a rebuild on the way leaves
// it alive because the old rows are only deleted later.
void HistoryPanel::clickRow(const QString& id) {
    if (!rowsCurrent())
        return;
    if (selected_ == id) {
        selected_.reset();
        rebuild();
        return;
    }
    // The original has no Revision, so it is previewed with an empty optional in place of its
    // JSON. An id that is neither the original's nor in the list is ignored.
    if (id == originalID()) {
        select(id, std::nullopt);
        return;
    }
    for (const Revision& version : revisions_)
        if (QString::fromStdString(version.entryID) == id) {
            select(id, version.json);
            return;
        }
}

void HistoryPanel::select(const QString& id, const std::optional<std::string>& json) {
    if (!rowsCurrent())
        return;
    selected_ = id;
    // Hides the picture of the former selection at once: the rebuild below then shows the busy bar
    // until the new one arrives.
    previewFor_.reset();
    // Each request gets its own number. If v3 is clicked and then v2 before the picture of v3 is
    // ready, v3's callback may hold 1 while generation_ is already 2, and its picture is dropped.
    const std::uint64_t generation = ++generation_;
    rebuild();
    store_.renderVersion(json, previewEdge, [panel = QPointer<HistoryPanel>(this), id, generation](QImage image) {
        // The panel may be gone when the picture arrives. The selection is compared too, because
        // closing a preview resets selected_ without raising generation_.
        if (!panel || panel->generation_ != generation || panel->selected_ != id)
            return;
        panel->preview_ = image.isNull() ? std::nullopt : std::optional(std::move(image));
        panel->previewFor_ = id;
        panel->rebuild();
        emit panel->previewShown(id);
    });
}

void HistoryPanel::restore(const std::optional<std::string>& json, bool closing) {
    if (!canRestore())
        return;
    store_.restoreVersion(json);
    // The button inside the row passes true and closes the preview; the context menu passes false
    // and leaves whichever preview is open.
    if (closing)
        selected_.reset();
    rebuild();
}

void HistoryPanel::startNaming(const Revision& revision) {
    if (!rowsCurrent())
        return;
    const bool named = revision.name.has_value();
    const std::optional<QString> name = store_.services().dialogs.prompt(
        TextPrompt{named ? u"Rename Version"_s : u"Name This Version"_s,
                   u"Unnamed versions are numbered v1, v2\u2026 in the order they were made."_s,
                   revision.name.value_or(QString()), u"Save"_s, u"e.g. Print version"_s});
    if (!name)
        return;
    store_.nameVersion(revision, *name);
    // Read at once, since version names are not part of the reload key and a new name alone would
    // start no delayed reload.
    readNow();
}

void HistoryPanel::removeName(const Revision& revision) {
    if (!rowsCurrent())
        return;
    store_.nameVersion(revision, QString());
    readNow();
}

QMenu* HistoryPanel::menuFor(const Revision& revision, bool current, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool named = revision.name.has_value();
    connect(menu->addAction(named ? u"Rename\u2026"_s : u"Name This Version\u2026"_s), &QAction::triggered, this,
            [this, revision] { startNaming(revision); });
    if (named)
        connect(menu->addAction(u"Remove Name"_s), &QAction::triggered, this,
                [this, revision] { removeName(revision); });
    if (!current) {
        menu->addSeparator();
        QAction* restoring = menu->addAction(u"Restore This Version"_s);
        restoring->setEnabled(canRestore());
        connect(restoring, &QAction::triggered, this, [this, json = revision.json] { restore(json, false); });
    }
    menu->setEnabled(rowsCurrent());
    return menu;
}

namespace {

// The locale's long date with the month's abbreviated name and without the
// weekday: "Mar 1, 2026", "1 Mar 2026".
QString abbreviatedDate(const QLocale& locale, const QDate& date) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Matches the four-letter weekday field with a comma or dot and the space after it, so a day
    // field of one or two letters is untouched. For US English, "dddd, MMMM d, yyyy" becomes "MMM
    // d, yyyy".
    static const QRegularExpression weekday(u"d{4}[,.]?\\s*"_s);
    format.remove(weekday);
    format.replace(u"MMMM"_s, u"MMM"_s);
    return locale.toString(date, format.trimmed());
}

}  // namespace

QString HistoryPanel::timeText(const QDateTime& at, const QDateTime& now) {
    const QLocale locale;
    const QDateTime local = at.toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    // Days are compared in local time, not by elapsed hours: a version saved at 23:50 and viewed
    // at 00:10 reads "Yesterday", although only 20 minutes have passed.
    const QDate today = now.toLocalTime().date();
    if (local.date() == today)
        return time;
    if (local.date() == today.addDays(-1))
        return u"Yesterday "_s + time;
    return abbreviatedDate(locale, local.date()) + u" "_s + time;
}

HistoryPanel::Lines HistoryPanel::lines(const QStringList& all, bool expanded) {
    // A closed row lists at most two changes: five lines give the first two and "+ 3 more". Three
    // lines already give "+ 1 more", so the count is never 0.
    if (expanded || all.size() <= 2)
        return {all, std::nullopt};
    return {all.mid(0, 2), u"+ %1 more"_s.arg(all.size() - 2)};
}

// ---- Building the view ------------------------------------------------------

QWidget* HistoryPanel::header() {
    auto* box = new QWidget(this);
    box->setObjectName(u"historyHeader"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(8);
    QLabel* note = Inspector::noteText(
        u"Every saved version of this photo. Click one to see it; Restore makes it current again."_s, box);
    note->setObjectName(u"historyNote"_s);
    row->addWidget(note, 1, Qt::AlignTop);
    auto* tag = new IconButton(u"tag"_s,
                               u"Name the current version (e.g. \u201CPrint version\u201D) so it's easy to find "
                               "again."_s,
                               false, std::nullopt, box);
    tag->setObjectName(u"nameCurrent"_s);
    connect(tag, &QAbstractButton::clicked, this, [this] {
        // The front revision is the one the list marks as Current. rebuild() also hides the button
        // while there are no revisions.
        if (!revisions_.empty())
            startNaming(revisions_.front());
    });
    row->addWidget(tag, 0, Qt::AlignTop);
    return box;
}

void HistoryPanel::rebuild() {
    while (QLayoutItem* item = list_->takeAt(0)) {
        // Taken out of the panel at once, deleted once the event that
        // rebuilt the rows (perhaps a click on one of them) is over.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (auto* tag = findChild<IconButton*>(u"nameCurrent"_s))
        tag->setVisible(!revisions_.empty());
    if (revisions_.empty()) {
        QLabel* none = text(u"No edits yet."_s, 12, Theme::secondary());
        none->setObjectName(u"noEdits"_s);
        none->setContentsMargins(14, 0, 14, 0);
        list_->addWidget(none);
        return;
    }
    const bool current = rowsCurrent();
    for (std::size_t i = 0; i < revisions_.size(); ++i) {
        QWidget* row = versionRow(revisions_[i], i == 0);
        row->setEnabled(current);
        list_->addWidget(row);
    }
    QWidget* original = originalRow();
    original->setEnabled(current);
    list_->addWidget(original);
}

QWidget* HistoryPanel::versionRow(const Revision& revision, bool current) {
    const QString id = QString::fromStdString(revision.entryID);
    const bool isSelected = selected_ == id && rowsCurrent();
    const bool named = revision.name.has_value();

    const auto [row, column, area] =
        rowFrame(u"version"_s, id, isSelected, u"Click to preview this version; right-click to name or restore it."_s);
    area->clicked = [this, id] { clickRow(id); };
    area->menu = [this, revision, current, area](QPoint at) {
        // Built only when asked for, so whether Restore is enabled reflects the moment of the
        // right-click. popup() returns at once, which is why the menu deletes itself on closing.
        QMenu* menu = menuFor(revision, current, area);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    };
    auto* label = new QHBoxLayout(area);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(8);
    const QColor markColour = current ? Theme::accent() : Theme::secondary();
    label->addWidget(named ? marker(u"tag.fill"_s, 9, markColour) : marker(u"circle.fill"_s, 6, markColour), 0,
                     Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(6);
    QLabel* title = text(named ? *revision.name : u"v%1"_s.arg(revision.number), 12, Theme::text(),
                         named ? QFont::DemiBold : QFont::Medium);
    title->setObjectName(u"versionTitle"_s);
    titleLine->addWidget(title, 0, Qt::AlignVCenter);
    if (current) {
        QLabel* badge = text(u"Current"_s, 9, Theme::accent(), QFont::DemiBold);
        badge->setObjectName(u"currentBadge"_s);
        badge->setContentsMargins(5, 1, 5, 1);
        QColor tint = Theme::accent();
        // A quarter opaque: the HexArgb name puts the alpha first, so the style sheet gets #40
        // followed by the accent's red, green and blue.
        tint.setAlphaF(0.25F);
        badge->setStyleSheet(u"QLabel{background:%1;border-radius:6px;}"_s.arg(tint.name(QColor::HexArgb)));
        titleLine->addWidget(badge, 0, Qt::AlignVCenter);
    }
    titleLine->addSpacing(4);
    titleLine->addStretch(1);
    QLabel* time = text(timeText(revision.at, QDateTime::currentDateTime()), 10, Theme::secondary());
    time->setObjectName(u"versionTime"_s);
    titleLine->addWidget(time, 0, Qt::AlignVCenter);
    texts->addLayout(titleLine);
    const QStringList changeLines = revision.lines();
    if (!changeLines.isEmpty())
        texts->addWidget(linesBlock(changeLines, isSelected));
    label->addLayout(texts, 1);
    column->addWidget(area);

    if (isSelected) {
        column->addWidget(previewBox(id));
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 0, 0, 0);
        auto* name = new QPushButton(named ? u"Rename\u2026"_s : u"Name\u2026"_s);
        name->setObjectName(u"nameVersion"_s);
        name->setFlat(true);
        name->setFont(Theme::font(11));
        name->setStyleSheet(u"QPushButton{border:none;padding:0;color:%1;}"_s.arg(Theme::accent().name()));
        connect(name, &QAbstractButton::clicked, this, [this, revision] { startNaming(revision); });
        actions->addWidget(name);
        actions->addStretch(1);
        if (!current)
            actions->addWidget(restoreButton(revision.json));
        column->addLayout(actions);
    }
    return row;
}

QWidget* HistoryPanel::originalRow() {
    const QString id = originalID();
    const bool isSelected = selected_ == id && rowsCurrent();
    const auto [row, column, area] = rowFrame(u"original"_s, id, isSelected,
                                              u"Click to preview the automatic conversion this photo started from."_s);
    area->clicked = [this, id] { clickRow(id); };
    auto* label = new QHBoxLayout(area);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(8);
    label->addWidget(marker(u"circle"_s, 6, Theme::secondary()), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    QLabel* title = text(u"Original"_s, 12, Theme::text(), QFont::Medium);
    title->setObjectName(u"versionTitle"_s);
    texts->addWidget(title);
    texts->addWidget(text(u"The automatic conversion, before any edits"_s, 11, Theme::secondary()));
    label->addLayout(texts, 1);
    column->addWidget(area);

    if (isSelected) {
        column->addWidget(previewBox(id));
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 0, 0, 0);
        actions->addStretch(1);
        // An empty optional stands for the original here, as it does in clickRow().
        actions->addWidget(restoreButton(std::nullopt));
        column->addLayout(actions);
    }
    return row;
}

QWidget* HistoryPanel::linesBlock(const QStringList& all, bool expanded) {
    auto* block = new QWidget;
    block->setObjectName(u"versionLines"_s);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const Lines shown = lines(all, expanded);
    for (const QString& line : shown.shown) {
        QLabel* label = text(line, 11, Theme::secondary());
        label->setObjectName(u"versionLine"_s);
        // An open row wraps its lines and so shows them whole. In a closed one the Ignored policy
        // below lets a long line be cut at the panel's edge, where its size hint would otherwise
        // ask for more width.
        label->setWordWrap(expanded);
        if (!expanded)
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(label);
    }
    if (shown.more) {
        QLabel* more = text(*shown.more, 10, Theme::secondary());
        more->setObjectName(u"versionMore"_s);
        column->addWidget(more);
    }
    return block;
}

QWidget* HistoryPanel::previewBox(const QString& id) {
    auto* box = new QLabel;
    box->setObjectName(u"previewBox"_s);
    box->setFixedHeight(170);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(u"QLabel{background:black;border-radius:4px;}"_s);
    // Both checks are needed: preview_ still holds the last picture while another version's is
    // being rendered, and only previewFor_ tells whose it is.
    if (preview_ && previewFor_ == id) {
        // Fitted into the row's width (the preview's own width before the
        // panel is laid out) and 170 points, at 2 pixels per point.
        const int across = width() > 28 ? (width() - 28) * 2 : static_cast<int>(previewEdge);
        // With a panel 300 wide, the row's margins of 14 on both sides leave 272, so the picture
        // has to fit 544 by 340 pixels. A 3:2 landscape picture is scaled to 510 by 340 and
        // appears 255 by 170 points large.
        QImage shown = preview_->scaled(QSize(across, 170 * 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Without this the pixmap would be laid out at one pixel per point, twice the intended
        // size.
        shown.setDevicePixelRatio(2);
        box->setPixmap(QPixmap::fromImage(shown));
        box->setProperty("showsPreview", true);
    } else {
        auto* layout = new QHBoxLayout(box);
        auto* busy = new QProgressBar(box);
        busy->setObjectName(u"previewBusy"_s);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(40, 6);
        layout->addWidget(busy, 0, Qt::AlignCenter);
        box->setProperty("showsPreview", false);
    }
    return box;
}

QWidget* HistoryPanel::restoreButton(const std::optional<std::string>& json) {
    auto* button = new PillButton(u"Restore This Version"_s, u"clock.arrow.circlepath"_s, true);
    button->setObjectName(u"restore"_s);
    button->setToolTip(u"Makes this version current again. Nothing is lost: the current one stays in the history, and "_s +
                       KeyTable::text(u"undo") + u" undoes it."_s);
    // Taken when the button is made; restore() checks again at the click.
    button->setEnabled(canRestore());
    connect(button, &QAbstractButton::clicked, this, [this, json] { restore(json, true); });
    return button;
}
