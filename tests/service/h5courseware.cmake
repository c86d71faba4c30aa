# The fixture pages of web courseware: an extension source's page and a web courseware.
ls_add_demo_content(makeDemoH5Courseware
    ${CMAKE_CURRENT_LIST_DIR}/H5CoursewareContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/H5Courseware/H5CoursewareFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/H5Courseware/h5courseware.qrc)
target_link_libraries(ls_demo_content PRIVATE Qt5::WebChannel)
