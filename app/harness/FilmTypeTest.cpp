/*
 * Checks how film types are voted, cached and shown, and prints one PASS or FAIL line per check.
 * The first checks run on in-memory rolls and a cache entry of their own; a stage on the store's
 * open roll follows, given one expected type per frame in roll order. The stage changes guesses,
 * settings and the chosen type of the real roll for a while, so each step saves what it is about
 * to change. Its steps build on one another and must keep their order, and its destructor gives
 * back whatever is still saved.
 */
#include "app/harness/FilmTypeTest.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QUuid>

#include "app/document/FolderPaths.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"
#include "app/services/ThumbnailCache.h"
#include "client/Engine.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace FilmTypeTestParts {
namespace {

using CorvelCore::FilmGuess;
using CorvelCore::FilmType;
using CorvelCore::Orientation;

// The folders of the in-memory rolls: one whose name holds a film stock, one
// whose name holds none.
const QString stockFolder = u"/tmp/25-030_detroit_mp_ektar100"_s;
const QString plainFolder = u"/tmp/Selects"_s;
// A path the thumbnail keys are computed for; nothing is read there.
const QString keyedFile = u"/nonexistent/x.jpg"_s;

// The waits: for the guesses (a step and the most steps, then a last wait),
// for an opened frame, and for the rebuilt thumbnails.
constexpr auto waitStep = 250ms;
// Counted in steps of 250 ms, so the wait for the guesses takes at most two minutes.
constexpr int guessWaits = 480;
constexpr auto afterGuesses = 2s;
// At most 40 s for each opened frame.
constexpr int openWaits = 160;
constexpr auto thumbnailsSettle = 6s;

// The frames opened one after the other, in this order.
constexpr std::array<std::size_t, 3> openedFrames{2, 0, 1};

void ftCheck(const QString& name, bool pass) {
    ReportLines::print((pass ? u"FILMTYPETEST PASS "_s : u"FILMTYPETEST FAIL "_s) + name);
}

QChar ftLetter(FilmType type) {
    switch (type) {
        case FilmType::colorNegative: return u'c';
        case FilmType::blackAndWhite: return u'b';
        case FilmType::slide: return u's';
        case FilmType::positive: return u'p';
    }
    // Reached only by a value outside the four enumerators; the same dash stands for a missing
    // type in the overload below.
    return u'-';
}

QString ftLetter(const std::optional<FilmType>& type) { return type ? QString(ftLetter(*type)) : u"-"_s; }

// A frame of the stock folder, unconfirmed with the default settings, that
// has the given guess.
std::shared_ptr<Frame> ftFrame(const QString& name, FilmType type, bool sure) {
    auto frame = std::make_shared<Frame>(stockFolder + u'/' + name, 1, CorvelCore::defaultSettings(), false);
    frame->setGuess(FilmGuess{type, sure});
    return frame;
}

std::shared_ptr<Roll> ftRoll(const QString& folder, FrameList frames) {
    auto roll = std::make_shared<Roll>(folder);
    roll->setFrames(std::move(frames));
    return roll;
}

// The frames' settings film types, in roll order: "c,b,s".
QString ftShown(const Roll& roll) {
    // Reads the settings and not the guesses, so a type that came from a vote or from the user
    // shows here too.
    QStringList letters;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        letters << QString(ftLetter(frame->settings().filmType));
    return letters.join(u',');
}

// "a.tif=c" for a sure guess, "b.tif=b?" for an unsure one, "c.tif=-?"
// without one.
QString ftGuessLabel(const Frame& frame) {
    const std::optional<FilmGuess> guess = frame.guess();
    // The question mark follows an unsure guess as well as a missing one; only a sure guess goes
    // without it.
    return frame.fileName() + u'=' + ftLetter(guess ? std::optional(guess->filmType) : std::nullopt) +
           (guess && guess->sure ? u""_s : u"?"_s);
}

bool ftRasterName(const Frame& frame) {
    // The suffix is lowered before the lookup, so "b.NEF" is looked up as "nef" and not found,
    // while "A.TIF" would be.
    static const QStringList raster{u"tif"_s, u"tiff"_s, u"jpg"_s, u"jpeg"_s, u"png"_s};
    return raster.contains(QFileInfo(frame.file()).suffix().toLower());
}

// Checks 1 to 4: the vote rules over lists of (type, sure).
void ftVoteRules() {
    // The result is an optional: comparing it with a type also fails when there is no vote, and
    // "!" holds only when there is none.
    const auto vote = [](std::initializer_list<FilmGuess> votes) {
        return RollStore::rollVote(std::vector<FilmGuess>(votes));
    };
    constexpr FilmType c = FilmType::colorNegative;
    constexpr FilmType b = FilmType::blackAndWhite;
    constexpr FilmType s = FilmType::slide;
    // Five of the six guesses are c and the only b is unsure, so b does not stand in the way.
    ftCheck(u"a one-film roll's unsure frame follows the roll"_s,
            vote({{c, true}, {c, true}, {c, false}, {c, true}, {c, true}, {b, false}}) == c);
    // Five to one again, but here the odd guess is sure, and that alone must stop the vote.
    ftCheck(u"a sure frame of another film means a mixed roll: no vote"_s,
            !vote({{c, true}, {c, true}, {c, true}, {c, true}, {c, true}, {s, true}}));
    // Of eight guesses b has four, s three and c one.
    ftCheck(u"no clear majority: no vote"_s,
            !vote({{c, true}, {b, true}, {s, false}, {b, true}, {s, true}, {b, true}, {b, true}, {s, true}}));
    ftCheck(u"fewer than four frames: no vote"_s, !vote({{c, true}, {c, true}, {b, false}}));
}

// Check 5: the stock vote settles unsure RAW guesses only.
void ftStockVote() {
    // Roll a should get a vote: its folder names a stock and b.NEF is unsure. Roll b has the same
    // folder but only sure guesses, and roll c has an unsure guess but no stock in its folder
    // name; neither may get one.
    const std::shared_ptr<Roll> a =
        ftRoll(stockFolder, {ftFrame(u"a.NEF"_s, FilmType::colorNegative, true),
                             ftFrame(u"b.NEF"_s, FilmType::blackAndWhite, false),
                             ftFrame(u"c.tif"_s, FilmType::positive, false)});
    const std::shared_ptr<Roll> b = ftRoll(stockFolder, {ftFrame(u"a.NEF"_s, FilmType::colorNegative, true),
                                                         ftFrame(u"b.NEF"_s, FilmType::blackAndWhite, true)});
    const std::shared_ptr<Roll> c = ftRoll(plainFolder, {ftFrame(u"b.NEF"_s, FilmType::blackAndWhite, false)});
    // The stock is looked up for the printed label only and has no part in the result. A custom
    // stock goes before the name found in the folder.
    QString stock = u"none"_s;
    if (a->customStock())
        stock = *a->customStock();
    else if (const std::optional<std::string> named =
                 CorvelCore::filmStockName(FolderPaths::lastComponent(a->folder()).toStdString()))
        stock = QString::fromStdString(*named);
    // The last two terms confirm the test data itself: frame 2 is the raster file and frame 1 is
    // not.
    const bool pass = RollStore::stockVote(*a) == FilmType::colorNegative && !RollStore::stockVote(*b) &&
                      !RollStore::stockVote(*c) && ftRasterName(*a->frames()[2]) && !ftRasterName(*a->frames()[1]);
    ftCheck(u"the roll's film ("_s + stock + u") settles unsure RAW guesses, not a sure frame's other film (C-1)"_s,
            pass);
}

// Checks 6 and 7: what the thumbnail cache keeps beside a thumbnail.
void ftThumbnailCache() {
    // A fresh UUID keeps the entry apart from those of real frames and of other runs.
    const QString id = u"filmtypetest-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = u"k"_s + id;
    QImage image(4, 4, QImage::Format_RGB32);  // never drawn
    image.fill(Qt::gray);
    const Orientation turned{1, true, false};

    ThumbnailCache::store(image, FilmType::slide, false, std::nullopt, id, key);
    const std::optional<ThumbnailCache::Thumbnail> unsure = ThumbnailCache::load(id, key);
    ftCheck(u"the thumbnail cache keeps an unsure guess unsure"_s,
            unsure && unsure->guess.filmType == FilmType::slide && !unsure->guess.sure);

    // The three stores share one id and key, so each result has to be loaded before the next store
    // replaces it.
    ThumbnailCache::store(image, FilmType::positive, false, turned, id, key);
    const std::optional<ThumbnailCache::Thumbnail> tagged = ThumbnailCache::load(id, key);
    const std::optional<Orientation> o2 = tagged ? tagged->orientation : std::nullopt;
    // Stored without an orientation after one that had it: a tag still loaded now would be left
    // over from the store before.
    ThumbnailCache::store(image, FilmType::positive, true, std::nullopt, id, key);
    const std::optional<ThumbnailCache::Thumbnail> e3 = ThumbnailCache::load(id, key);
    const std::optional<Orientation> o3 = e3 ? e3->orientation : std::nullopt;
    // The loaded values are held in locals by now, so the entry can go before they are checked.
    ThumbnailCache::remove(std::array{id});

    const CorvelCore::ConversionSettings s = CorvelCore::defaultSettings();
    CorvelCore::ConversionSettings t = s;
    t.orientation = turned;
    // With false as the last argument the orientation must make no difference to the key; with
    // true it must.
    const bool keys = ThumbnailCache::key(keyedFile, t, false) == ThumbnailCache::key(keyedFile, s, false) &&
                      ThumbnailCache::key(keyedFile, t, true) !=
                          ThumbnailCache::key(keyedFile, CorvelCore::defaultSettings(), true);
    // The test for e3 tells an entry without an orientation from an entry that failed to load,
    // which would also leave o3 empty.
    ftCheck(u"an unedited file's orientation tag is kept with its thumbnail, not in its key (S-10)"_s,
            o2 == turned && e3.has_value() && !o3 && keys);
}

// The roles and the state the open-roll stage keeps, and puts back when the
// run is ended part way.
class OpenRollStage {
  public:
    // Needs at least two frames and one expected type for each; the caller checks both.
    OpenRollStage(RunContext& run, RollStore& store, std::shared_ptr<Roll> roll, std::vector<FilmType> expected)
        : run_(run), store_(store), roll_(std::move(roll)), expected_(std::move(expected)) {
        // The parameters have been moved from, so the body reads the members.
        const std::size_t n = roll_->frames().size();
        base_ = expected_.empty() ? FilmType::colorNegative : expected_.front();
        // Has to differ from base_, or the odd frame would not be odd. Expected types "c,b,s" give
        // base c and other s; a roll that starts with a slide gives base s and other b.
        other_ = base_ == FilmType::slide ? FilmType::blackAndWhite : FilmType::slide;
        // The odd frame and the user's frame must be two different ones: 2 and 0 from three frames
        // up, 0 and 1 in a roll of two.
        odd_ = n >= 3 ? 2 : 0;
        user_ = n >= 3 ? 0 : 1;
    }
    // Also runs when the task is destroyed during a wait. It works on the roll, which the stage
    // shares ownership of, and not on the store.
    ~OpenRollStage() { putBack(); }
    OpenRollStage(const OpenRollStage&) = delete;
    OpenRollStage& operator=(const OpenRollStage&) = delete;

