// The body of the sidebar's Tags section: the tags in use as chips with
// their photo counts, most used first, the first 12 unless all are asked
// for; a click on a chip shows the photos carrying that tag, and the chip of
// the tag being shown is tinted. Its header gets the manage button, which
// opens a fresh tag manager each time, and, while the section is open and
// there are more than 12 tags, the "All {n}"/"Fewer" switch.
#pragma once

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "client/records/Catalog.h"

class IconButton;
class QToolButton;
class RollStore;
class SidebarSection;
class TagManager;

class TagsSection : public QWidget {
    Q_OBJECT

  public:
    // How many tags show until all are asked for.
    static constexpr std::size_t cut = 12;

    // One tag: its name and, in the secondary colour, its count on a capsule.
    class Chip : public QAbstractButton {
      public:
        Chip(const CorvelCore::TagCount& tag, QWidget* parent);
        const CorvelCore::TagCount& tag() const { return tag_; }
        void setChosen(bool chosen);
        bool chosen() const { return chosen_; }
        QSize sizeHint() const override;

      protected:
        void paintEvent(QPaintEvent* event) override;

      private:
        CorvelCore::TagCount tag_;
        bool chosen_ = false;
    };

    // Fills `section`: the chips in its body, the buttons in its header.
    TagsSection(RollStore& store, SidebarSection& section, std::function<void(const QString&)> onTag);

    // The tags by count, highest first; equal counts keep the given order.
    static std::vector<CorvelCore::TagCount> byCount(const std::vector<CorvelCore::TagCount>& tags);
    // The first `cut` of them unless `all`.
    static std::vector<CorvelCore::TagCount> shownOf(const std::vector<CorvelCore::TagCount>& sorted, bool all);
    // A chip's help: "Find the 1 photo tagged “x” in your library", …
    static QString chipHelp(const CorvelCore::TagCount& tag);

    bool allTags() const { return allTags_; }
    void setAllTags(bool all);
    // While true the tag manager is shown; closing it sets this back.
    bool managingTags() const { return managingTags_; }
    void setManagingTags(bool managing);
    TagManager* tagManager() const;

    QStringList chipNames() const;
    Chip* chip(const QString& name) const;
    IconButton* manageButton() const { return manage_; }
    // "All {n}" or "Fewer"; hidden while not offered.
    QToolButton* moreButton() const { return more_; }

  signals:
    void allTagsChanged();
    void managingTagsChanged();

  private:
    void refresh();
    void highlight();

    RollStore& store_;
    SidebarSection& section_;
    std::function<void(const QString&)> onTag_;
    bool allTags_ = false;
    bool managingTags_ = false;
    QPointer<TagManager> manager_;
    std::vector<Chip*> chips_;
    IconButton* manage_ = nullptr;
    QToolButton* more_ = nullptr;
};
