// The Library's right-hand panel: the Info panel of the current frame in a
// scroll view on the panel ground, following the frame the user picks. Its
// column can take a row above the scroll view (the pane button).
#pragma once

#include <QWidget>

class InfoPanel;
class QScrollArea;
class RollStore;

class InfoPane : public QWidget {
    Q_OBJECT

  public:
    explicit InfoPane(RollStore& store, QWidget* parent = nullptr);

    InfoPanel* panel() const { return panel_; }

  private:
    void follow();

    RollStore& store_;
    QScrollArea* scroll_ = nullptr;
    InfoPanel* panel_ = nullptr;
};
