/*
 * Builds a wrapping label in small secondary text, recolouring only its own palette.
 */
#include "app/widgets/NoteText.h"

#include <QLabel>

#include "app/widgets/Theme.h"

namespace Inspector {

QLabel* noteText(const QString& text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    note->setFont(Theme::font(10));
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary());
    note->setPalette(palette);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Minimum makes the hinted height a lower bound: a layout may add height but not squeeze lines
    // away.
    note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return note;
}

}  // namespace Inspector
