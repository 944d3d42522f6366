// A push button in the small control size: as wide as its text (and icon)
// with the style's margins, without the style's wider floor, so a row of
// them fits a narrow sheet.
#pragma once

#include <QPushButton>

class SmallButton : public QPushButton {
    Q_OBJECT

  public:
    explicit SmallButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
