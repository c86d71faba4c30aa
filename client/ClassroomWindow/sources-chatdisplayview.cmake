# The chat's message list, registered with the QML engine at start-up.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChatDisplayView.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatDisplayView.h)
