# The main toolbar's picker boxes and their Qt Quick scenes.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoxView.cpp ${CMAKE_CURRENT_LIST_DIR}/BoxView.h
    ${CMAKE_CURRENT_LIST_DIR}/PenBoxView.cpp ${CMAKE_CURRENT_LIST_DIR}/PenBoxView.h
    ${CMAKE_CURRENT_LIST_DIR}/TextBoxView.cpp ${CMAKE_CURRENT_LIST_DIR}/TextBoxView.h
    ${CMAKE_CURRENT_LIST_DIR}/ShapeBoxView.cpp ${CMAKE_CURRENT_LIST_DIR}/ShapeBoxView.h
    ${CMAKE_CURRENT_LIST_DIR}/PraiseBoxView.cpp ${CMAKE_CURRENT_LIST_DIR}/PraiseBoxView.h
    ${CMAKE_CURRENT_LIST_DIR}/GadgetBoxView.cpp ${CMAKE_CURRENT_LIST_DIR}/GadgetBoxView.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotBoxView.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenshotBoxView.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_SOURCE_DIR}/client/Resources/Qml/Box/box.qrc)
