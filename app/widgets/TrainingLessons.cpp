/*
 * Holds the content of the lessons and the fixed facts about them: order, names, settings keys and
 * manual pages. Each lesson has a builder that returns its steps, and `steps` picks the builder by
 * flow; stepCount measures that same result, so texts and counts cannot drift apart. The
 * controller walks `all` to find a lesson to start and reads one step at a time by index. Nothing
 * here changes at run time, so calls can come in any order.
 */
#include "app/widgets/Training.h"

#include "app/services/AppConfig.h"

using namespace Qt::StringLiterals;

namespace {

using T = TrainingTarget;
using E = TrainingEdge;

// Shared by the last step of the conversion and positives lessons, so a change here shows in both.
// The doubled backslash is an escape and appears as a single one.
const QString beforeAfterText =
    u"Edit opens on After, the result. Y shows Before, the scan as it is, beside it, with a handle to drag; \\ "
    u"shows Before alone. Press the key again to go back to After."_s;

// The values of a step are given by position: title, text, targets, edge, scroll. Each step here
// names a single target, so there is no second choice to point at, and asks for no scrolling,
// which leaves the controller without a scroll request.
std::vector<TrainingStep> captureSteps() {
    return {
        {u"Connect a camera"_s,
         u"Connect the camera with a USB cable and turn it on. Its name shows here, with a green dot when Orvane "
         u"can fire it."_s,
         {T::camera}, E::leading, std::nullopt},
        {u"Save to"_s,
         u"With a Nikon, Computer sends each picture straight into the roll, no card needed. Other cameras save it "
         u"on the card first, then it's copied in."_s,
         {T::saveTo}, E::leading, std::nullopt},
        {u"Watched folder"_s,
         u"For any other camera or tethering app: new RAW files saved in this folder are copied into the roll and "
         u"converted."_s,
         {T::watchedFolder}, E::leading, std::nullopt},
        {u"Capture Frame"_s,
         u"Press it, or Space, to fire the camera. Each frame goes into the roll under Into and converts as it "
         u"arrives. Live view is a beta for the Nikon Z 9 only; capture works without it."_s,
         {T::captureFrame}, E::leading, std::nullopt},
    };
}

// Targets run from the exact control to the whole section, so the callout can fall back when a
// control is not there. The last step, for example, tries the heal button, then the marks, then
// the find button, then the section. All four steps scroll to the same section, yet each makes its
// own request because the step number is part of it.
std::vector<TrainingStep> healSteps() {
    return {
        {u"Heal or Clone"_s,
         u"Heal fills a speck to match what's around it, grain included. Clone copies another part of the picture "
         u"as it is: Ctrl-click (or Alt-click) where to copy from first."_s,
         {T::healClone, T::healSection}, E::leading, T::healSection},
        {u"Brush size"_s,
         u"Make the brush circle a little larger than the speck; [ and ] change it. Click a speck, or drag along a "
         u"hair or scratch. Zoomed in, hold Space and drag to move around: a plain drag heals."_s,
         {T::brushSize, T::healClone, T::healSection}, E::leading, T::healSection},
        {u"Find Likely Dust"_s,
         u"Marks specks that look like dust with a dashed circle. Nothing is healed until you click a mark or heal "
         u"them all."_s,
         {T::findDust, T::likelyDust, T::healSection}, E::leading, T::healSection},
        {u"After Find Likely Dust"_s,
         u"Check the marks before healing: some may be part of the picture. Unmark those with × in the list below, "
         u"then click Heal Marked Spots. The scan itself never changes, and Ctrl+Z undoes a heal."_s,
         {T::healMarked, T::likelyDust, T::findDust, T::healSection}, E::leading, T::healSection},
    };
}

// The scroll target follows the lesson down the panel: the first three steps ask for the
// conversion section, the fourth for Vane Looks, and the last for none, which clears the request.
// Film type and film base can fall back to the conversion section; the other steps have no
// substitute.
std::vector<TrainingStep> conversionSteps() {
    return {
        {u"Film type"_s,
         u"Orvane guesses what's on the film for each frame. If the guess is wrong, click the right one."_s,
         {T::filmType, T::conversion}, E::leading, T::conversion},
        {u"Film base"_s,
         u"The clear film border around the picture. Color is balanced off it, so the orange mask goes. Sampled "
         u"from border means it was found; scan with a little border showing."_s,
         {T::filmBase, T::conversion}, E::leading, T::conversion},
        {u"Back to automatic"_s,
         u"Gone too far? This goes back to the automatic conversion and tone. It keeps the film type, film base, "
         u"crop and dust spots, and Ctrl+Z undoes it."_s,
         {T::autoConvert}, E::leading, T::conversion},
        {u"Vane Looks"_s,
         u"Finishing styles named for film stocks, on top of the conversion. Open Vane Looks and pick one; it "
         u"doesn't need to match the film you shot. Once a Look is picked, Amount sets how strong it is."_s,
         {T::vaneLooks}, E::leading, T::vaneLooks},
        {u"Before and After"_s, beforeAfterText, {T::beforeAfter}, E::top, std::nullopt},
    };
}

// Opens on the same film type control as the conversion lesson, because a wrong guess is corrected
// there in both cases. Tone and Color are at once the target and the section to scroll to, so the
// callout points at what was just brought into view.
std::vector<TrainingStep> positivesSteps() {
    return {
        {u"Already a positive"_s,
         u"Slides and lab or flatbed scans are positives already: Orvane doesn't invert them, it only adjusts them, "
         u"and their colors stay as scanned until you change them. If the guess is wrong, click Slide or "
         u"Positive."_s,
         {T::filmType, T::conversion}, E::leading, T::conversion},
        {u"Tone"_s,
         u"Exposure and Contrast set brightness; Auto sets them from the picture. Slides and positives have no "
         u"print curve to soften the brightest tones, so watch the histogram's right triangle."_s,
         {T::tone}, E::leading, T::tone},
        {u"Color"_s,
         u"The eyedropper balances on something that should be gray, like a white wall or a road. The sliders "
         u"shift the whole frame, for a cast the scan came with."_s,
         {T::color}, E::leading, T::color},
        {u"Before and After"_s, beforeAfterText, {T::beforeAfter}, E::top, std::nullopt},
    };
}

// The second step describes switches that appear only after an analysis; until then the callout
// can fall back to the roll section. Sync asks for no scrolling and prefers the bottom edge,
// unlike the two steps before it.
std::vector<TrainingStep> rollAnalysisSteps() {
    return {
        {u"Analyze Roll"_s,
         u"Measures every negative in the roll together: the roll shares one film base, and frames without a clear "
         u"border borrow a good one. Ctrl+Z undoes it."_s,
         {T::analyzeRoll, T::rollSection}, E::leading, T::rollSection},
        {u"After Analyze Roll"_s,
         u"Two switches appear here: Same color balance and Same contrast for every frame. On, the frames match, "
         u"best for a roll shot in one light; turn one off if a frame picks up a cast. The report names frames the "
         u"shared contrast clips. You can still adjust any frame on its own."_s,
         {T::rollLock, T::rollSection}, E::leading, T::rollSection},
        {u"Sync"_s,
         u"Copies this frame's look to the selected frames, or to the whole roll after asking. Each frame keeps its "
         u"own film base, crop, dust spots and eyedropper gray."_s,
         {T::sync}, E::bottom, std::nullopt},
    };
}

}  // namespace

