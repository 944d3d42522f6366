/*
 * Words the sidebar's questions and its naming prompt and returns them as plain values; nothing is
 * shown or deleted here. The three questions differ only in their texts and go through
 * `destructive`, which gives them the same buttons, default and warning style. The naming prompt
 * is built separately and picks its words by `isNew()`.
 */
#include "app/sidebar/SidebarDialogs.h"

using namespace Qt::StringLiterals;

namespace SidebarDialogs {

namespace {

// The name goes in unchanged, so an empty one shows as an empty pair of quotes.
QString quoted(const QString& name) {
    return u"\u201C"_s + name + u"\u201D"_s;
}

// A question whose first button destroys something and whose second,
// "Cancel", is what Return, Escape and closing press.
Question destructive(const QString& message, const QString& informative, const QString& action) {
    // The default and cancel values are positions in `buttons`, counted from 0. A button added
    // before "Cancel" would shift it, and both would have to move along.
    return Question{
        .message = message,
        .informative = informative,
        .buttons = {action, u"Cancel"_s},
        .defaultButton = 1,
        .cancelButton = 1,
        .style = Question::Style::warning,
    };
}

}  // namespace

Question deleteSmartQuestion(const QString& name) {
    return destructive(u"Delete the Smart Folder "_s + quoted(name) + u"?"_s,
                       u"Only the saved rule goes; no photos are touched."_s, u"Delete"_s);
}

Question deleteProjectQuestion(const QString& name) {
    return destructive(u"Delete the project "_s + quoted(name) + u"?"_s,
                       u"The photos stay in their rolls with all their edits."_s, u"Delete"_s);
}

Question removeRollQuestion(const QString& name) {
    return destructive(u"Remove "_s + quoted(name) + u" from the catalog?"_s,
                       u"Its photos' edits, ratings, labels, tags, notes and history are deleted from the "
                       u"catalog, and the photos leave every Project they're in. This can't be undone. The "
                       u"photos stay on disk; adding the folder again brings them back without any of these."_s,
                       u"Remove"_s);
}

// `text` fills the field in both cases, but a rename carries no message.
TextPrompt namingPrompt(const ProjectNaming& naming, const QString& text) {
    return TextPrompt{
        .title = naming.isNew() ? u"New Project"_s : u"Rename Project"_s,
        .message = naming.isNew()
                       ? u"A set of photos picked from any rolls: a portfolio, a print queue, a family album."_s
                       : QString(),
        .text = text,
        .button = naming.isNew() ? u"Create"_s : u"Rename"_s,
        .placeholder = u"Name"_s,
    };
}

}  // namespace SidebarDialogs
