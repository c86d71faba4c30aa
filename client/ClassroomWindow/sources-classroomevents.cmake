# The classroom's real-time events: the dispatch and its rules, the closing notices with
# the class-over countdown, the rebuild and the pens.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassOverNotificationWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassOverNotificationWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/ControlSenderPolicy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlSenderPolicy.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/classroomevents.qrc)
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomWindowEvents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RebuildMask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RebuildMask.h
    ${CMAKE_CURRENT_LIST_DIR}/RebuildRetryDelay.h)
