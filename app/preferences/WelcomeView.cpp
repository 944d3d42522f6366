/*
 * Shows the setup choices without keeping them in widgets: handlers write to the defaults store,
 * watch choices through WatchSetting, and then call refresh(), which reads everything back into
 * the controls. The constructor runs build() before refresh(), because refresh() uses the controls
 * build() creates. refresh() blocks the signals of the switch, the tiles and the colour box while
 * it sets them, so a value being shown is not mistaken for a choice. useDefaults() writes the
 * standard values and ends in finish(), as Continue does, and finish() also reads stored values,
 * not widgets. follow() supplies the sheet that calls startWatching().
 */
#include "app/preferences/WelcomeView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/camera/CaptureManager.h"
#include "app/camera/WatchSetting.h"
#include "app/document/RollStore.h"
#include "app/export/ExportPresets.h"
#include "app/preferences/SetupKeys.h"
#include "app/preferences/SwitchToggle.h"
#include "app/services/AppDefaults.h"
#include "app/services/Dialogs.h"
#include "app/services/Preferences.h"
#include "app/widgets/AccentButtonStyle.h"
#include "app/widgets/AppLogo.h"
#include "app/widgets/FadesWhenDisabled.h"
#include "app/widgets/Labels.h"
#include "app/widgets/SheetFlag.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

namespace Keys {
using namespace SetupKeys;
// The two bookmark keys appear here only so that useDefaults() can remove them; unlike the other
// keys it clears, they get no new value afterwards.
const QString libraryBookmark = u"bookmark.libraryFolder"_s;
const QString watchBookmark = u"bookmark.watchFolder"_s;
const QString didWelcome = u"didWelcome"_s;
}  // namespace Keys
using SetupKeys::storedText;

// Both the fallback of exportSpace() and the value written by useDefaults(), so the two agree. It
// has to be a key listed in ExportSpaces::all, otherwise findData() in refresh() gives -1 and the
// colour box shows nothing selected.
const QString defaultSpace = u"srgb"_s;
// The one colour space that makes finish() pick the archive preset instead of the full one.
const QString proPhoto = u"proPhoto"_s;

// The views do not own their text. They stay valid because the table below fills them from string
// literals, which live as long as the program; a view of a temporary QString would dangle.
struct Tile {
    Preferences::Workflow workflow;
    QStringView symbol;
    QStringView subtitle;
    QStringView help;
};

// Tiles appear from left to right in this order. Titles and stored keys are not here: WorkflowTile
// gets them from Preferences by the workflow value.
const std::array<Tile, 3> tiles{{
    {Preferences::Workflow::camera, u"camera", u"DSLR / mirrorless",
     u"You photograph negatives with a digital camera. The first screen is Capture, when a camera is connected."},
    {Preferences::Workflow::flatbed, u"scanner", u"Epson, SilverFast…",
     u"You scan film on a flatbed scanner. The first screen is Library."},
    {Preferences::Workflow::lab, u"film", u"Noritsu, Frontier…",
     u"Your lab sends scans that are already positives. The first screen is Library."},
}};

// A rounded rectangle behind its children: a fill and an optional outline.
class Plate : public QWidget {
public:
    Plate(QColor fill, std::optional<QColor> outline, double radius, QWidget* parent)
        : QWidget(parent), fill_(std::move(fill)), outline_(std::move(outline)), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (radius_ <= 0) {
            // A radius of 0 takes this plain fill and ignores the outline. The divider needs it:
            // at a height of 1 pixel, the half-pixel inset used below would leave a shape 0 pixels
            // high and nothing to fill.
            painter.fillRect(rect(), fill_);
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen 1 pixel wide is centred on its path, so the path is moved in by half a pixel to
        // keep the outline inside the widget and on whole pixels. For a width of 100 the path runs
        // from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        painter.fillPath(shape, fill_);
        if (outline_) {
            painter.setPen(QPen(*outline_, 1));
            painter.drawPath(shape);
        }
    }

private:
    QColor fill_;
    std::optional<QColor> outline_;
    double radius_;
};

// One line of text shortened in the middle to the width it gets; `text()`
// keeps the whole text.
class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout make the label narrower than its path. With QLabel's
    // own hint a long path would demand its full width and push against the fixed width of the
    // row.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        // Shortened at each paint from the full text, so a change of width needs no bookkeeping
        // and the text read back from the label is never the shortened one.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

