// The right-hand panel of the Edit mode: the histogram of the last render,
// the tab bar (Adjust, Crop, Heal, Info, and History while the "showHistory"
// preference is on) with the inspector's pane button, and a scrolling area
// with the selected tab.
//
// The view keeps no document state. The selected tab is the store's
// `inspectorTab` (0 Adjust, 1 Info, 2 Crop, 3 Heal, 4 History; any other
// value shows Info); each section's open state is an entry of the layout's
// `sections` (a missing key reads open). The Adjust tab stacks thirteen
// collapsible sections; a black-and-white frame has no Color and no HSL
// section and its grading section is titled "Toning". Every edit is one
// call of the store's settings update.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/panels/Channel.h"

class Frame;
class HistogramView;
class LayoutStore;
class PaneButton;
class PanelSection;
class QHBoxLayout;
class QScrollArea;
class QSettings;
class Roll;
class RollStore;
class Segmented;

class InspectorView : public QWidget {
    Q_OBJECT

  public:
    struct Tab {
        int value;
        QString label;
    };

    // The tab bar's entries in order: four, five with History.
    static QList<Tab> tabs(bool showHistory);
    static QString tabHelp(bool showHistory);
    // The Adjust tab's section keys from top to bottom.
    static const QStringList& sectionKeys();
    // A section's title for a frame that is (`mono`) or isn't black and
    // white.
    static QString sectionTitle(const QString& key, bool mono);

    static constexpr const char* noFrame = "No scans to adjust yet";
    static constexpr const char* noRoll = "Open a roll to adjust";
    static constexpr const char* unreadableNote =
        "This file can't be opened, so there's nothing to edit. Info still shows what the catalog knows about it.";

    // `defaults` holds the "showHistory" preference.
    InspectorView(RollStore& store, LayoutStore& layout, QSettings& defaults, QWidget* parent = nullptr);
    ~InspectorView() override;

    bool showHistory() const { return showHistory_; }
    // Stores the preference and follows it: the History tab comes or goes,
    // and going while selected selects Adjust.
    void setShowHistory(bool show);

    // The section's open state as the layout holds it (missing: open), and
    // its change through the layout.
    bool sectionOpen(const QString& key) const;
    void setSectionOpen(const QString& key, bool open);

    HistogramView* histogram() const { return histogram_; }
    Segmented* tabBar() const { return tabBar_; }
    PaneButton* paneButton() const { return paneButton_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The shown section of that key in the Adjust tab; null when there is
    // none.
    PanelSection* section(const QString& key) const;
    // The sections of the Adjust tab as shown, top to bottom.
    QList<PanelSection*> sections() const;

  signals:
    // "Roll Details…" of the Info tab.
    void rollDetailsRequested(std::shared_ptr<Roll> roll);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void followRoll();
    void followFrame();
    void refresh();
    // New content for what is shown; `keepPlace` keeps the scroll position
    // and the panels' own choices of the content it replaces.
    void rebuild(bool keepPlace);
    void buildTabBar();
    void syncTabBar();
    void syncSections();
    void applyLaunchSections();
    QWidget* buildContent();
    QWidget* buildAdjust(const std::shared_ptr<Frame>& frame);
    QWidget* resetButton(const QString& key);

    RollStore& store_;
    LayoutStore& layout_;
    QSettings& defaults_;
    bool showHistory_;

    HistogramView* histogram_ = nullptr;
    QWidget* histogramBox_ = nullptr;
    QHBoxLayout* tabRow_ = nullptr;
    Segmented* tabBar_ = nullptr;
    PaneButton* paneButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<QPointer<PanelSection>> sections_;

    // The choices the adjustment panels keep as their own view state.
    struct PanelChoices {
        std::optional<Channel> levels;
        std::optional<Channel> curves;
        std::optional<int> hsl;
        std::optional<int> grading;
        static PanelChoices of(const QWidget& content);
        void applyTo(QWidget& content) const;
    };

    // What the shown content was built for.
    struct Shown {
        std::shared_ptr<Frame> frame;
        bool roll = false;
        int tab = 0;
        bool unreadable = false;
        bool mono = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown_;

    QMetaObject::Connection rollFrames_;
    QList<QMetaObject::Connection> frameLinks_;
};
