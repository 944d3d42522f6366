// A folding part's header: a chevron that turns down while open, the title
// and optionally a count in parentheses; the whole row is one button that
// toggles the open state.
#pragma once

#include <QAbstractButton>
#include <QColor>

class DisclosureHeader : public QAbstractButton {
    Q_OBJECT

  public:
    struct Style {
        int titlePixels = 11;
        QFont::Weight weight = QFont::Normal;
        QColor colour;
    };
    DisclosureHeader(const QString& title, Style style, QWidget* parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return open_; }
    // "(12)" after the title; empty: none.
    void setCount(const QString& count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Style style_;
    QString count_;
    bool open_ = false;
};
