# Replays of past classes: the store of playback positions and the download panels.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ReplayRecord.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplayRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/ReplayDownloadPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplayDownloadPanel.h
    ${CMAKE_CURRENT_LIST_DIR}/ReplayDownloadFailPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplayDownloadFailPanel.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/replay.qrc)
