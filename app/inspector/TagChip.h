// One tag of a frame as a capsule in the accent colour (22 %): the tag's
// text and a small "x" that removes it.
#pragma once

#include <QWidget>

class QToolButton;

class TagChip : public QWidget {
    Q_OBJECT

  public:
    // `removeHelp`: the remove button's tooltip.
    TagChip(const QString& tag, const QString& removeHelp, QWidget* parent = nullptr);

    const QString& tag() const { return tag_; }
    QToolButton* removeButton() const { return remove_; }

    // "Remove “beach” from this photo", or "… from the 3 selected photos".
    static QString removeHelp(const QString& tag, int selected);

  signals:
    void removeRequested(const QString& tag);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString tag_;
    QToolButton* remove_ = nullptr;
};