// A workflow tile: its symbol, title and subtitle in a column on a rounded
// plate, accent-coloured while checked. The whole plate takes clicks.
class WorkflowTile : public QAbstractButton {
public:
    static constexpr int symbolSize = 18;
    static constexpr int spacing = 4;
    static constexpr int inset = 10;

    WorkflowTile(const Tile& tile, QWidget* parent)
        : QAbstractButton(parent), symbol_(tile.symbol.toString()), subtitle_(tile.subtitle.toString()) {
        setText(Preferences::workflowTitle(tile.workflow));
        setCheckable(true);
        setToolTip(tile.help.toString());
        setAccessibleName(text());
        // refresh() finds the chosen tile by comparing this name with "tile:" and the stored key,
        // so the prefix and the key must be the same in both places.
        setObjectName(u"tile:"_s + Preferences::workflowKey(tile.workflow));
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const QString& subtitle() const { return subtitle_; }

    QSize sizeHint() const override {
        const QFontMetrics title(titleFont());
        const QFontMetrics sub(subtitleFont());
        const int width = std::max({symbolSize, title.horizontalAdvance(text()), sub.horizontalAdvance(subtitle_)});
        // The height adds up the steps paintEvent() takes: 10 + 18 + 4 + title + 4 + subtitle +
        // 10. With a title line of 14 pixels and a subtitle line of 12 that is 72. Change a gap
        // here and in paintEvent() together, or the text will be cut or sit off centre.
        return {width + 8, inset + symbolSize + spacing + title.height() + spacing + sub.height() + inset};
    }
    // The small minimum width lets the three tiles share the row equally whatever their texts
    // need: of 340 pixels two gaps take 16, which leaves 108 for each tile. Longer texts are
    // elided when painted.
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor fill = Theme::accent();
        fill.setAlphaF(0.14F);
        painter.fillPath(shape, on ? fill : Theme::raised());
        painter.setPen(QPen(on ? Theme::accent() : Theme::stroke(), 1));
        painter.drawPath(shape);

        const QColor ink = on ? Theme::accent() : Theme::text();
        int y = inset;
        // The symbol is centred by hand: in a tile 108 pixels wide it starts at (108 - 18) / 2 =
        // 45. The device pixel ratio goes along so that the pixmap can be made for the screen's
        // real resolution, while the rectangle stays in logical pixels.
        painter.drawPixmap(QRect((width() - symbolSize) / 2, y, symbolSize, symbolSize),
                           Symbols::pixmap(symbol_, symbolSize, ink, devicePixelRatioF()));
        y += symbolSize + spacing;
        const QFontMetrics title(titleFont());
        painter.setFont(titleFont());
        painter.setPen(ink);
        painter.drawText(QRect(0, y, width(), title.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                         title.elidedText(text(), Qt::ElideRight, width() - 4));
        y += title.height() + spacing;
        const QFontMetrics sub(subtitleFont());
        painter.setFont(subtitleFont());
        painter.setPen(Theme::secondary());
        painter.drawText(QRect(0, y, width(), sub.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                         sub.elidedText(subtitle_, Qt::ElideRight, width() - 4));
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    static QFont titleFont() { return Theme::font(11, QFont::Medium); }
    static QFont subtitleFont() { return Theme::font(9); }

    QString symbol_;
    QString subtitle_;
};

// A push button that never becomes the dialog's default.
QPushButton* plainButton(const QString& title, int pixels, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFont(Theme::font(pixels));
    // QDialog gives its push buttons autoDefault unless told otherwise, and such a button takes
    // Return while it has the focus. Turning it off leaves Return to Continue even after the user
    // has tabbed to one of these buttons.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The path box: a folder symbol, the path and "Change…".
QWidget* pathField(QLabel*& path, const QString& name, QWidget* parent, std::function<void()> change) {
    auto* box = new Plate(Theme::raised(), std::nullopt, 7, parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(10, 5, 4, 5);
    line->setSpacing(6);
    line->addWidget(symbolLabel(u"folder", 11, Theme::secondary(), box), 0, Qt::AlignVCenter);
    path = new MiddleElidedLabel(box);
    path->setObjectName(name + u"Path"_s);
    path->setFont(Theme::font(12));
    setTextColour(path, Theme::text());
    // Ignored makes the layout disregard the width of the text, so the label takes just the space
    // left beside the symbol and the button. Together with the zero minimum width this keeps a
    // long path from moving "Change…".
    path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(path, 1);
    QPushButton* changeButton = plainButton(u"Change…"_s, 11, name + u"Change"_s, box);
    QObject::connect(changeButton, &QPushButton::clicked, box, [change = std::move(change)] { change(); });
    line->addWidget(changeButton, 0, Qt::AlignVCenter);
    return box;
}

// One row: symbol, title with its detail text, and the row's content.
QWidget* row(QStringView symbol, const QString& title, const QString& detail, QWidget* content, QWidget* parent) {
    QColor fill = Theme::window();
    fill.setAlphaF(0.7F);
    auto* plate = new Plate(fill, Theme::stroke(), 10, parent);
    auto* line = new QHBoxLayout(plate);
    line->setContentsMargins(14, 14, 14, 14);
    line->setSpacing(16);
    QLabel* icon = symbolLabel(symbol, 20, Theme::text(), plate);
    auto* iconBox = new QWidget(plate);
    iconBox->setFixedWidth(28);
    auto* iconLine = new QHBoxLayout(iconBox);
    iconLine->setContentsMargins(0, 0, 0, 0);
    iconLine->addWidget(icon, 0, Qt::AlignCenter);
    icon->setParent(iconBox);
    line->addWidget(iconBox, 0, Qt::AlignVCenter);

    auto* texts = new QWidget(plate);
    texts->setFixedWidth(290);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(textLabel(title, 14, Theme::text(), texts, QFont::DemiBold));
    QLabel* detailLabel = textLabel(detail, 11, Theme::secondary(), texts);
    detailLabel->setWordWrap(true);
    // Never cut: as tall as its lines need at the column's width.
    detailLabel->setFixedWidth(290);
    // Measured after word wrap is switched on and at the same 290 as the fixed width; measured
    // before, the height would be that of unwrapped text and the lower lines would be cut.
    detailLabel->setMinimumHeight(detailLabel->heightForWidth(290));
    column->addWidget(detailLabel);
    line->addWidget(texts, 0, Qt::AlignVCenter);
    line->addStretch(1);

    // The content was created with another parent and now belongs to the plate, which deletes it
    // along with the rest of the row.
    content->setParent(plate);
    content->setFixedWidth(WelcomeView::contentWidth);
    line->addWidget(content, 0, Qt::AlignVCenter | Qt::AlignLeft);
    return plate;
}

}  // namespace

// `defaults` and `dialogs` are held by reference and must outlive the sheet. An empty
// `defaultLibrary` is resolved once, here, so the folder shown as the fallback and the one written
// by useDefaults() are the same. The WatchSetting works on the same store and is owned by the
// sheet.
WelcomeView::WelcomeView(Parts parts, QWidget* parent)
    : QDialog(parent),
      defaults_(parts.defaults),
      watch_(new WatchSetting(parts.defaults, this)),
      dialogs_(parts.dialogs),
      startWatch_(std::move(parts.startWatch)),
      defaultLibrary_(parts.defaultLibrary.isEmpty() ? Preferences::defaultLibrary() : parts.defaultLibrary) {
    setObjectName(u"welcomeSheet"_s);
    setWindowTitle(u"Welcome"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    QPalette dark = Theme::palette();
    dark.setColor(QPalette::Window, Theme::panel());
    setPalette(dark);
    setAutoFillBackground(true);
    setFont(Theme::font(13));
    build();
    refresh();
}

QString WelcomeView::libraryFolder() const {
    return storedText(defaults_, Keys::libraryFolder, defaultLibrary_);
}

QString WelcomeView::watchFolder() const {
    return watch_->folder();
}

bool WelcomeView::watchOnLaunch() const {
    return watch_->onLaunch();
}

QString WelcomeView::workflow() const {
    return storedText(defaults_, Keys::workflow, Preferences::workflowKey(Preferences::Workflow::camera));
}

QString WelcomeView::exportSpace() const {
    return storedText(defaults_, Keys::exportSpace, defaultSpace);
}

// Compares text only, so it expects a cleaned absolute path. With the home folder /home/me,
// "/home/me/Pictures" becomes "~/Pictures", while "/home/media" stays as it is because the prefix
// compared ends in a slash.
QString WelcomeView::abbreviated(const QString& path) {
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home)
        return u"~"_s;
    // When the home folder is "/" itself, only that exact path is shortened; the paths below it
    // are shown in full.
    if (home != u"/"_s && path.startsWith(home + u'/'))
        return u"~"_s + path.mid(home.size());
    return path;
}

// Creates and connects the controls but gives them no stored values; that is left to refresh().
// Called once, from the constructor: a second call would add to `tiles_` again.
void WelcomeView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);

    // The head: the logo, the name and the tagline.
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new AppLogo(44, this), 0, Qt::AlignVCenter);
    auto* naming = new QVBoxLayout;
    naming->setSpacing(2);
    naming->addWidget(textLabel(u"Orvane"_s, 15, Theme::text(), this, QFont::DemiBold));
    naming->addWidget(textLabel(u"Your photos. Your files. Your computer."_s, 11, Theme::secondary(), this));
    head->addLayout(naming);
    head->addStretch(1);
    column->addLayout(head);
    column->addSpacing(22);

    QLabel* title = textLabel(u"Let’s get you set up"_s, 28, Theme::text(), this, QFont::DemiBold);
    title->setObjectName(u"title"_s);
    column->addWidget(title);
    column->addSpacing(6);
    QLabel* intro = textLabel(
        u"A few quick choices to fit Orvane to your workflow. You can change them later in Settings."_s, 13,
        Theme::secondary(), this);
    column->addWidget(intro);
    column->addSpacing(20);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);

