// A service that reaches up into the main window.
#pragma once
#include "app/services/Clock.h"
#include "app/shell/MainWindow.h"
