// The rows of the sidebar's Folders section: the user's locations and,
// below every expanded folder, its subfolders as `FolderBrowser` listed
// them; a small spinner stands below an expanded folder until its listing
// is there. The tree's state is the browser's; the section only draws it
// and lays the rows out again when the locations, the expanded folders or
// the listings change.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

class FolderBrowser;
class FolderRow;
class QVBoxLayout;
class RollStore;

class FoldersSection : public QWidget {
    Q_OBJECT

  public:
    FoldersSection(RollStore& store, FolderBrowser& folders, std::function<void()> onBrowse,
                   QWidget* parent = nullptr);

    // The rows as shown, top to bottom.
    const std::vector<FolderRow*>& rows() const { return rows_; }
    FolderRow* row(const QString& folder) const;
    // The spinner below an expanded folder not listed yet; null otherwise.
    QWidget* spinnerBelow(const QString& folder) const;

  private:
    void rebuild();
    void addRow(const QString& folder, int scans, bool hasSubfolders, int depth, bool isLocation);

    RollStore& store_;
    FolderBrowser& folders_;
    std::function<void()> onBrowse_;
    QVBoxLayout* column_ = nullptr;
    std::vector<FolderRow*> rows_;
    std::vector<QWidget*> spinners_;
};
