// The button of a window's prominent action ("Continue", "Open Folder of
// Scans…", "Add as Roll"): its title in 13 px semibold in `Theme::accentText`
// on a rounded rectangle (radius 7) filled with `Theme::accent`, 18 px of
// padding left and right and 7 px above and below. While pressed the fill is
// drawn at 80 % opacity; while disabled it is drawn in `Theme::secondary`,
// so that a button that takes no clicks does not look as if it did.
//
// It is a push button, so a dialog can make it its default button (Return
// presses it). An optional symbol goes before the title and another after
// it, each 6 px from it.
#pragma once

#include <optional>

#include <QPushButton>

class AccentButtonStyle : public QPushButton {
    Q_OBJECT

public:
    static constexpr int fontSize = 13;
    static constexpr int horizontalPadding = 18;
    static constexpr int verticalPadding = 7;
    static constexpr int cornerRadius = 7;
    static constexpr double pressedOpacity = 0.8;
    static constexpr int iconGap = 6;

    explicit AccentButtonStyle(const QString& title, QWidget* parent = nullptr);

    // A symbol drawn after the title (e.g. "arrow.right"); none by default.
    void setTrailingSymbol(const std::optional<QString>& symbol);
    const std::optional<QString>& trailingSymbol() const { return trailingSymbol_; }
    // A symbol drawn before the title (e.g. "folder"); none by default.
    void setLeadingSymbol(const std::optional<QString>& symbol);
    const std::optional<QString>& leadingSymbol() const { return leadingSymbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> leadingSymbol_;
    std::optional<QString> trailingSymbol_;
};
