/*
 * Gives each request the identity its equality compares: the record's id or "new".
 */
#include "app/sidebar/SidebarRequests.h"

using namespace Qt::StringLiterals;

QString SmartEdit::id() const {
    return folder ? QString::fromStdString(folder->id) : u"new"_s;
}

QString ProjectNaming::id() const {
    return project ? QString::fromStdString(project->id) : u"new"_s;
}