    // Photo library location.
    QWidget* library = pathField(libraryPath_, u"library"_s, this, [this] { chooseLibraryFolder(); });
    rows->addWidget(row(u"folder", u"Photo Library Location"_s,
                        u"New rolls are created here. Scans stay ordinary files you own; edits are kept in the "
                        u"catalog and your files are never changed."_s,
                        library, this));

    // Watched folder and its switch.
    auto* watch = new QWidget(this);
    auto* watchColumn = new QVBoxLayout(watch);
    watchColumn->setContentsMargins(0, 0, 0, 0);
    watchColumn->setSpacing(8);
    watchColumn->addWidget(pathField(watchPath_, u"watch"_s, watch, [this] { chooseWatchFolder(); }));
    watchSwitch_ = new SwitchToggle(u"Watch this folder for new files"_s, Theme::accent(), 12, watch);
    watchSwitch_->setObjectName(u"watchSwitch"_s);
    watchSwitch_->setToolTip(
        u"Starts watching when you continue, and again each time Orvane opens. Settings › Capture turns it off."_s);
    fadesWhenDisabled(watchSwitch_);
    // `toggled` also fires when code changes the switch, not just on a click, which is why
    // refresh() has to block it.
    connect(watchSwitch_, &QAbstractButton::toggled, this, [this](bool on) { setWatchOnLaunch(on); });
    watchColumn->addWidget(watchSwitch_, 0, Qt::AlignLeft);
    rows->addWidget(row(u"square.and.arrow.down", u"Watched Folder"_s,
                        u"Optional. New scans that a tethering app saves here go into the open roll and convert."_s,
                        watch, this));