    RunTask<> run() {
        co_await waitForGuesses();
        reportGuesses();
        co_await openFrames();
        oneFilm();
        usersChoice();
        realGuesses();
        co_await run_.sleep(thumbnailsSettle);
        const QString shown = ftShown(*roll_);
        ftCheck(u"after the thumbnails settle: "_s + shown, shown == expectedText());
    }

  private:
    const FrameList& frames() const { return roll_->frames(); }

    QString expectedText() const {
        QStringList letters;
        for (const FilmType type : expected_)
            letters << QString(ftLetter(type));
        return letters.join(u',');
    }

    // An unreadable frame does not hold up the wait, even though it has no guess.
    bool guessesPending() const {
        if (store_.loading())
            return true;
        return std::any_of(frames().begin(), frames().end(),
                           [](const std::shared_ptr<Frame>& frame) { return !frame->guess() && !frame->unreadable(); });
    }

    // Running out of steps is no failure here: the stage goes on, and the checks after it report
    // what is missing.
    RunTask<> waitForGuesses() {
        co_await run_.sleep(waitStep);
        for (int waited = 1; waited < guessWaits && guessesPending(); ++waited)
            co_await run_.sleep(waitStep);
        co_await run_.sleep(afterGuesses);
    }

    // The report line, check 9 for each frame and check 10.
    void reportGuesses() {
        QStringList labels;
        for (const std::shared_ptr<Frame>& frame : frames())
            labels << ftGuessLabel(*frame);
        ReportLines::print(u"FILMTYPETEST guesses "_s + labels.join(u' '));

        // Indexing expected_ by frame relies on the roll keeping its number of frames through the
        // waits.
        for (std::size_t i = 0; i < frames().size(); ++i) {
            const Frame& frame = *frames()[i];
            const std::optional<FilmGuess> guess = frame.guess();
            ftCheck(frame.fileName() + u" shows "_s + ftLetter(expected_[i]) + u" (shows "_s +
                        ftLetter(frame.settings().filmType) + u", own guess "_s +
                        ftLetter(guess ? std::optional(guess->filmType) : std::nullopt) + u", "_s +
                        (guess && guess->sure ? u"sure"_s : u"unsure"_s) + u")"_s,
                    frame.settings().filmType == expected_[i]);
        }

        // The stock vote counts only when the roll itself gives no vote.
        const std::optional<FilmType> rollVote = RollStore::rollVote(*roll_);
        const std::optional<FilmType> vote = rollVote ? rollVote : RollStore::stockVote(*roll_);
        int moved = 0;
        bool pass = true;
        for (const std::shared_ptr<Frame>& frame : frames()) {
            const std::optional<FilmGuess> guess = frame->guess();
            // A frame with a voted type must have an unsure guess, and the type must be that of
            // the vote; with no vote at all, such a frame fails the check.
            if (const std::optional<FilmType> voted = frame->rollVotedType()) {
                ++moved;
                if (!guess || guess->sure || !vote || *voted != *vote)
                    pass = false;
            }
            // A sure guess has to be what the frame shows, whether or not there was a vote.
            if (guess && guess->sure && frame->settings().filmType != guess->filmType)
                pass = false;
        }
        ftCheck(u"the vote moved only unsure guesses (%1 of %2; roll vote %3)"_s.arg(moved)
                    .arg(frames().size())
                    .arg(ftLetter(rollVote)),
                pass);
    }

