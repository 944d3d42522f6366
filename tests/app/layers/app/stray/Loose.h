// A folder nobody placed in a layer.
#pragma once
