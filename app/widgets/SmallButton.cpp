#include "app/widgets/SmallButton.h"

#include <QStyle>

SmallButton::SmallButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QSize SmallButton::sizeHint() const {
    QString shown = text();
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(u'&');
    shown.replace(u'\x01', u'&');
    int width = fontMetrics().horizontalAdvance(shown);
    if (!icon().isNull())
        width += iconSize().width() + 4;
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int indicator =
        isDefault() || autoDefault() ? style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, this) : 0;
    width += 2 * (margin + frame + indicator);
    return {width, QPushButton::sizeHint().height()};
}

QSize SmallButton::minimumSizeHint() const {
    return sizeHint();
}
