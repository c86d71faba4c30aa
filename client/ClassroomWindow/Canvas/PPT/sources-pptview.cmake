# The slide-deck courseware window.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineView.cpp ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineView.h)
