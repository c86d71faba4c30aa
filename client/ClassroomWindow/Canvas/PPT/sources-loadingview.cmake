# The loading mark shared by the courseware windows, the main window and its pages.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CommonLoadingView.cpp ${CMAKE_CURRENT_LIST_DIR}/CommonLoadingView.h)
