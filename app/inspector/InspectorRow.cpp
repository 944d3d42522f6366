/*
 * Lays out one labelled control row for the inspector.
 */
#include "app/inspector/InspectorRow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/widgets/Labels.h"
#include "app/widgets/Theme.h"

namespace Inspector {

QWidget* labelledRow(const QString& label, QWidget* content, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    QLabel* title = textLabel(label, 12, Theme::secondary(), row);
    title->setObjectName(QStringLiteral("rowLabel"));
    // The fixed width makes the contents of stacked rows start at the same x.
    title->setFixedWidth(100);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch of 1 gives the content all the width left beside the label.
    line->addWidget(content, 1, Qt::AlignVCenter);
    return row;
}

}  // namespace Inspector
