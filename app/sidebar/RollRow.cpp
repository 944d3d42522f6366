/*
 * Builds one roll's row and keeps it in step with the roll. Signals from the roll and from its
 * frames lead to `refresh`, which sets the texts, the symbol name and the fade, then calls
 * `refreshOpen` for the colours and the pixmap. The open flag is worked out only there; painting
 * just reads it. The row doesn't listen to the store, so a change of the open roll shows once
 * `refreshOpen` is called from outside or the roll itself changes.
 */
#include "app/sidebar/RollRow.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/services/Opener.h"
#include "app/sidebar/Faded.h"
#include "app/sidebar/RowHighlight.h"
#include "app/sidebar/SidebarHelpers.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TailLabel.h"

using namespace Qt::StringLiterals;

RollRow::RollRow(RollStore& store, std::shared_ptr<Roll> roll, std::optional<QString> place, Requests requests,
                 QWidget* parent)
    : QAbstractButton(parent), store_(store), roll_(std::move(roll)), place_(std::move(place)),
      requests_(std::move(requests)) {
    setObjectName(u"rollRow"_s);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setObjectName(u"icon"_s);
    icon_->setFixedWidth(16);
    icon_->setAlignment(Qt::AlignCenter);
    row->addWidget(icon_);
    texts_ = new QWidget(this);
    auto* block = new QVBoxLayout(texts_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(1);
    title_ = tailLabel({}, 12, Theme::text(), texts_, QFont::Medium);
    title_->setObjectName(u"title"_s);
    // The ignored width keeps a long name from widening the row; the label takes what the block's
    // stretch leaves it.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    block->addWidget(title_);
    subtitle_ = tailLabel({}, 10, Theme::secondary(), texts_);
    subtitle_->setObjectName(u"subtitle"_s);
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    block->addWidget(subtitle_);
    // The effect sits on the text block alone, so an offline roll's symbol and count stay at full
    // strength.
    fade_ = new QGraphicsOpacityEffect(texts_);
    texts_->setGraphicsEffect(fade_);
    row->addWidget(texts_, 1);
    row->addSpacing(4);
    count_ = textLabel({}, 11, Theme::text(), this);
    count_->setObjectName(u"count"_s);
    row->addWidget(count_);

    connect(this, &QAbstractButton::clicked, this, [this] { store_.show(roll_, 0); });
    // The raw pointer only names the sender; `roll_` keeps the roll alive, and `this` as receiver
    // ends the connections with the row.
    Roll* observed = roll_.get();
    for (auto changed : {&Roll::offlineChanged, &Roll::customTitleChanged, &Roll::customStockChanged,
                         &Roll::framesChanged, &Roll::loadedChanged, &Roll::knownCountChanged,
                         &Roll::chosenFilmTypeChanged, &Roll::catalogFilmTypeChanged, &Roll::catalogMixedChanged,
                         &Roll::dateChanged, &Roll::guessingChanged})
        connect(observed, changed, this, &RollRow::refresh);
    // A changed frame list needs new connections as well as new texts, or frames added later would
    // go unwatched.
    connect(observed, &Roll::framesChanged, this, &RollRow::followFrames);
    followFrames();
    refresh();
}

void RollRow::followFrames() {
    // The old connections go first; otherwise a frame that stays in the roll would trigger
    // `refresh` twice for one change.
    for (const QMetaObject::Connection& connection : frameWatch_)
        disconnect(connection);
    frameWatch_.clear();
    for (const std::shared_ptr<Frame>& frame : roll_->frames())
        for (auto changed : {&Frame::settingsChanged, &Frame::guessChanged, &Frame::unreadableChanged})
            frameWatch_.push_back(connect(frame.get(), changed, this, &RollRow::refresh));
}

QString RollRow::iconHelp() const { return icon_->toolTip(); }
QString RollRow::titleText() const { return title_->text(); }
// `isHidden` reads the label's own flag, so the answer holds even while the row isn't on screen.
QString RollRow::subtitleText() const { return subtitle_->isHidden() ? QString() : subtitle_->text(); }
double RollRow::textOpacity() const { return fade_->opacity(); }
QString RollRow::countText() const { return count_->text(); }

void RollRow::refresh() {
    const SidebarHelpers::RowIcon shown = SidebarHelpers::rowIcon(*roll_);
    symbol_ = shown.symbol;
    icon_->setToolTip(shown.help);
    title_->setText(roll_->name());
    const QString subtitle = SidebarHelpers::rowSubtitle(*roll_, place_);
    subtitle_->setText(subtitle);
    // A hidden label gives up its place in the layout, so the title stands alone without a blank
    // line under it.
    subtitle_->setHidden(subtitle.isEmpty());
    fade_->setOpacity(roll_->offline() ? offlineOpacity : 1.0);
    count_->setText(QString::number(roll_->frameCount()));
    setToolTip(SidebarHelpers::rowHelp(*roll_));
    setAccessibleName(roll_->name());
    // Comes last because the pixmap is drawn from `symbol_`, set above.
    refreshOpen();
}

void RollRow::refreshOpen() {
    open_ = !store_.collection() && store_.openRoll() == roll_;
    const QColor ink = open_ ? Theme::accentText() : Theme::text();
    // The ink is part of the pixmap, so it has to be drawn anew when the open state changes.
    icon_->setPixmap(Symbols::pixmap(symbol_, 12, ink, devicePixelRatioF()));
    setTextColour(title_, ink);
    setTextColour(count_, ink);
    setTextColour(subtitle_, open_ ? faded(Theme::accentText(), 0.75) : Theme::secondary());
    update();
}

QMenu* RollRow::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The actions' copies keep the roll alive as long as the menu. Details and removal also
    // capture the row for `requests_`, so the row must outlive the menu; `contextMenuEvent`
    // ensures this by making the row its parent.
    const std::shared_ptr<Roll> roll = roll_;
    RollStore* store = &store_;
    if (roll->offline())
        menu->addAction(u"Locate…"_s, menu, [store, roll] { store->locate(roll); });
    menu->addAction(u"Roll Details…"_s, menu, [this, roll] {
        if (requests_.details)
            requests_.details(roll);
    });
    if (SidebarHelpers::canUpdate(*roll)) {
        // The frames are fetched when the action is triggered, not when the menu is built.
        QAction* update = menu->addAction(u"Update Roll to Current Conversion"_s, menu,
                                          [store, roll] { store->updateToCurrentProcess(roll->frames()); });
        update->setToolTip(u"Its frames keep looking as they did until updated. The current conversion crops "
                           u"negatives to the picture, removing the holder edge, lets blacks reach true black, and "
                           u"keeps slides' color as shot."_s);
    }
    QAction* reveal = menu->addAction(u"Show in File Manager"_s, menu,
                                      [store, roll] { store->services().opener.reveal({roll->folder()}); });
    reveal->setEnabled(!roll->offline());
    menu->addSeparator();
    menu->addAction(u"Remove from Catalog…"_s, menu, [this, roll] {
        if (requests_.remove)
            requests_.remove(roll);
    });
    // A QMenu doesn't show its actions' tooltips by default, and the update's explanation is one.
    menu->setToolTipsVisible(true);
    return menu;
}

void RollRow::paintEvent(QPaintEvent*) {
    if (open_)
        RowHighlight::paint(*this, RowHighlight::cornerRadius);
}

// The base class isn't called, as it would treat the second press as a new one and its release
// would click again.
void RollRow::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has shown the roll already.
    event->accept();
    if (event->button() == Qt::LeftButton && requests_.details)
        requests_.details(roll_);
}

void RollRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // `popup` returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
