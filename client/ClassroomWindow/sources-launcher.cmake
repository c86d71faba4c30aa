# Entering classes and replays.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomLauncher.cpp ${CMAKE_CURRENT_LIST_DIR}/ClassroomLauncher.h)
