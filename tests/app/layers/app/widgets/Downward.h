// A control that uses the document and the services below it.
#pragma once
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/widgets/Theme.h"
