# The updater: its window, update flow and patch unpacking live in a library that the
# program and its tests share.
add_ls_library(ls_updater
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MyProgress.cpp ${CMAKE_CURRENT_LIST_DIR}/MyProgress.h
        ${CMAKE_CURRENT_LIST_DIR}/ShowUpdateWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ShowUpdateWindow.h
        ${CMAKE_CURRENT_LIST_DIR}/Ui_Updater.cpp ${CMAKE_CURRENT_LIST_DIR}/Ui_Updater.h
        ${CMAKE_CURRENT_LIST_DIR}/Updater.cpp ${CMAKE_CURRENT_LIST_DIR}/Updater.h
        ${CMAKE_CURRENT_LIST_DIR}/ZipUtility.cpp ${CMAKE_CURRENT_LIST_DIR}/ZipUtility.h
        ${CMAKE_CURRENT_LIST_DIR}/updater.qrc
    INCLUDES ${CMAKE_CURRENT_LIST_DIR}
    LIBS ls_base Qt5::Widgets Qt5::Network PkgConfig::MINIZIP)

add_ls_program(marlo_classroom_updater
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    LIBS ls_updater)