namespace TrainingLessons {

// Page and anchor have to match the manual's own names, or the link misses its section. The heal
// lesson, for instance, opens the "heal" page at "find-likely-dust" rather than at its top.
ManualSection manualSection(TrainingFlow flow) {
    switch (flow) {
        case TrainingFlow::capture:
            return {u"capture"_s, u"tethered-capture"_s};
        case TrainingFlow::heal:
            return {u"heal"_s, u"find-likely-dust"_s};
        case TrainingFlow::conversion:
            return {u"convert-negatives"_s, u"convert"_s};
        case TrainingFlow::positives:
            return {u"slides-and-positives"_s, u"positives"_s};
        case TrainingFlow::rollAnalysis:
            return {u"roll-analysis"_s, u"analyze-roll"_s};
    }
    // Reached only by a value outside the enum; both strings are then empty.
    return {};
}

// The order is a priority: when several lessons could start, the first unseen one wins. A new
// lesson must be added here as well as to the enum, or evaluate would not start it and its
// completion key would not be read. The list is built once, so the returned reference stays valid.
const std::vector<TrainingFlow>& all() {
    static const std::vector<TrainingFlow> flows{TrainingFlow::capture, TrainingFlow::heal, TrainingFlow::conversion,
                                                 TrainingFlow::positives, TrainingFlow::rollAnalysis};
    return flows;
}

// Text for people, kept apart from the stored name: the roll lesson shows "Roll Analysis" but is
// stored as "roll_analysis", so the wording can change without touching saved settings.
QString displayName(TrainingFlow flow) {
    switch (flow) {
        case TrainingFlow::capture:
            return u"Capture"_s;
        case TrainingFlow::heal:
            return u"Heal"_s;
        case TrainingFlow::conversion:
            return u"Conversion"_s;
        case TrainingFlow::positives:
            return u"Slides and positives"_s;
        case TrainingFlow::rollAnalysis:
            return u"Roll Analysis"_s;
    }
    return {};
}

// The roll lesson gives "training.roll_analysis.completed". Renaming a stored name changes the
// key, and a lesson already finished would then count as unseen.
QString defaultsKey(TrainingFlow flow) {
    return u"training."_s + storedName(flow) + u".completed"_s;
}

std::vector<TrainingStep> steps(TrainingFlow flow) {
    switch (flow) {
        case TrainingFlow::capture:
            return captureSteps();
        case TrainingFlow::heal:
            return healSteps();
        case TrainingFlow::conversion:
            return conversionSteps();
        case TrainingFlow::positives:
            return positivesSteps();
        case TrainingFlow::rollAnalysis:
            return rollAnalysisSteps();
    }
    // An empty list makes the range checks in `announcement` and `current` fail for every index,
    // so they return nothing.
    return {};
}

int stepCount(TrainingFlow flow) {
    // Builds the whole list just to count it: 5 for conversion, 3 for roll analysis. Adding a step
    // to a builder is therefore enough to update the count.
    return int(steps(flow).size());
}

bool isSection(TrainingTarget target) {
    switch (target) {
        case T::conversion:
        case T::vaneLooks:
        case T::rollSection:
        case T::healSection:
        case T::watchedFolder:
        case T::tone:
        case T::color:
            return true;
        // A new target counts as a single control until it is listed above, so a new section has
        // to be added there to get the header ring.
        default:
            return false;
    }
}

std::optional<QUrl> manualURL(TrainingFlow flow, const std::optional<QUrl>& website) {
    // Without a website there is nothing to build on, so the lookup is skipped and the caller gets
    // no link.
    if (!website)
        return std::nullopt;
    const ManualSection where = manualSection(flow);
    return AppConfig::manualPage(where.page, where.anchor, website);
}

std::optional<QUrl> manualURL(TrainingFlow flow) {
    // Reads the configured website on each call; the form above takes it as an argument and so
    // works with any address, or with none.
    return manualURL(flow, AppConfig::website());
}

}  // namespace TrainingLessons
