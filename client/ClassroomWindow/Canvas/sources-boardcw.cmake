# The whiteboard courseware window.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardCWView.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardCWView.h)
