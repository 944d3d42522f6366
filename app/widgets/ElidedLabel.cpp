/*
 * Keeps the full text apart from what the label displays; fit() works out font and shortened text
 * anew whenever the text, width or font changes.
 */
#include "app/widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QtMath>

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), full_(text), mode_(mode) {
    setToolTip(text);
    // The ignored width policy lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fit();
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == full_)
        return;
    full_ = text;
    setToolTip(text);
    fit();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

QSize ElidedLabel::sizeHint() const {
    // Measured in the unshrunk font, so the wish for room doesn't shrink along with the text.
    QFont whole = font();
    if (basePixels_ > 0)
        whole.setPixelSize(basePixels_);
    return {QFontMetrics(whole).horizontalAdvance(full_) + 1, QFontMetrics(font()).height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // fit() changes the font itself, and fitting_ keeps that from being taken for a new base size.
    // A change from outside resets the base to 0, and fit() reads it again.
    if (event->type() == QEvent::FontChange && !fitting_) {
        basePixels_ = 0;
        fit();
    }
}

void ElidedLabel::fit() {
    fitting_ = true;
    QFont shown = font();
    // A font set in points reports a pixel size of -1; it is then never shrunk, just elided.
    if (basePixels_ == 0)
        basePixels_ = shown.pixelSize();
    if (basePixels_ > 0)
        shown.setPixelSize(basePixels_);
    const int room = std::max(0, width());
    // Starts from the base size each time, so a widened label regains its full font. From 13 px
    // the limit is 11.05, rounded up to 12, so 12 is the one smaller size tried.
    if (mode_ == Qt::ElideRight && basePixels_ > 0 && QFontMetrics(shown).horizontalAdvance(full_) > room) {
        // Shrink as far as 85 % before anything is cut.
        for (int pixels = basePixels_ - 1; pixels >= qCeil(basePixels_ * 0.85); --pixels) {
            shown.setPixelSize(pixels);
            if (QFontMetrics(shown).horizontalAdvance(full_) <= room)
                break;
        }
    }
    if (shown != font())
        setFont(shown);
    setText(QFontMetrics(shown).elidedText(full_, mode_, room));
    fitting_ = false;
}
