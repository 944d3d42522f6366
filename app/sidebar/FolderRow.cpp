/*
 * Builds one folder's line, with its arrow, button and context menu, and keeps its look in step
 * with the store. The entry is fixed at construction; refresh works out the rest by comparing
 * cleaned paths with the library's rolls and the open roll. The arrow changes the browser's
 * expanded set, and the button opens the folder through the store and then calls onBrowse_. The
 * row doesn't listen to the browser itself: FoldersSection answers its signals by building new
 * rows.
 */
#include "app/sidebar/FolderRow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "app/document/FolderPaths.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/services/Opener.h"
#include "app/sidebar/Faded.h"
#include "app/sidebar/RowHighlight.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TailLabel.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int arrowPixels = 8;
constexpr int folderSymbolPixels = 11;

// The disclosure arrow: a chevron turned down while the folder is open, in a
// 14 × 18 px box that takes clicks everywhere.
class Arrow : public QAbstractButton {
  public:
    explicit Arrow(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(u"disclosure"_s);
        setFixedSize(14, 18);
        setFocusPolicy(Qt::NoFocus);
    }
    bool expanded = false;
    // When false the box stays in the layout but paints nothing, so names stay aligned with those
    // of rows that have an arrow. Hiding the widget would let the layout close the gap.
    bool shown = true;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!shown)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // Moving the origin to the centre and back makes the turn pivot there. In the 14 × 18 box
        // the centre is (7, 9), so the 8 px symbol covers 3 to 11 across and 5 to 13 down, turned
        // or not.
        p.translate(centre);
        if (expanded)
            p.rotate(90);
        p.translate(-centre);
        p.drawPixmap(QRectF(centre.x() - arrowPixels / 2.0, centre.y() - arrowPixels / 2.0, arrowPixels, arrowPixels),
                     Symbols::pixmap(u"chevron.right", arrowPixels, Theme::secondary(), devicePixelRatioF()),
                     QRectF());
    }
};

}  // namespace

void FolderRow::Button::paintEvent(QPaintEvent*) {
    if (open)
        RowHighlight::paint(*this, 6);
}

FolderRow::FolderRow(RollStore& store, FolderBrowser& folders, FolderBrowser::Entry entry, int depth, bool isLocation,
                     std::function<void()> onBrowse, QWidget* parent)
    : QWidget(parent),
      store_(store),
      folders_(folders),
      entry_(std::move(entry)),
      depth_(depth),
      isLocation_(isLocation),
      onBrowse_(std::move(onBrowse)) {
    setObjectName(entry_.url);
    auto* line = new QHBoxLayout(this);
    // The indent grows with depth: 6 px for a location at depth 0, 30 px at depth 2. indent()
    // reads it back from this margin.
    line->setContentsMargins(indentFor(depth_), 0, 6, 0);
    line->setSpacing(4);

    auto* arrow = new Arrow(this);
    arrow->shown = entry_.hasSubfolders;
    arrow->setEnabled(entry_.hasSubfolders);
    arrow_ = arrow;
    line->addWidget(arrow_);
    connect(arrow_, &QAbstractButton::clicked, this, [this] { folders_.toggle(entry_.url); });

    button_ = new Button(this);
    button_->setObjectName(u"folderButton"_s);
    const QString name = FolderPaths::lastComponent(entry_.url);
    button_->setText(name);
    button_->setAccessibleName(name);
    button_->setFocusPolicy(Qt::TabFocus);
    button_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* label = new QHBoxLayout(button_);
    label->setContentsMargins(6, 4, 6, 4);
    label->setSpacing(6);
    icon_ = new QLabel(button_);
    icon_->setFixedWidth(14);
    icon_->setAlignment(Qt::AlignCenter);
    label->addWidget(icon_);
    // A path without a last component is shown whole, so the line is never left without a name.
    name_ = tailLabel(name.isEmpty() ? QDir::toNativeSeparators(entry_.url) : name, 12, Theme::text(), button_);
    name_->setObjectName(u"name"_s);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->addWidget(name_, 1);
    label->addSpacing(4);
    count_ = textLabel(entry_.scans > 0 ? QString::number(entry_.scans) : QString(), 10, Theme::secondary(), button_);
    count_->setObjectName(u"count"_s);
    count_->setVisible(entry_.scans > 0);
    label->addWidget(count_);
    line->addWidget(button_, 1);

    connect(button_, &QAbstractButton::clicked, this, [this] {
        // The store moves to the folder first, so onBrowse_ runs after that call; the callback may
        // be empty.
        store_.browse(entry_.url);
        if (onBrowse_)
            onBrowse_();
    });
    connect(button_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = makeMenu(button_);
        // popup returns at once, so the menu must free itself when it closes; otherwise each
        // right-click would leave one behind until the button goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(button_->mapToGlobal(at));
    });
    // The library's rolls decide the symbol and tooltip, and the open roll decides the mark, so a
    // change to either calls for a refresh.
    connect(&store_, &RollStore::rollsChanged, this, &FolderRow::refresh);
    connect(&store_, &RollStore::rollChanged, this, &FolderRow::refresh);
    connect(&store_, &RollStore::homeRollChanged, this, &FolderRow::refresh);
    refresh();
}