    // Check 11 for frames 2, 0 and 1, each once it is open.
    RunTask<> openFrames() {
        for (const std::size_t index : openedFrames) {
            // A roll of two frames has no index 2, so only 0 and 1 are opened.
            if (index >= frames().size())
                continue;
            const std::shared_ptr<Frame> frame = frames()[index];
            store_.select(static_cast<int>(index));
            co_await run_.sleep(waitStep);
            // Open means that loading has ended, this frame is the current one and its after image
            // exists.
            const auto opening = [this, &frame] {
                return store_.loading() || store_.frame() != frame || store_.after().isNull();
            };
            for (int waited = 1; waited < openWaits && opening(); ++waited)
                co_await run_.sleep(waitStep);
            ftCheck(u"opened, "_s + frame->fileName() + u" still shows "_s + ftLetter(expected_[index]),
                    frame->settings().filmType == expected_[index]);
        }
    }

    // Check 12: one film with an unsure odd frame.
    void oneFilm() {
        // Missing guesses are saved too, so those frames go back to having none. The copies are
        // kept until realGuesses().
        savedGuesses_.clear();
        for (const std::shared_ptr<Frame>& frame : frames())
            savedGuesses_.push_back(frame->guess());
        // For base c and other s in a roll of four, the guesses become c, c, s? and c.
        for (std::size_t i = 0; i < frames().size(); ++i)
            frames()[i]->setGuess(i == odd_ ? FilmGuess{other_, false} : FilmGuess{base_, true});
        // The types are read straight after this call, with no wait between.
        store_.applyVote(roll_, true);
        const Frame& odd = *frames()[odd_];
        ftCheck(u"one film: the unsure odd frame takes the roll's type"_s,
                odd.settings().filmType == base_ && odd.rollVotedType() == base_);
    }

