/*
 * Builds the plain widgets the Info panel is made of. A group hands back its box and, through a
 * reference, the layout the caller goes on filling. A row pairs a fixed-width label with a value
 * that is either elided or wrapped.
 */
#include "app/inspector/InfoRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace InfoRows {

QWidget* group(const QString& title, QVBoxLayout*& column, QWidget* parent) {
    auto* box = new QWidget(parent);
    // The caller's pointer is overwritten here; the layout belongs to the box and goes with it.
    column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* heading = textLabel(title, 13, Theme::text(), box, QFont::DemiBold);
    heading->setObjectName(u"groupTitle"_s);
    column->addWidget(heading);
    return box;
}

QWidget* rowLabel(const QString& label, QWidget* parent) {
    QLabel* part = textLabel(label, 11, Theme::secondary(), parent);
    part->setObjectName(u"rowLabel"_s);
    part->setFixedWidth(labelWidth);
    part->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return part;
}

QWidget* item(const QString& label, const QString& value, bool oneLine, Qt::TextElideMode elide, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(u"infoRow"_s);
    row->setAccessibleName(label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Label and value differ in font size (11 and 12), so they are lined up by baseline, not by
    // top edge.
    line->addWidget(InfoRows::rowLabel(label, row), 0, Qt::AlignBaseline);
    QLabel* shown = nullptr;
    if (oneLine) {
        shown = new ElidedLabel(value, elide, row);
    } else {
        shown = new QLabel(value, row);
        shown->setWordWrap(true);
        // With a Minimum height policy the size hint is the least height, so wrapped lines are not
        // squeezed away.
        shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    shown->setObjectName(u"rowValue"_s);
    shown->setFont(Theme::font(12));
    setTextColour(shown, Theme::text());
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(shown, 1, Qt::AlignBaseline);
    return row;
}

}  // namespace InfoRows
