# The fixture slide player in the demo deck's package.
ls_add_demo_content(makeDemoSlidePlayer
    ${CMAKE_CURRENT_LIST_DIR}/SlidePlayerContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlidePlayer/SlidePlayerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/SlidePlayer/slideplayer.qrc)
target_link_libraries(ls_demo_content PRIVATE Qt5::WebChannel)
