// The headers the end-to-end tests share, parsed once for all of them: QtTest
// and the kit's own headers.
#pragma once

#include <algorithm>
#include <optional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"
