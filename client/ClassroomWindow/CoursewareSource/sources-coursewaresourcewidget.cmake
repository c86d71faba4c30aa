# The courseware picker the classroom opens from its tab bar, with its source tabs.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceTabBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceTabBar.h
    ${CMAKE_CURRENT_LIST_DIR}/TabWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/TabWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/WebCourseInfoMsg.cpp ${CMAKE_CURRENT_LIST_DIR}/WebCourseInfoMsg.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/coursewaresource.qrc)
