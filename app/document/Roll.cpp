/*
 * Works out which film a roll holds and how to describe it. A loaded roll asks its frames:
 * frameFilmType settles each one, filmType takes a vote over the answers, and isMixed looks at
 * them again when the vote has no winner. A roll without frames to ask falls back on the
 * catalogue's fields and then on stock names. Nothing is stored here, so each call reflects the
 * fields as they are at that moment.
 */
#include "app/document/Roll.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include <QFileInfo>

#include "app/document/FolderPaths.h"
#include "app/document/FilmTypeName.h"
#include "app/services/ScanExtensions.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// The part after the last slash, so a path that ends in a slash gives an empty name.
QString folderName(const QString& folder) {
    return QFileInfo(folder).fileName();
}

std::optional<QString> stockNamed(const QString& name) {
    const std::optional<std::string> stock = CorvelCore::filmStockName(name.toStdString());
    if (!stock)
        return std::nullopt;
    return QString::fromStdString(*stock);
}

std::optional<FilmType> stockType(const QString& name) {
    return CorvelCore::filmStockType(name.toStdString());
}


}  // namespace

QString Roll::projectFolder(const QString& projectID) {
    return u"/Projects/"_s + projectID;
}

QString Roll::resultsFolder(const std::optional<QString>& collectionID) {
    return u"/Results/"_s + collectionID.value_or(u"search"_s);
}

Roll::Roll(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

QString Roll::name() const {
    return customTitle_ ? *customTitle_ : folderName(folder_);
}

bool Roll::isBrowsing() const {
    return !catalogID_ && !projectID_ && !isResults_;
}

int Roll::frameCount() const {
    return loaded_ ? static_cast<int>(frames_.size()) : knownCount_;
}

std::optional<FilmType> Roll::frameFilmType(const Frame& frame) const {
    if (frame.unreadable())
        return std::nullopt;
    // Edited before the file's own type was known: it is still to come.
    if (frame.settingsConfirmed() && (!frame.earlyEdits() || frame.earlyEdits()->known()))
        return frame.settings().filmType;
    // Confirmed settings whose early edits still wait for the file's type give no answer here,
    // rather than falling through to the guess or the stock.
    if (frame.settingsConfirmed())
        return std::nullopt;
    if (const std::optional<CorvelCore::FilmGuess>& guess = frame.guess()) {
        // An unsure guess counts once the roll's guessing run is over. The type is read from the
        // frame's settings, not from the guess itself.
        if (guess->sure || !guessing_)
            return frame.settings().filmType;
        return std::nullopt;
    }
    // A raster scan may be of any film whatever the stock: only its guess
    // tells.
    if (ScanExtensions::isRaster(frame.fileName()))
        return std::nullopt;
    const std::optional<std::string> stock = filmStock();
    return stock ? CorvelCore::filmStockType(*stock) : std::nullopt;
}

bool Roll::filmTypeToCome() const {
    return loaded_ && std::ranges::any_of(frames_, [this](const std::shared_ptr<Frame>& frame) {
               return !frame->unreadable() && !frameFilmType(*frame);
           });
}

std::optional<FilmType> Roll::filmType() const {
    if (loaded_ && !frames_.empty()) {
        std::map<FilmType, std::size_t> counts;
        std::size_t known = 0;
        for (const auto& frame : frames_) {
            // Skipped because an unreadable frame has no type, and the check below would then
            // leave the whole roll without one.
            if (frame->unreadable())
                continue;
            const std::optional<FilmType> type = frameFilmType(*frame);
            // One frame still to come holds back the vote, so the roll's type can't flip while the
            // rest arrive.
            if (!type)
                return std::nullopt;
            ++counts[*type];
            ++known;
        }
        // More than half is needed: 3 of 5 wins (6 > 5), 2 of 4 does not (4 > 4 fails). At most
        // one type can pass, so the order of the map doesn't matter.
        for (const auto& [type, count] : counts)
            if (2 * count > known)
                return type;
        return std::nullopt;
    }
    // Reached by rolls not loaded and by loaded ones without frames. Mixed is checked first, so it
    // outranks a catalogue film type.
    if (catalogMixed_)
        return std::nullopt;
    if (catalogFilmType_)
        return catalogFilmType_;
    const QString name = folderName(folder_);
    // A custom stock takes the place of the folder's stock, but when its type is unknown the
    // folder name is still tried below.
    if (const std::optional<QString> stock = customStock_ ? customStock_ : stockNamed(name))
        if (const std::optional<FilmType> type = stockType(*stock))
            return type;
    return stockType(name);
}

bool Roll::isMixed() const {
    if (!loaded_)
        return catalogMixed_;
    // What remains is a vote without a winner, such as two against two, or a roll where no frame
    // can be opened. The latter leaves the set empty and so isn't mixed.
    if (filmType() || filmTypeToCome())
        return false;
    std::set<FilmType> types;
    for (const auto& frame : frames_)
        if (const std::optional<FilmType> type = frameFilmType(*frame))
            types.insert(*type);
    return types.size() > 1;
}

bool Roll::mixedFormats() const {
    if (!loaded_)
        return false;
    std::set<QString> kinds;
    // Unreadable frames count too. Extensions are compared as text, so "jpg" and "jpeg" are two
    // formats.
    for (const auto& frame : frames_)
        kinds.insert(QFileInfo(frame->file()).suffix().toLower());
    return kinds.size() > 1;
}

std::optional<QString> Roll::filmText() const {
    if (std::optional<QString> stock = customStock_ ? customStock_ : stockNamed(folderName(folder_)))
        return stock;
    if (const std::optional<FilmType> type = filmType())
        return filmTypeName(*type);
    return std::nullopt;
}

QString Roll::subtitle() const {
    std::optional<QString> stock = filmText();
    // A named stock hides "Mixed", even when the frames disagree.
    if (!stock && isMixed())
        stock = u"Mixed"_s;
    QStringList parts;
    if (stock)
        parts << *stock;
    if (date_)
        parts << date_->label();
    return parts.join(u" \u00B7 "_s);
}

std::optional<std::string> Roll::filmStock() const {
    if (customStock())
        return customStock()->toStdString();
    return CorvelCore::filmStockName(FolderPaths::lastComponent(folder()).toStdString());
}

QString filmTypeName(const std::optional<FilmType>& type) {
    // The dereferenced value picks the overload for a plain FilmType, so this doesn't call itself.
    return type ? filmTypeName(*type) : u"Film type not known yet"_s;
}

QString filmTypeName(FilmType type) {
    switch (type) {
        case FilmType::colorNegative:
            return u"Color negative"_s;
        case FilmType::blackAndWhite:
            return u"B&W negative"_s;
        case FilmType::slide:
            return u"Slide"_s;
        case FilmType::positive:
            return u"Positive"_s;
    }
    // Reached only by a value outside the four; without a default case the compiler can warn when
    // a new film type isn't handled.
    return {};
}