    // Primary workflow.
    auto* tileLine = new QWidget(this);
    auto* tileLayout = new QHBoxLayout(tileLine);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->setSpacing(8);
    for (const Tile& tile : tiles) {
        auto* button = new WorkflowTile(tile, tileLine);
        const QString key = Preferences::workflowKey(tile.workflow);
        // `clicked` comes from the user and not from setChecked(). The tiles are in no exclusive
        // group: clicking the chosen tile first unchecks it, then setWorkflow() stores the same
        // key and refresh() checks it again, so one tile stays chosen.
        connect(button, &QAbstractButton::clicked, this, [this, key] { setWorkflow(key); });
        tileLayout->addWidget(button, 1);
        tiles_.push_back(button);
    }
    rows->addWidget(row(u"film.stack", u"Primary Workflow"_s,
                        u"The kind of film work you do most. Sets which screen opens first."_s, tileLine, this));

    // Default colour space.
    auto* spaceBox = new QWidget(this);
    auto* spaceLine = new QHBoxLayout(spaceBox);
    spaceLine->setContentsMargins(0, 0, 0, 0);
    space_ = new QComboBox(spaceBox);
    space_->setObjectName(u"exportSpace"_s);
    space_->setFont(Theme::font(12));
    // Each item shows the name and carries the key as its data; the key is what gets stored and
    // what refresh() searches for.
    for (const ExportSpaces::Space& space : ExportSpaces::all)
        space_->addItem(space.name.toString(), space.key.toString());
    // Connected after the items are added. The first item added to an empty box moves the index
    // from -1 to 0, and a handler already connected would store that space over the user's saved
    // one. The check on the index covers -1, which means no selection and has no key.
    connect(space_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setExportSpace(space_->itemData(index).toString());
    });
    spaceLine->addWidget(space_);
    spaceLine->addStretch(1);
    rows->addWidget(row(u"circle.hexagongrid", u"Default Color Space"_s,
                        u"For exports. sRGB for the web, sharing and most labs; Display P3 for wide-color screens; "
                        u"Adobe RGB (1998) for printing; ProPhoto RGB for 16-bit archives."_s,
                        spaceBox, this));
    column->addLayout(rows);

    // The divider.
    column->addSpacing(18);
    auto* divider = new Plate(Theme::stroke(), std::nullopt, 0, this);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addSpacing(18);

    // The footer.
    auto* footer = new QHBoxLayout;
    auto* note = new QWidget(this);
    note->setObjectName(u"privacyNote"_s);
    auto* noteLine = new QHBoxLayout(note);
    noteLine->setContentsMargins(0, 0, 0, 0);
    noteLine->setSpacing(5);
    noteLine->addWidget(symbolLabel(u"lock", 11, Theme::secondary(), note), 0, Qt::AlignVCenter);
    QLabel* noteText =
        textLabel(u"Processing happens on your computer. Your photos are never uploaded."_s, 11, Theme::secondary(), note);
    noteText->setObjectName(u"privacyText"_s);
    noteLine->addWidget(noteText, 0, Qt::AlignVCenter);
    footer->addWidget(note, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    useDefaults_ = plainButton(u"Use Defaults"_s, 13, u"useDefaults"_s, this);
    useDefaults_->setToolTip(
        u"Starts with the standard choices: rolls in Pictures › Orvane, no watched folder, camera scanning and sRGB "
        u"exports, whatever is changed above. Settings changes any of them later."_s);
    connect(useDefaults_, &QPushButton::clicked, this, &WelcomeView::useDefaults);
    footer->addWidget(useDefaults_, 0, Qt::AlignVCenter);
    continue_ = new AccentButtonStyle(u"Continue"_s, this);
    continue_->setObjectName(u"continue"_s);
    continue_->setTrailingSymbol(u"arrow.right"_s);
    continue_->setAutoDefault(true);
    continue_->setDefault(true);
    connect(continue_, &QPushButton::clicked, this, &WelcomeView::finish);
    footer->addWidget(continue_, 0, Qt::AlignVCenter);
    column->addLayout(footer);
    // Needs both footer buttons to exist, because the height is taken from Continue so that the
    // two line up.
    useDefaults_->setMinimumSize(useDefaults_->sizeHint().width() + 16, continue_->sizeHint().height());

    // The height follows the content.
    resize(sheetWidth, sizeHint().height());
}

