// A label whose words wrap within a widest line: it asks for the width its
// text takes on one line, up to that widest, and for the height its lines
// need at the width it is given, so a layout that centres it gives it room
// for every line.
#pragma once

#include <QLabel>

class WrappedLabel : public QLabel {
    Q_OBJECT

  public:
    // `widest` 0 leaves the width to the layout alone.
    explicit WrappedLabel(const QString& text, int widest = 0, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

  private:
    // The width asked for: one line of the text, at most `widest`.
    int preferredWidth() const;
};
