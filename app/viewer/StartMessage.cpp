/*
 * Builds both faces of the message once, the invitation and the notice for a missing roll, and
 * shows one at a time above a shared row of buttons and closing line. refresh() makes the choice
 * from the store's missing last roll; it runs at the end of construction, when the store announces
 * another missing roll, and when such a roll's offline state changes. The buttons keep no state
 * and pass their work to the store or to RollPicker.
 */
#include "app/viewer/StartMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/services/FolderAccess.h"
#include "app/viewer/MessageParts.h"
#include "app/widgets/AccentButtonStyle.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

StartMessage::StartMessage(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"startMessage"_s);
    QVBoxLayout* stack = MessageParts::stack(this, 14);

    start_ = new QWidget(this);
    {
        QVBoxLayout* block = MessageParts::stack(start_, 14);
        block->setContentsMargins(0, 0, 0, 0);
        block->addWidget(MessageParts::symbol(u"film.stack"_s, 40, Theme::secondary(), start_));
        block->addWidget(MessageParts::text(u"Start with a roll"_s, 17, true, Theme::text(), start_));
        block->addWidget(MessageParts::text(
            u"Open a folder of scans you already have, or make a new roll to capture into with your camera."_s, 12,
            false, Theme::secondary(), start_, 360));
    }
    stack->addWidget(start_, 0, Qt::AlignHCenter);

    missing_ = new QWidget(this);
    {
        QVBoxLayout* block = MessageParts::stack(missing_, 14);
        block->setContentsMargins(0, 0, 0, 0);
        block->addWidget(
            MessageParts::symbol(u"externaldrive.badge.exclamationmark"_s, 40, Theme::secondary(), missing_));
        // Heading and advice start out empty; refresh() fills them in when the notice is to be
        // shown.
        missingHeading_ = MessageParts::text({}, 17, true, Theme::text(), missing_);
        missingHeading_->setObjectName(u"missingHeading"_s);
        block->addWidget(missingHeading_);
        missingAdvice_ = MessageParts::text({}, 12, false, Theme::secondary(), missing_, 420);
        block->addWidget(missingAdvice_);
        auto* locate = new QPushButton(u"Locate…"_s, missing_);
        locate->setObjectName(u"locate"_s);
        locate->setToolTip(u"Choose the roll's folder where it is now. Its edits, ratings and tags come with it."_s);
        // The roll is asked for at the click, not captured, so the button acts on the roll missing
        // at that moment and does nothing when there is none.
        connect(locate, &QPushButton::clicked, this, [this] {
            if (const std::shared_ptr<Roll> roll = store_.missingLastRoll())
                store_.locate(roll);
        });
        block->addWidget(locate, 0, Qt::AlignHCenter);
    }
    stack->addWidget(missing_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 4, 0, 0);
    auto* open = new AccentButtonStyle(u"Open Folder of Scans…"_s, this);
    open->setLeadingSymbol(u"folder"_s);
    open->setObjectName(u"startOpenFolder"_s);
    connect(open, &QAbstractButton::clicked, this, [this] { RollPicker::open(store_, store_.services().dialogs); });
    buttons->addWidget(open);
    auto* newRoll = new QPushButton(Symbols::icon(u"plus", Theme::text()), u"New Roll…"_s, this);
    newRoll->setObjectName(u"startNewRoll"_s);
    newRoll->setToolTip(
        KeyTable::withShortcut(u"Makes a new, empty roll folder to capture into with your camera"_s, u"newRoll") +
        u"."_s);
    connect(newRoll, &QPushButton::clicked, this,
            [this] { RollPicker::newRoll(store_, store_.services().dialogs); });
    buttons->addWidget(newRoll);
    stack->addLayout(buttons);
    // addLayout() takes no alignment, so the row is centred in a separate step.
    stack->setAlignment(buttons, Qt::AlignHCenter);

    auto* closing = MessageParts::text(
        u"Scans stay where they are. Edits are kept in Orvane's catalog and your files are never changed."_s, 11,
        false, Theme::secondary(), this);
    closing->setContentsMargins(0, 6, 0, 0);
    stack->addWidget(closing, 0, Qt::AlignHCenter);

    connect(&store_, &RollStore::missingLastRollChanged, this, &StartMessage::refresh);
    // refresh() uses both blocks and the labels without null checks, so it can't run before they
    // are built.
    refresh();
}

void StartMessage::refresh() {
    const std::shared_ptr<Roll> missing = store_.missingLastRoll();
    const bool offline = missing && missing->offline();
    // refresh() runs again and again for the same roll, and the unique connection keeps that from
    // adding one more call each time. It is made even while the roll is not offline, so that going
    // offline later swaps the blocks.
    if (missing)
        connect(missing.get(), &Roll::offlineChanged, this, &StartMessage::refresh, Qt::UniqueConnection);
    // A missing last roll that isn't offline still gets the start block. The two conditions are
    // opposites, so the blocks never show together.
    start_->setVisible(!offline);
    missing_->setVisible(offline);
    if (offline) {
        missingHeading_->setText(u"\u201c"_s + missing->name() + u"\u201d isn't available"_s);
        missingAdvice_->setText(RollStore::missingRollAdvice(*missing));
    }
}
