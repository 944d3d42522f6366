# The application's layers, lowest first, and the folders of app/ in each.
# A file may include the headers of its own layer and of the layers below
# it, never of a layer above (cmake/CheckAppLayers.cmake checks this); each
# layer is one static library that links only the layers below it. The
# program (main.cpp, directly in app/) stands above them all.
set(ORVANE_APP_LAYERS services document widgets views shell runs)
# The process-wide services: catalogue, defaults, folders, lanes, engine.
set(ORVANE_APP_LAYER_services services)
# The document store with the edit history, the camera and watched-folder
# devices and the file moves (document/rename) it drives.
set(ORVANE_APP_LAYER_document document editing camera)
# The controls and window parts every view shares.
set(ORVANE_APP_LAYER_widgets widgets)
# The views the main window composes, and their sheets.
set(ORVANE_APP_LAYER_views viewer inspector panels browser sidebar capture export rename library preferences)
# The main window.
set(ORVANE_APP_LAYER_shell shell)
# The launch that starts the window, the scripted runs, the self check and
# the developer harnesses.
set(ORVANE_APP_LAYER_runs launch scripted selfcheck harness)
