// The home folder of the user running the application.
#pragma once

#include <QString>

namespace UserHome {

// The home folder the user database gives for the process's user id, not one
// a sandbox or a test pointed HOME at; the process's home directory when
// that lookup fails. In developer mode `CORVEL_REAL_HOME` stands in for it.
QString real();

}  // namespace UserHome
