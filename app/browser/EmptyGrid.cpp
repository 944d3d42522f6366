/*
 * Shows one EmptyState at a time in a centred column. The constructor builds the fixed widgets
 * once; showState then fills them, shows either the symbol or the spinner, and rebuilds the
 * buttons from the state's actions. Each button carries its action back to the owner through the
 * chosen signal, and buttons_ keeps the pairs for later lookup.
 */
#include "app/browser/EmptyGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/browser/GridTexts.h"
#include "app/widgets/AccentButtonStyle.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ThumbPlaceholder.h"
#include "app/widgets/WrappedLabel.h"

using namespace Qt::StringLiterals;

namespace {

// Only addRollsInside reads the count in inside; the other actions ignore it. The parent owns the
// new button.
QAbstractButton* makeButton(EmptyAction action, int inside, QWidget* parent) {
    QAbstractButton* button = nullptr;
    switch (action) {
        case EmptyAction::clearSearch:
            button = new QPushButton(u"Clear Search"_s, parent);
            break;
        case EmptyAction::showAll:
            button = new QPushButton(u"Show All"_s, parent);
            break;
        case EmptyAction::locate:
            button = new QPushButton(u"Locate\u2026"_s, parent);
            button->setToolTip(
                u"Choose the roll's folder where it is now. Its edits, ratings and tags come with it."_s);
            break;
        case EmptyAction::openFolder: {
            auto* open = new AccentButtonStyle(u"Open Folder of Scans\u2026"_s, parent);
            // The symbol is set through the derived pointer, because button has only the
            // QAbstractButton type.
            open->setLeadingSymbol(u"folder"_s);
            button = open;
            break;
        }
        case EmptyAction::addRollsInside:
            button = new AccentButtonStyle(GridTexts::addInside(inside), parent);
            button->setToolTip(u"Every folder inside this one that holds scans becomes a roll"_s);
            break;
    }
    // The prominent actions keep their own font and size.
    if (auto* push = qobject_cast<QPushButton*>(button); push && !qobject_cast<AccentButtonStyle*>(button)) {
        // The large control size.
        push->setFont(Theme::font(13));
        push->setMinimumHeight(30);
    }
    // Every kind of button gets its name here, from the same function that callers can use to find
    // it.
    button->setObjectName(EmptyGrid::actionName(action));
    return button;
}

}  // namespace

QString EmptyGrid::actionName(EmptyAction action) {
    switch (action) {
        case EmptyAction::clearSearch:
            return u"clearSearch"_s;
        case EmptyAction::showAll:
            return u"showAll"_s;
        case EmptyAction::locate:
            return u"locate"_s;
        case EmptyAction::openFolder:
            return u"openFolder"_s;
        case EmptyAction::addRollsInside:
            return u"addRollsInside"_s;
    }
    // Reached only by a value outside the cases above, which gets a null string as its name.
    return {};
}

EmptyGrid::EmptyGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(u"emptyGrid"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(10);
    // This stretch and the equal one at the end share the spare height, which centres the block
    // vertically.
    column->addStretch(1);
    symbol_ = new QLabel(this);
    symbol_->setObjectName(u"emptySymbol"_s);
    symbol_->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    spinner_ = new ThumbPlaceholder(std::nullopt, false, this);
    spinner_->setObjectName(u"emptySpinner"_s);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    title_ = new WrappedLabel(QString(), 0, this);
    title_->setObjectName(u"emptyTitle"_s);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    message_ = new WrappedLabel(QString(), 380, this);
    message_->setObjectName(u"emptyMessage"_s);
    message_->setAlignment(Qt::AlignCenter);
    message_->setFont(Theme::font(12));
    setTextColour(message_, Theme::secondary());
    column->addWidget(message_, 0, Qt::AlignHCenter);
    actions_ = new QWidget(this);
    actions_->setObjectName(u"emptyActions"_s);
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    column->addWidget(actions_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// A returned pointer lasts until showState takes in a different state, since that deletes the
// buttons.
QAbstractButton* EmptyGrid::button(EmptyAction action) const {
    for (const auto& [held, button] : buttons_)
        if (held == action) return button;
    return nullptr;
}

void EmptyGrid::showState(const EmptyState& state) {
    // The test of shown_ lets the first call through even when its state equals the default one in
    // state_; without it the widgets would never be filled for that state.
    if (shown_ && state == state_) return;
    shown_ = true;
    state_ = state;
    symbol_->setVisible(!state.spinner);
    spinner_->setVisible(state.spinner);
    // Keeps the symbol's name readable on the label, since a pixmap doesn't carry it. It is set
    // for a spinner state too, while the old pixmap stays on the hidden label.
    symbol_->setProperty("symbol", state.symbol);
    if (!state.spinner) symbol_->setPixmap(Symbols::pixmap(state.symbol, 34, Theme::secondary(), devicePixelRatioF()));
    title_->setText(state.title);
    if (state.spinner) {
        title_->setFont(Theme::font(12));
        setTextColour(title_, Theme::secondary());
    } else {
        title_->setFont(Theme::font(15, QFont::DemiBold));
        setTextColour(title_, Theme::text());
    }
    message_->setVisible(state.message.has_value());
    // A missing message also clears the text, so messageLabel() doesn't hand out words from an
    // earlier state.
    message_->setText(state.message.value_or(QString()));

    // Deleting a button also takes it out of the row's layout and ends its connection. The list is
    // cleared straight after, so that button() can't return a deleted pointer.
    for (const auto& [action, button] : buttons_) delete button;
    buttons_.clear();
    for (EmptyAction action : state.actions) {
        QAbstractButton* button = makeButton(action, state.inside, actions_);
        actions_->layout()->addWidget(button);
        // The action is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, action] { emit chosen(action); });
        buttons_.emplace_back(action, button);
    }
    // A hidden widget takes no room in the column, so a state without actions has no blank strip
    // under its text.
    actions_->setVisible(!state.actions.empty());
}
