// One frame of a roll: a scan file with its settings, the engine's analysis
// of it, its thumbnail, film-type guesses, rating, colour label, tags and
// notes, and what the catalogue needs to save them. Lives on the GUI thread;
// background work gets copies of its values, never the frame.
#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/document/ColorLabel.h"
#include "app/document/EarlyEdits.h"
#include "app/document/Observed.h"
#include "client/records/Analysis.h"
#include "client/records/Basics.h"
#include "client/records/Settings.h"

// The frame's observed fields after its file, in declaration order.
// `settingsConfirmed`: the settings are the user's (read from the catalogue
// or a sidecar, or edited); until then a save writes `unreadSettingsJson`
// back unchanged. `analysisFor` is the analysis key of the settings
// `analysis` was measured with. `unreadable` is why the scan can't be opened.
// `catalogID` is absent for a frame of a folder that is not a catalogue roll.
// `earlyEdits`: the frame was edited before its file's own orientation and
// film type were known (see EarlyEdits.h).
// `unsaved`: a change has not reached the catalogue yet (waiting for its
// delayed save, or failed and to be tried again).
#define ORVANE_FRAME_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                                                    \
    FIELD(int, number, setNumber, 0)                                                                       \
    FIELD(CorvelCore::ConversionSettings, settings, setSettings, {})                                       \
    FIELD(bool, settingsConfirmed, setSettingsConfirmed, false)                                            \
    FIELD(bool, userEdited, setUserEdited, false)                                                          \
    FIELD(std::optional<std::string>, unreadSettingsJson, setUnreadSettingsJson, std::nullopt)            \
    OWN(std::optional<CorvelCore::Analysis>, analysis, setAnalysis, std::nullopt)                          \
    FIELD(std::optional<std::string>, analysisFor, setAnalysisFor, std::nullopt)                           \
    FIELD(QImage, thumbnail, setThumbnail, {})                                                             \
    FIELD(std::optional<CorvelCore::FilmGuess>, guess, setGuess, std::nullopt)                             \
    FIELD(std::optional<CorvelCore::FilmType>, rollVotedType, setRollVotedType, std::nullopt)             \
    FIELD(std::optional<CorvelCore::FilmType>, pendingLook, setPendingLook, std::nullopt)                  \
    FIELD(std::optional<EarlyEdits>, earlyEdits, setEarlyEdits, std::nullopt)                              \
    FIELD(std::optional<QString>, unreadable, setUnreadable, std::nullopt)                                 \
    OWN(int, rating, setRating, 0)                                                                         \
    FIELD(std::optional<ColorLabel>, label, setLabel, std::nullopt)                                        \
    FIELD(QStringList, tags, setTags, {})                                                                  \
    FIELD(QString, notes, setNotes, {})                                                                    \
    FIELD(std::optional<QString>, catalogID, setCatalogID, std::nullopt)                                   \
    FIELD(bool, unsaved, setUnsaved, false)

class Frame : public QObject {
    Q_OBJECT

  public:
    // A frame with its file, number, settings and whether those are
    // confirmed; every other field at its initial value.
    Frame(QString file, int number, CorvelCore::ConversionSettings settings, bool confirmed,
          QObject* parent = nullptr);
    // Number 0, settings not confirmed.
    Frame(QString file, CorvelCore::ConversionSettings settings, QObject* parent = nullptr);

    // The scan file (the frame's identity); its last component is the name
    // shown to the user.
    const QString& file() const { return file_; }
    QString fileName() const;

    // The analysis while it still belongs to the current settings (their
    // analysis key is `analysisFor`); absent otherwise, also while a stale
    // one stays stored.
    std::optional<CorvelCore::Analysis> currentAnalysis() const;

    // The default settings, computed once, for frames built from a catalogue
    // record without settings.
    static const CorvelCore::ConversionSettings& defaultSettings();

    // Setting `analysis` to nothing clears `analysisFor` as well; setting a
    // value leaves it to the writer. `rating` is clamped to 0...5.
    ORVANE_OBSERVED_FIELDS(ORVANE_FRAME_FIELDS)

  signals:
    void numberChanged();
    void settingsChanged();
    void settingsConfirmedChanged();
    void userEditedChanged();
    void unreadSettingsJsonChanged();
    void analysisChanged();
    void analysisForChanged();
    void thumbnailChanged();
    void guessChanged();
    void rollVotedTypeChanged();
    void pendingLookChanged();
    void earlyEditsChanged();
    void unreadableChanged();
    void ratingChanged();
    void labelChanged();
    void tagsChanged();
    void notesChanged();
    void catalogIDChanged();
    void unsavedChanged();

  private:
    QString file_;
};