QString FolderRow::scansHelp(int scans) {
    return QString::number(scans) +
           u" scans, not in your library yet. Rating, tagging or editing one adds the folder as a roll; right-click "
           u"to add it now."_s;
}

int FolderRow::indent() const {
    return layout()->contentsMargins().left();
}

bool FolderRow::hasArrow() const {
    return arrow_->isEnabled();
}

bool FolderRow::isExpanded() const {
    return folders_.expanded().contains(entry_.url);
}

QString FolderRow::nameText() const {
    return name_->text();
}

QString FolderRow::countText() const {
    // isVisibleTo asks whether the label would show if the button did. isVisible would be false
    // for as long as the window itself is not on screen.
    return count_->isVisibleTo(button_) ? count_->text() : QString();
}

std::shared_ptr<Roll> FolderRow::libraryRoll() const {
    // Both sides are cleaned before comparing, so two spellings of a path that clean to the same
    // text count as one folder.
    const QString path = FolderPaths::cleaned(entry_.url);
    for (const std::shared_ptr<Roll>& roll : store_.rolls())
        if (FolderPaths::cleaned(roll->folder()) == path)
            return roll;
    return nullptr;
}

void FolderRow::refresh() {
    const std::shared_ptr<Roll> roll = libraryRoll();
    const std::shared_ptr<Roll> open = store_.openRoll();
    button_->open = open && FolderPaths::cleaned(open->folder()) == FolderPaths::cleaned(entry_.url);
    // arrow_ is declared as a plain button, but the constructor stores an Arrow in it, which this
    // cast depends on.
    static_cast<Arrow*>(arrow_)->expanded = isExpanded();
    arrow_->update();

    // A location keeps its place symbol even when it is also a roll of the library; the ink below
    // still tells the two apart unless the row is open.
    symbol_ = isLocation_ ? folders_.placeSymbol(entry_.url) : roll ? u"film"_s : u"folder"_s;
    const QColor symbolInk = button_->open ? Theme::accentText() : roll ? Theme::accent() : Theme::secondary();
    icon_->setPixmap(Symbols::pixmap(symbol_, folderSymbolPixels, symbolInk, devicePixelRatioF()));
    setTextColour(name_, button_->open ? Theme::accentText() : Theme::text());
    setTextColour(count_, button_->open ? faded(Theme::accentText(), 0.8) : Theme::secondary());

    const QString path = QDir::toNativeSeparators(entry_.url);
    // Being in the library comes before the scan count, as the scans text says the folder isn't in
    // the library yet.
    if (roll)
        button_->setToolTip(path + u"\nA roll in your library."_s);
    else if (entry_.scans > 0)
        button_->setToolTip(scansHelp(entry_.scans));
    else
        button_->setToolTip(path);
    button_->update();
}

QMenu* FolderRow::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The actions further down capture these pointers and a copy of the path, so they read nothing
    // from the row when they run.
    RollStore* store = &store_;
    FolderBrowser* folders = &folders_;
    const QString url = entry_.url;
    // Decided when the menu is built: a folder already in the library, or one listed with no
    // scans, doesn't get this action.
    if (!libraryRoll() && entry_.scans >= 1)
        menu->addAction(u"Add as Roll"_s, menu, [this] { addAsRoll(); });
    menu->addAction(u"Add All Rolls Inside…"_s, menu, [store, url] { store->addRolls(url); });
    menu->addAction(u"Show in File Manager"_s, menu, [store, url] { store->services().opener.reveal({url}); });
    menu->addAction(u"Refresh"_s, menu, [folders, url] { folders->reload(url); });
    if (isLocation_) {
        menu->addSeparator();
        menu->addAction(u"Remove from Folders"_s, menu, [folders, url] { folders->remove(url); });
    }
    return menu;
}

void FolderRow::addAsRoll() {
    // A folder removed or renamed since it was listed shows nothing and adds
    // nothing; whatever roll is open stays as it is.
    if (!QFileInfo(entry_.url).isDir())
        return;
    store_.browse(entry_.url);
    const std::shared_ptr<Roll> shown = store_.roll();
    // browse may leave another roll showing. Comparing the folders keeps that roll from being
    // adopted in place of this one.
    if (shown && FolderPaths::cleaned(shown->folder()) == FolderPaths::cleaned(entry_.url))
        store_.adopt(shown, false);
}