// Safe to call after any write, since it changes controls and not the store. A stored workflow
// that matches no tile leaves all tiles unchecked, and an unknown colour space leaves the box
// without a selection; neither is replaced in the store.
void WelcomeView::refresh() {
    const QString library = libraryFolder();
    libraryPath_->setText(abbreviated(library));
    libraryPath_->setToolTip(library);
    const QString watched = watchFolder();
    watchPath_->setText(watched.isEmpty() ? u"None"_s : abbreviated(watched));
    watchPath_->setToolTip(watched);
    {
        const QSignalBlocker quiet(watchSwitch_);
        watchSwitch_->setChecked(watchOnLaunch());
    }
    // With no folder there is nothing to watch, so the switch cannot be flipped. It may still show
    // a stored "on", and finish() therefore checks the folder as well.
    watchSwitch_->setEnabled(!watched.isEmpty());
    const QString chosen = workflow();
    for (QAbstractButton* tile : tiles_) {
        const QSignalBlocker quiet(tile);
        tile->setChecked(tile->objectName() == u"tile:"_s + chosen);
    }
    const QSignalBlocker quiet(space_);
    space_->setCurrentIndex(space_->findData(exportSpace()));
}

void WelcomeView::chooseLibraryFolder() {
    const std::optional<QString> chosen = dialogs_.chooseFolder(FolderPanel{});
    // Cancelling the panel gives no value, and the stored folder stays as it was.
    if (!chosen)
        return;
    // Cleaning drops a trailing slash and resolves "." and "..", the form abbreviated() relies on.
    const QString folder = QDir::cleanPath(*chosen);
    SetupKeys::storeFolder(defaults_, Keys::libraryFolder, folder);
    refresh();
}

