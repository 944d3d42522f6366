// The compact symbol-only button of the panels' tool rows: a symbol in a
// 28 × 26 px frame, tinted with the accent while its state is on. Disabled it
// stays visible at 0.4 and ignores clicks.
//
// Since it shows no text it carries a tooltip (`help`, also its accessible
// description) and an accessible name: the caller's label when given, else
// `accessibleName(symbol, help)`. While `active` it is checked, the state
// assistive technology reads as selected.
#pragma once

#include <optional>

#include <QAbstractButton>

// The spoken name of a symbol-only button: the fixed name of a known symbol
// (the table wins over any help); else the help text up to its first ".",
// ":", ";" or "(" with spaces and tabs trimmed from both ends; else, when
// that leaves nothing, the symbol with its dots turned into spaces.
QString accessibleName(QStringView symbol, QStringView help);

class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize frame{28, 26};

    IconButton(const QString& symbol, const QString& help, bool active = false,
               const std::optional<QString>& label = std::nullopt, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    QString help() const { return help_; }
    bool active() const { return active_; }
    void setActive(bool active);

    QSize sizeHint() const override { return frame; }
    QSize minimumSizeHint() const override { return frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QString symbol_;
    QString help_;
    bool active_;
};
