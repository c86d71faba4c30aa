# Entering classes and replays, and the hidden credits window.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomLauncher.cpp ${CMAKE_CURRENT_LIST_DIR}/ClassroomLauncher.h
    ${CMAKE_CURRENT_LIST_DIR}/OurVeltro.cpp ${CMAKE_CURRENT_LIST_DIR}/OurVeltro.h)