    // Check 13: the user's choice of the odd frame's own type makes the roll
    // mixed.
    void usersChoice() {
        Frame& user = *frames()[user_];
        // Saved before the first change, so that a later put-back finds the frame's own state.
        userSettings_ = user.settings();
        userConfirmed_ = user.settingsConfirmed();
        user.setSettingsConfirmed(true);
        CorvelCore::ConversionSettings chosen = user.settings();
        chosen.filmType = other_;
        user.setSettings(chosen);
        // The odd frame still has the unsure guess from oneFilm(). The confirmed choice of the
        // same type must now take the vote away, and the frame falls back to that guess.
        store_.applyVote(roll_, true);
        const Frame& odd = *frames()[odd_];
        ftCheck(u"a user's choice stays and makes the roll mixed: the odd frame keeps its own guess"_s,
                user.settings().filmType == other_ && !odd.rollVotedType() && odd.settings().filmType == other_);
        putUserBack();
    }

    // Check 14: the real guesses back.
    void realGuesses() {
        chosenType_ = roll_->chosenFilmType();
        roll_->setChosenFilmType(FilmType::colorNegative);
        // The guesses must be back before the vote, which would otherwise count the made-up ones.
        putGuessesBack();
        store_.applyVote(roll_, true);
        ftCheck(u"back to the real guesses, each frame shows what it did"_s, ftShown(*roll_) == expectedText());
        // Only after the comparison, because the vote above ran with the temporary chosen type.
        putChosenTypeBack();
    }

