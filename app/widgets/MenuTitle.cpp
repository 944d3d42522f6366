/*
 * Doubles each ampersand on a copy, since replace edits in place.
 */
#include "app/widgets/MenuTitle.h"

using namespace Qt::StringLiterals;

namespace MenuTitle {

QString literal(const QString& text) {
    QString title = text;
    return title.replace(u'&', u"&&"_s);
}

}  // namespace MenuTitle
