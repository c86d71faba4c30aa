# Entering classes and replays.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomLauncher.cpp ${CMAKE_CURRENT_LIST_DIR}/ClassroomLauncher.h)
