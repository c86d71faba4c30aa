# The web courseware windows, their page bar and the bridge's request catchers.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/H5CWView.cpp ${CMAKE_CURRENT_LIST_DIR}/H5CWView.h
    ${CMAKE_CURRENT_LIST_DIR}/H5CWToolbar.cpp ${CMAKE_CURRENT_LIST_DIR}/H5CWToolbar.h
    ${CMAKE_CURRENT_LIST_DIR}/H5CWUrlInterceptor.cpp ${CMAKE_CURRENT_LIST_DIR}/H5CWUrlInterceptor.h
    ${CMAKE_CURRENT_LIST_DIR}/H5CWSchemeHandler.cpp ${CMAKE_CURRENT_LIST_DIR}/H5CWSchemeHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/H5OperableCourseware.cpp
    ${CMAKE_CURRENT_LIST_DIR}/H5OperableCourseware.h)
