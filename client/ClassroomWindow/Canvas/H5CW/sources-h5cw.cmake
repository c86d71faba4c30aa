# The web courseware windows.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/H5CWView.cpp ${CMAKE_CURRENT_LIST_DIR}/H5CWView.h
    ${CMAKE_CURRENT_LIST_DIR}/H5OperableCourseware.cpp
    ${CMAKE_CURRENT_LIST_DIR}/H5OperableCourseware.h)