void WelcomeView::chooseWatchFolder() {
    const std::optional<QString> chosen = dialogs_.chooseFolder(FolderPanel{});
    if (!chosen)
        return;
    // The capture panel shows the folder at once.
    watch_->setFolder(QDir::cleanPath(*chosen));
    // Picking a folder also turns the switch on, even if the user had turned it off for an earlier
    // folder.
    watch_->setOnLaunch(true);
    refresh();
}

void WelcomeView::setWorkflow(const QString& key) {
    defaults_.setValue(Keys::workflow, key);
    refresh();
}

void WelcomeView::setWatchOnLaunch(bool on) {
    watch_->setOnLaunch(on);
    refresh();
}

void WelcomeView::setExportSpace(const QString& key) {
    defaults_.setValue(Keys::exportSpace, key);
    refresh();
}

// Ignores whatever was chosen in the sheet. Five of the seven removed keys are then written with
// explicit values rather than left absent, so they no longer depend on the fallbacks in the
// getters. All writes come before finish(), which acts on the stored values.
void WelcomeView::useDefaults() {
    for (const QString& key : {Keys::libraryFolder, Keys::libraryBookmark, Keys::watchFolder, Keys::watchOnLaunch,
                               Keys::workflow, Keys::exportSpace, Keys::watchBookmark})
        defaults_.remove(key);
    defaults_.setValue(Keys::libraryFolder, defaultLibrary_);
    defaults_.setValue(Keys::watchFolder, QString());
    defaults_.setValue(Keys::watchOnLaunch, false);
    defaults_.setValue(Keys::workflow, Preferences::workflowKey(Preferences::Workflow::camera));
    defaults_.setValue(Keys::exportSpace, defaultSpace);
    refresh();
    finish();
}

// Reached from Continue and from useDefaults(). Closing the sheet with Escape does not pass
// through here: choices already stored remain, but no folder is made, no preset is set and
// "didWelcome" is not written.
void WelcomeView::finish() {
    // A library folder that cannot be made is no reason to stay: the user
    // meets the problem where a roll is made there.
    QDir().mkpath(libraryFolder());

    // Only ProPhoto RGB selects the archive preset; "srgb", for example, gives the full one. The
    // preset, format and size are overwritten each time, so finishing the sheet again replaces
    // what was stored under those keys.
    const ExportPreset preset = exportSpace() == proPhoto ? ExportPreset::archive : ExportPreset::full;
    const ExportPresetOptions options = presetOptions(preset).value_or(ExportPresetOptions{});
    defaults_.setValue(ExportKeys::preset.toString(), storedName(preset));
    defaults_.setValue(ExportKeys::format.toString(), qint64(options.format));
    defaults_.setValue(ExportKeys::size.toString(), qint64(options.longEdge));

    const QString watched = watchFolder();
    // All three conditions count: the switch may be on without a folder, and calling an empty
    // std::function would throw.
    if (watchOnLaunch() && !watched.isEmpty() && startWatch_)
        startWatch_(watched);

    defaults_.setValue(Keys::didWelcome, true);
    accept();
}

void WelcomeView::startWatching(RollStore& store, const QString& folder) {
    // Without a capture target the store's capture roll is left alone and the watch starts anyway.
    // The roll is set first so that a file noticed as soon as the watch begins already has its
    // destination.
    if (const std::shared_ptr<Roll> target = store.captureTarget())
        store.setCaptureRoll(target);
    store.capture().watch(folder, true, false);
}

void WelcomeView::follow(RollStore& store, QSettings& defaults, QWidget* window) {
    const SheetFlag flag{&RollStore::showWelcome, &RollStore::setShowWelcome, &RollStore::showWelcomeChanged};
    // The function runs later, whenever a sheet is to be shown, and holds `store` and `defaults`
    // by reference and `window` as a plain pointer, so all three must still exist then. The empty
    // `defaultLibrary` selects the standard folder.
    presentWhileSet(store, window, flag, [&store, &defaults, window] {
        return new WelcomeView(Parts{.defaults = defaults,
                                     .dialogs = store.services().dialogs,
                                     .startWatch = [&store](const QString& folder) { startWatching(store, folder); },
                                     .defaultLibrary = {}},
                               window);
    });
}
