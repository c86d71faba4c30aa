# Smart pens: the bridge over the pen maker's kit and the pen picker.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/IRobotPenEngineListener.h
    ${CMAKE_CURRENT_LIST_DIR}/RobotPen.h
    ${CMAKE_CURRENT_LIST_DIR}/RobotPenMac.cpp ${CMAKE_CURRENT_LIST_DIR}/RobotPenMac.h
    ${CMAKE_CURRENT_LIST_DIR}/RobotPenMacObjc.cpp ${CMAKE_CURRENT_LIST_DIR}/RobotPenMacObjc.h
    ${CMAKE_CURRENT_LIST_DIR}/BleItemData.h
    ${CMAKE_CURRENT_LIST_DIR}/BlePenItem.cpp ${CMAKE_CURRENT_LIST_DIR}/BlePenItem.h
    ${CMAKE_CURRENT_LIST_DIR}/BlePenView.cpp ${CMAKE_CURRENT_LIST_DIR}/BlePenView.h)
target_link_libraries(ls_client_objects PUBLIC RobotPenSDK)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/blepen.qrc)
