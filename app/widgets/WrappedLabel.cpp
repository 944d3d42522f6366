#include "app/widgets/WrappedLabel.h"

#include <algorithm>

WrappedLabel::WrappedLabel(const QString& text, int widest, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    if (widest > 0)
        setMaximumWidth(widest);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappedLabel::preferredWidth() const {
    const QMargins margins = contentsMargins();
    int longest = 0;
    for (const QString& line : text().split(u'\n'))
        longest = std::max(longest, fontMetrics().horizontalAdvance(line));
    // One pixel more than the advance, so the line isn't broken by rounding.
    const int oneLine = longest + 1 + 2 * margin() + margins.left() + margins.right();
    return std::min(oneLine, maximumWidth());
}

int WrappedLabel::heightForWidth(int width) const {
    return QLabel::heightForWidth(std::min(width, preferredWidth()));
}

QSize WrappedLabel::sizeHint() const {
    const int width = preferredWidth();
    return {width, heightForWidth(width)};
}

QSize WrappedLabel::minimumSizeHint() const {
    // As narrow as its longest word; the height follows the width given.
    return {std::min(QLabel::minimumSizeHint().width(), preferredWidth()), heightForWidth(preferredWidth())};
}
