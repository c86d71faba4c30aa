# The group contest: its state in the room's store, the panel with the score bar and member
# lists, the result picture, and the teacher's and students' controllers.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PKUserInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/PKKVPackage.cpp ${CMAKE_CURRENT_LIST_DIR}/PKKVPackage.h
    ${CMAKE_CURRENT_LIST_DIR}/PKKVHandler.cpp ${CMAKE_CURRENT_LIST_DIR}/PKKVHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/PKGroupTableModel.cpp ${CMAKE_CURRENT_LIST_DIR}/PKGroupTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/PKGroupTableSortFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PKGroupTableSortFilter.h
    ${CMAKE_CURRENT_LIST_DIR}/PKGroupTableView.cpp ${CMAKE_CURRENT_LIST_DIR}/PKGroupTableView.h
    ${CMAKE_CURRENT_LIST_DIR}/PKProgressWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/PKProgressWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/PKMainWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/PKMainWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/PKResultWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/PKResultWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/PKObject.cpp ${CMAKE_CURRENT_LIST_DIR}/PKObject.h
    ${CMAKE_CURRENT_LIST_DIR}/PKTeacherObject.cpp ${CMAKE_CURRENT_LIST_DIR}/PKTeacherObject.h
    ${CMAKE_CURRENT_LIST_DIR}/PKStudentObject.cpp ${CMAKE_CURRENT_LIST_DIR}/PKStudentObject.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_SOURCE_DIR}/client/Resources/pkcontest.qrc)