    // Clearing the saved value makes a second call do nothing, so the destructor can call this
    // after a normal end; the two functions below work the same way.
    void putUserBack() {
        if (!userSettings_)
            return;
        Frame& user = *frames()[user_];
        user.setSettings(*userSettings_);
        user.setSettingsConfirmed(userConfirmed_);
        userSettings_.reset();
    }
    void putGuessesBack() {
        if (savedGuesses_.empty())
            return;
        for (std::size_t i = 0; i < frames().size() && i < savedGuesses_.size(); ++i)
            frames()[i]->setGuess(savedGuesses_[i]);
        savedGuesses_.clear();
    }
    void putChosenTypeBack() {
        if (!chosenType_)
            return;
        roll_->setChosenFilmType(*chosenType_);
        chosenType_.reset();
    }
    // What a run ended part way still has to give back.
    void putBack() {
        putUserBack();
        putGuessesBack();
        putChosenTypeBack();
    }

    RunContext& run_;
    RollStore& store_;
    std::shared_ptr<Roll> roll_;
    std::vector<FilmType> expected_;
    FilmType base_;
    FilmType other_;
    std::size_t odd_;
    std::size_t user_;

    std::vector<std::optional<FilmGuess>> savedGuesses_;
    std::optional<CorvelCore::ConversionSettings> userSettings_;
    // Has a meaning only while userSettings_ holds a value.
    bool userConfirmed_ = false;
    // The outer optional says whether a type was saved; the inner one may be empty, for a roll
    // that had no chosen type.
    std::optional<std::optional<FilmType>> chosenType_;
};

}  // namespace
}  // namespace FilmTypeTestParts

namespace FilmTypeTest {

// The expected types come by value, so they live in the coroutine across its waits; the context
// and the store are references and must outlive the task.
RunTask<> run(RunContext& run, RollStore& store, std::vector<CorvelCore::FilmType> expected) {
    using namespace FilmTypeTestParts;
    ftVoteRules();
    ftStockVote();
    ftThumbnailCache();

    const std::shared_ptr<Roll> roll = store.roll();
    const std::size_t frames = roll ? roll->frames().size() : 0;
    if (!roll || frames != expected.size()) {
        ftCheck(u"the open roll has %1 frames (has %2)"_s.arg(expected.size()).arg(frames), false);
        co_return;
    }
    // The odd frame and the user's frame are two frames of the roll.
    if (frames < 2) {
        ftCheck(u"the open roll has at least 2 frames (has %1)"_s.arg(frames), false);
        co_return;
    }
    // Lives in the coroutine, so destroying a waiting task runs its destructor and gives the roll
    // its state back.
    OpenRollStage stage(run, store, roll, std::move(expected));
    co_await stage.run();
}

}  // namespace FilmTypeTest
