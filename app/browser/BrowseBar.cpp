/*
 * Lays out a strip with a folder symbol, two lines of text and two buttons, and passes the
 * buttons' clicks on as signals without acting on them. The constructor leaves the inside button
 * hidden and without words; setInside gives it both once a count is known. The background is
 * painted by hand beneath the child widgets.
 */
#include "app/browser/BrowseBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/browser/GridTexts.h"
#include "app/widgets/AccentButtonStyle.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

BrowseBar::BrowseBar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"browseBar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(10);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(Symbols::pixmap(u"folder", 14, Theme::secondary(), devicePixelRatioF()));
    row->addWidget(symbol);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* title = new QLabel(u"Not in your library yet"_s, this);
    title->setObjectName(u"browseTitle"_s);
    title->setFont(Theme::font(12, QFont::Medium));
    words->addWidget(title);
    auto* note =
        new QLabel(u"Looking changes nothing. Rating, tagging or editing a frame adds the folder as a roll."_s, this);
    note->setObjectName(u"browseNote"_s);
    note->setFont(Theme::font(10));
    note->setWordWrap(true);
    // Changes a copy of the palette, so the note keeps its other colours.
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary());
    note->setPalette(palette);
    words->addWidget(note);
    // The stretch of 1 gives the text the spare width, which keeps the buttons at the far end.
    row->addLayout(words, 1);
    addInside_ = new QPushButton(this);
    addInside_->setObjectName(u"addRollsInside"_s);
    addInside_->setFont(Theme::font(11));
    addInside_->setToolTip(u"Every folder inside this one that holds scans becomes a roll"_s);
    addInside_->hide();
    row->addWidget(addInside_);
    add_ = new AccentButtonStyle(u"Add as Roll"_s, this);
    add_->setObjectName(u"addAsRoll"_s);
    add_->setToolTip(
        u"Adds this folder to your library as a roll, so Library search and the sidebar's views "
        u"include it. Nothing in the folder changes."_s);
    row->addWidget(add_);
    connect(add_, &QAbstractButton::clicked, this, &BrowseBar::addAsRoll);
    connect(addInside_, &QAbstractButton::clicked, this, &BrowseBar::addRollsInside);
}

void BrowseBar::setInside(std::optional<int> count) {
    // An unknown count and 0 both hide the button. The text is left alone then, so after 3 and
    // then 0 the hidden button still holds the words for 3.
    const bool shows = count && *count >= 1;
    if (shows) addInside_->setText(GridTexts::addInside(*count));
    addInside_->setVisible(shows);
}

void BrowseBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor ground = Theme::panel();
    ground.setAlphaF(0.6F);
    painter.fillRect(rect(), ground);
    // Rows count from 0, so at a height of 48 the line fills row 47, the last one.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::stroke());
}
