// One folder of scans known to the running application: a catalogue roll,
// a folder browsed without adding it, a project's pseudo-roll or the
// results pseudo-roll. Owns its frames (in file-name order). Lives on the
// GUI thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "app/document/Frame.h"
#include "app/document/Observed.h"
#include "app/document/Progress.h"
#include "app/document/RollDate.h"
#include "app/document/RollDetails.h"
#include "app/document/RollReport.h"
#include "client/records/Basics.h"

using FrameList = std::vector<std::shared_ptr<Frame>>;

// The roll's observed fields after its folder, in declaration order.
// `frames` is empty for a roll not loaded; `loaded` is false for a roll shell
// listed from the catalogue, whose `knownCount` is the catalogue's image
// count. `catalogID` is absent for a browsed folder and the pseudo-rolls.
// `customTitle` and `customStock` absent mean: taken from the folder name.
// `offline`: the folder is missing (drive not connected, or moved).
// `catalogFilmType` and `catalogMixed` stand in for the frames while the
// roll is not loaded. `leftOut` says which scans of the folder its last
// listing left out of the frames, and why; absent when none were, or once
// the user has read it. `guessing`: the film types of its frames are being
// guessed (a run over the whole roll), so an unsure guess may still give
// way to the roll's vote.
#define ORVANE_ROLL_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                                   \
    ALWAYS(FrameList, frames, setFrames, {})                                              \
    FIELD(std::optional<QString>, catalogID, setCatalogID, std::nullopt)                  \
    FIELD(std::optional<QString>, projectID, setProjectID, std::nullopt)                  \
    FIELD(bool, isResults, setIsResults, false)                                           \
    FIELD(std::optional<QString>, customTitle, setCustomTitle, std::nullopt)              \
    FIELD(std::optional<QString>, customStock, setCustomStock, std::nullopt)              \
    FIELD(RollDetails, details, setDetails, {})                                           \
    FIELD(std::optional<RollReport>, report, setReport, std::nullopt)                     \
    ALWAYS(std::optional<Progress>, analyzing, setAnalyzing, std::nullopt)                \
    FIELD(std::optional<CorvelCore::Rgb>, rollSlopes, setRollSlopes, std::nullopt)        \
    FIELD(std::optional<float>, rollRange, setRollRange, std::nullopt)                    \
    FIELD(bool, loaded, setLoaded, true)                                                  \
    FIELD(int, knownCount, setKnownCount, 0)                                              \
    FIELD(bool, offline, setOffline, false)                                               \
    FIELD(std::optional<CorvelCore::FilmType>, chosenFilmType, setChosenFilmType, std::nullopt)  \
    FIELD(std::optional<CorvelCore::FilmType>, catalogFilmType, setCatalogFilmType, std::nullopt) \
    FIELD(bool, catalogMixed, setCatalogMixed, false)                                     \
    FIELD(std::optional<RollDate>, date, setDate, std::nullopt)                           \
    FIELD(std::optional<QString>, leftOut, setLeftOut, std::nullopt)                      \
    FIELD(bool, guessing, setGuessing, false)

class Roll : public QObject {
    Q_OBJECT

  public:
    // A roll of the folder, every other field at its initial value. The
    // pseudo-rolls have the folders below.
    explicit Roll(QString folder, QObject* parent = nullptr);

    // A project's pseudo-roll: "/Projects/<project id>".
    static QString projectFolder(const QString& projectID);
    // The results pseudo-roll: "/Results/<collection id>", or
    // "/Results/search" for a search's hits.
    static QString resultsFolder(const std::optional<QString>& collectionID);

    // The roll folder: the roll's identity.
    const QString& folder() const { return folder_; }
    // The roll's film stock: its own, else the one its folder's name names.
    std::optional<std::string> filmStock() const;

    // The custom title, else the folder's name.
    QString name() const;
    // A folder shown from disk that is not in the library.
    bool isBrowsing() const;
    // The frames when loaded, else the catalogue's count.
    int frameCount() const;
    // The frame's film type once it is known, as the library's smart folders
    // tell it: the user's; else the guess (with the roll's vote) once it can
    // no longer change; else, for a camera RAW file, the type the roll's
    // stock names. Nothing while none is known, or for a scan that can't be
    // opened.
    std::optional<CorvelCore::FilmType> frameFilmType(const Frame& frame) const;
    // Loaded: a frame that can be opened has no film type known yet.
    bool filmTypeToCome() const;
    // Loaded with frames: while a type is to come, none; else the film type
    // of more than half of the frames whose type is known. Otherwise the
    // catalogue's, else the one the stock names.
    std::optional<CorvelCore::FilmType> filmType() const;
    // Loaded: no film type, none to come, and frames of more than one type.
    // Not loaded: as the catalogue says.
    bool isMixed() const;
    // Loaded, and the frames' extensions (in any letter case) differ.
    bool mixedFormats() const;
    // What the roll's film is called wherever a roll is described: its
    // custom stock, else the stock its folder's name names, else its film
    // type's name; nothing without any of them.
    std::optional<QString> filmText() const;
    // The film (or "Mixed") and the date's label, those present, joined by
    // " · ".
    QString subtitle() const;

    ORVANE_OBSERVED_FIELDS(ORVANE_ROLL_FIELDS)

  signals:
    void framesChanged();
    void catalogIDChanged();
    void projectIDChanged();
    void isResultsChanged();
    void customTitleChanged();
    void customStockChanged();
    void detailsChanged();
    void reportChanged();
    void analyzingChanged();
    void rollSlopesChanged();
    void rollRangeChanged();
    void loadedChanged();
    void knownCountChanged();
    void offlineChanged();
    void chosenFilmTypeChanged();
    void catalogFilmTypeChanged();
    void catalogMixedChanged();
    void dateChanged();
    void leftOutChanged();
    void guessingChanged();

  private:
    QString folder_;
};
