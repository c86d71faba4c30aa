# The supervision window: live tiles fed by the peeker, the page selector and the
# subject chooser.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/SupervisionWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionPageSelector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionPageSelector.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionListView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionListView.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionListModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionListModel.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionListDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionListDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/Peeker/SupervisionPeekerService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Peeker/SupervisionPeekerService.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/supervision.qrc)
