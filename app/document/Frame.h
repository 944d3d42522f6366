// One frame of a roll: a scan file with its settings, rating, colour label
// and what the catalogue needs to save them. Lives on the main thread.
#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "client/records/Settings.h"

enum class ColorLabel { red, yellow, green, blue, purple };

// The name a label travels to the catalogue by: "red", "yellow", "green",
// "blue", "purple".
QString colorLabelName(ColorLabel label);
std::optional<ColorLabel> colorLabelNamed(QStringView name);

class Frame : public QObject {
    Q_OBJECT

  public:
    Frame(QString file, CorvelCore::ConversionSettings settings, QObject* parent = nullptr);

    // The scan file; its last component is the name shown to the user.
    const QString& file() const { return file_; }
    QString fileName() const;

    // The image's catalogue id; absent for a frame of a folder that is not a
    // catalogue roll.
    const std::optional<QString>& catalogID() const { return catalogID_; }
    void setCatalogID(std::optional<QString> id);

    const CorvelCore::ConversionSettings& settings() const { return settings_; }
    void setSettings(const CorvelCore::ConversionSettings& settings);

    // The settings were read from the catalogue or a sidecar, or edited;
    // until then the stored settings JSON is written back unchanged.
    bool settingsConfirmed() const { return settingsConfirmed_; }
    void setSettingsConfirmed(bool confirmed) { settingsConfirmed_ = confirmed; }
    const std::optional<std::string>& unreadSettingsJson() const { return unreadSettingsJson_; }
    void setUnreadSettingsJson(std::optional<std::string> json) { unreadSettingsJson_ = std::move(json); }

    // The edit mark: the user has edited the frame.
    bool userEdited() const { return userEdited_; }
    void setUserEdited(bool edited);

    int rating() const { return rating_; }
    void setRating(int rating);  // clamped to 0...5
    const std::optional<ColorLabel>& label() const { return label_; }
    void setLabel(std::optional<ColorLabel> label);

    // A change of the frame has not reached the catalogue yet: it is waiting
    // for its delayed save, or its save failed and will be tried again.
    bool unsaved() const { return unsaved_; }
    void setUnsaved(bool unsaved);

  signals:
    void catalogIDChanged();
    void settingsChanged();
    void userEditedChanged();
    void ratingChanged();
    void labelChanged();
    void unsavedChanged();

  private:
    QString file_;
    std::optional<QString> catalogID_;
    CorvelCore::ConversionSettings settings_;
    bool settingsConfirmed_ = false;
    std::optional<std::string> unreadSettingsJson_;
    bool userEdited_ = false;
    int rating_ = 0;
    std::optional<ColorLabel> label_;
    bool unsaved_ = false;
};
